#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <QStringList>

#include "grid/FlexGrid.h"
#include "shell/modPublic.h"
#include "support/TerminalFolder.h"
#include "ui/MsgBox.h"

// Each test: the terminal tests' program folder (a fresh database on gConn, the logged-in administrator,
// message boxes recorded and answered from the queue, every COM port a link to nowhere), with the swipe
// lists' rows and grid readers.
class SwipeTest : public testsupport::TerminalFolderTest {
protected:
    void AddDept(int id, const QString& name) {
        Db().Execute(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(%1,'%2')").arg(id).arg(name));
    }
    void AddEmp(const QString& id, const QString& name, const QString& dept, const QString& card) {
        Db().Execute(
            QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID) values('%1','%2','%3','%4')")
                .arg(id, name, dept, card));
    }
    void AddTrans(const QString& date, const QString& time, const QString& emp,
                  const QString& door = "一号门") {
        Db().Execute(
            QStringLiteral("insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                           "values('%1','%2','C%3','1','%4','%3','名%3','一部')")
                .arg(date, time, emp, door));
    }
    void AddLog(const QString& date, const QString& time, int count, const QString& note) {
        Db().Execute(QStringLiteral("insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
                                    "values('%1','%2',%3,'管理员','%4')")
                         .arg(date, time)
                         .arg(count)
                         .arg(note));
    }

    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }
    static QStringList GridRow(const grid::FlexGrid* g, int row) {
        QStringList out;
        for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(row, c);
        return out;
    }
    static QStringList GridColumn(const grid::FlexGrid* g, int col) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    // Empty when the lists are equal, else where they part (long lists would flood the failure report).
    static QString Mismatch(const QStringList& got, const QStringList& want) {
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            if (got[i] != want[i]) return QStringLiteral("at %1: %2 instead of %3").arg(i).arg(got[i], want[i]);
        if (got.size() != want.size()) return QStringLiteral("%1 items instead of %2").arg(got.size()).arg(want.size());
        return QString();
    }
    // Selects data rows from `from` to `to` as a mouse drag would (from is where it started).
    static void Select(grid::FlexGrid* g, int from, int to) {
        g->SetRow(from);
        g->SetRowSel(to);
    }
};
