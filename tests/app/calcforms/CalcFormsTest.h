/*
 * Gives each test the program running on a fresh database, with two departments and three
 * employees, all with F_IsKQ 1: 001 and 002 in one department and 003 in the other. The helpers
 * write straight to the tables on the test's own connection `conn`, while the windows under test
 * use the program's `gConn`. KQ and MTJ copy the employee's name and department from T_Emp into
 * the new row, return its id, and can patch it with a raw SET clause. ListWindowsTest adds
 * ownership of the two list windows, which its TearDown deletes before the base teardown runs.
 */
#pragma once

// The attendance windows on the program's own connection: a fresh database per test, a few employees, and
// helpers to write daily and monthly rows the way the calculations store them.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QToolBar>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "grid/FlexGrid.h"
#include "shell/frmMsg.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"
#include "calc/modCalcWindows.h"
#include "ui/ResString.h"

namespace calcforms {

class FormTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::StartProgramIn(*folder);
        gRestName = ui::LoadResString(100);
        gWorkHours = 8;
        Exec("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
        Exec("insert into T_Dept(F_ID,F_Name) values(2,'财务部')");
        // Read only after both departments are inserted, so gDeptList holds the two of them; a
        // test that adds departments later must call this again.
        LoadItemArray(C_ITEM_DEPT, gDeptList);
        Emp("001", "张三", "生产部", 1);
        Emp("002", "李四", "生产部", 1);
        Emp("003", "王五", "财务部", 1);
    }
    void TearDown() override {
        // The message window is unloaded and the program's connection dropped while the program is
        // still up, before EndProgram and before the base class tears down the database.
        if (frmMsg::IsLoaded()) frmMsg::Unload();
        gConn.reset();
        testsupport::EndProgram();
        DbTest::TearDown();
    }

    void Exec(const QString& sql) { conn.Execute(sql); }
    // The company's roster of March 2004, its first day on 白班: a daily run writes that day for everyone.
    void MarchRoster() {
        Exec("insert into T_Shift(F_Name) values('白班')");
        Exec("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,F_D1) values(1,'200403','1','白班')");
    }
    // The calculation windows registered, every employee given a card (C and his number), March's roster.
    void WindowsOverMarch() {
        RegisterCalcWindows();
        // SQLite string concatenation, so employee 001 gets card C001.
        Exec("update T_Emp set F_CardID='C'||F_EmpID");
        MarchRoster();
    }
    void Emp(const QString& id, const QString& name, const QString& dept, int isKQ) {
        Exec(QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('%1','%2','%3',%4)")
                 .arg(id, name, dept)
                 .arg(isKQ));
    }
    // A daily record; returns its id.
    int KQ(const QString& emp, const QString& date, const QString& type, const QStringList& times = {},
           const QString& extra = QString()) {
        QStringList t = times;
        while (t.size() < 8) t << QString();
        ado::Recordset who;
        who.Open(QStringLiteral("select F_Name,F_Dept from T_Emp where F_EmpID='%1'").arg(emp), conn);
        Exec(
            QStringLiteral("insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,"
                           "F_In2,F_Out2,F_In3,F_Out3,F_ZLIn,F_ZLOut) values('%1','%2','%3','%4','%5','白班',"
                           "'%6','%7','%8','%9','%10','%11','%12','%13')")
                .arg(emp, who.Field("F_Name").toString(), who.Field("F_Dept").toString(), date, type, t[0],
                     t[1], t[2], t[3])
                .arg(t[4], t[5], t[6], t[7]));
        // The id returned is the largest F_ID in T_KQ, which is the row just inserted when ids
        // grow with each insert.
        const int id = Scalar("select max(F_ID) from T_KQ").toInt();
        // extra is pasted in as the SET clause, so "F_Note='x'" on row 7 becomes update T_KQ set
        // F_Note='x' where F_ID=7.
        if (!extra.isEmpty()) Exec(QStringLiteral("update T_KQ set %1 where F_ID=%2").arg(extra).arg(id));
        return id;
    }
    int MTJ(const QString& emp, int year, int month, const QString& extra = QString()) {
        ado::Recordset who;
        who.Open(QStringLiteral("select F_Name,F_Dept from T_Emp where F_EmpID='%1'").arg(emp), conn);
        Exec(QStringLiteral(
                 "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept) values(%1,%2,'%3','%4','%5')")
                 .arg(year)
                 .arg(month)
                 .arg(emp, who.Field("F_Name").toString(), who.Field("F_Dept").toString()));
        const int id = Scalar("select max(F_ID) from T_MTJ").toInt();
        if (!extra.isEmpty()) Exec(QStringLiteral("update T_MTJ set %1 where F_ID=%2").arg(extra).arg(id));
        return id;
    }
    QVariant Scalar(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, conn);
        // No row gives an invalid QVariant, whose toInt() is 0.
        return rs.Eof() ? QVariant() : rs.Field(0);
    }
    QStringList Rows(const QString& sql) { return testsupport::QueryRows(conn, sql); }
    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }

    // Records every message box the program raises; tests read the prompts in order and can preset
    // the answer.
    testsupport::MsgBoxRecorder boxes;
};

// The daily-record and monthly lists, opened by the test, closed with it.
class ListWindowsTest : public FormTest {
protected:
    void TearDown() override {
        // Deleting a null pointer does nothing, so a test that opened neither list still tears
        // down.
        delete kq;
        delete mtj;
        FormTest::TearDown();
    }
    static QString Count(QWidget* list) {
        return testsupport::requireChild<QLabel>(list, "lblCount")->text();
    }
    static QStringList Column(grid::FlexGrid* g, int col) {
        QStringList out;
        // Starts at row 1 to skip the header row.
        for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    // Clicks the list's toolbar button of that key.
    static void Click(QWidget* list, const char* key) {
        auto* bar = testsupport::requireChild<QToolBar>(list, "tlbMain");
        QAction* action = bar->findChild<QAction*>(QString::fromLatin1(key));
        // An ASSERT failing in this void helper returns from Click only; the calling test goes on.
        ASSERT_NE(action, nullptr) << key;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    frmKQ* kq = nullptr;
    frmMTJ* mtj = nullptr;
};

}  // namespace calcforms
