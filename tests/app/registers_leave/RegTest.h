#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>

#include "grid/FlexGrid.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

namespace regtest {

// Each test: a fresh database as the program's connection, every global at its start value, message boxes
// recorded instead of shown.
class RegTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::StartProgramIn(*folder);
    }
    void TearDown() override {
        testsupport::EndProgram();
        DbTest::TearDown();
    }

    void Sql(const QString& sql) { conn.Execute(sql); }
    void AddEmployee(const QString& id, const QString& name, const QString& dept = QString(),
                     const QString& spell = QString(), bool ratifier = false) {
        Sql(QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_Spell,F_IsRatifier) "
                           "values('%1','%2','%3','%4',%5)")
                .arg(id, name, dept, spell)
                .arg(ratifier ? -1 : 0));
    }
    // The staff most tests enter for: 001 张三 and 002 李四 of 生产部, and the ratifier 900 王经理 of 办公室.
    void AddStaff() {
        AddEmployee("001", "张三", "生产部");
        AddEmployee("002", "李四", "生产部");
        AddEmployee("900", "王经理", "办公室", "", true);
    }
    // Shows a register list and lists all its rows by its refresh button, answering yes to its question.
    void ShowAll(QWidget* list) {
        list->show();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list, "BTN_REFRESH");
    }
    // Clicks into a box, takes out what is there and types.
    static void TypeInto(QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClick(box, Qt::Key_End);
        for (qsizetype n = box->text().size(); n > 0; --n) QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    QStringList Rows(const QString& sql) { return testsupport::QueryRows(conn, sql); }
    // How many columns the grid shows (the id column is there with no width).
    static int VisibleColumns(const grid::FlexGrid* g) {
        int visible = 0;
        for (int c = 0; c < g->Cols(); ++c) visible += g->ColWidth(c) > 0;
        return visible;
    }
    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }

    testsupport::MsgBoxRecorder boxes;
};

inline void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, key, mods);
}

}  // namespace regtest
