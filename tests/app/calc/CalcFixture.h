#pragma once

// A small company for the calculation tests: one day shift with an overtime period, one night shift across
// midnight, rosters by employee, rotation code, department and for the whole company, swipes, every leave
// register, field work and both kinds of registered overtime, in March 2004 (and one day of February).
#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

#include "ado/Recordset.h"
#include "calc/engine/DailyRun.h"
#include "calc/engine/MonthlyRun.h"
#include "support/TestFolder.h"

namespace calctest {

// One T_KQ row as the tests compare it: every column the calculation writes, and the note.
struct KQRow {
    QString type;
    std::array<QString, 8> times;
    int isWQ, cdNum, cdMin, ztNum, ztMin;
    double jb, sbsj, qjsj;
    QString shift;
    QString note;
};

class CalcTest : public testsupport::DbTest {
protected:
    void SetUp() override;

    void Exec(const QString& sql) { conn.Execute(sql); }
    void Shift(const QString& name, const std::vector<int>& hours, const std::vector<int>& windows, int use,
               int isOver1, int limitCD = 0, int limitZT = 0);
    void Roster(int num, const QString& month, const QString& type, int dept, const QString& emp, int code,
                const std::map<int, QString>& days);
    void Swipes(const QString& emp, const QString& date, const QStringList& times);
    void Leave(const QString& table, int id, const QString& emp, const QString& from, const QString& to,
               int hours);

    DailyRun MakeDailyRun(CalcPath path = CalcPath::Fast);
    MonthlyRun MakeMonthlyRun(CalcPath path = CalcPath::Fast);

    // Every T_KQ row, by "employee date".
    std::map<QString, KQRow> KQRows();
    // Every T_KQ row with its id, as text, for comparing runs; read on `on` when given.
    QStringList KQTable(bool withId, ado::Connection* on = nullptr);
    QStringList MTJTable(bool withId, ado::Connection* on = nullptr);
};

QString Text(const KQRow& r);

}  // namespace calctest
