#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "app/reference/ListTest.h"
#include "shell/modPublic.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"

// Each test: the list tests' program folder, database, globals and message-box recorder.
class RefTest : public ListTest {
protected:
    // The grid's data rows, cells first .. last joined by "|".
    static QStringList GridRows(const grid::FlexGrid* g, int last, int first = 0) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = first; c <= last; ++c) cells << g->TextMatrix(r, c);
            out << cells.join('|');
        }
        return out;
    }

    // Runs `act` on the modal window that `trigger` opens; `act` must leave it closed.
    template <class Form>
    void WithModal(const std::function<void()>& trigger, const std::function<void(Form*)>& act) {
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* form = qobject_cast<Form*>(w);
            ASSERT_NE(form, nullptr) << w->metaObject()->className();
            act(form);
        });
        trigger();
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
    }

    // As a user replaces a box's text: into the box, select all, type.
    static void Retype(QLineEdit* box, const char* text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromUtf8(text));
    }

    static void Click(QWidget* form, const char* name) {
        testsupport::requireChild<QPushButton>(form, name)->click();
    }
};
