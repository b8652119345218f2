#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "grid/FlexGrid.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

namespace testsupport {

// Opens the employee picker by the window's button (cmdSel) and accepts the one employee found by his name,
// by keys, as a user does.
inline void PickEmployee(QWidget* window, const QString& name) {
    ModalDriver driver([&](QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        requireChild<QCheckBox>(w, "chkEdit")->setChecked(false);
        auto* box = requireChild<QLineEdit>(w, "txtEdit");
        box->setText(name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
        ASSERT_EQ(g->Rows(), g->FixedRows() + 1) << name.toStdString();
        QTest::keyClick(g, Qt::Key_Return);
    });
    QTest::mouseClick(requireChild<QAbstractButton>(window, "cmdSel"), Qt::LeftButton);
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

}  // namespace testsupport
