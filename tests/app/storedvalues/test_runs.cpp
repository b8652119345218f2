// The daily and monthly runs, both ways of running, over the calculation fixture's company with one value of
// one row stored as another program would: every column of every table the runs read, each kind of odd
// value. An employee's counted figures are those of the run without the odd value, or he is left out and
// named with the reason: an odd value is never counted as something else without a word.
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

#include "OddValues.h"
#include "StoredValuesTest.h"
#include "support/TestFolder.h"

using oddvalues::Odd;

namespace {

// Where the odd value goes: a row of the table (an SQL condition), and when (before the daily run, or
// after it: the daily rows the monthly run sums; after the monthly run: a month the monthly run rewrites).
struct RunRow {
    const char* table;
    const char* row;
    enum When { BeforeDaily, AfterDaily, AfterMonthly } when = BeforeDaily;
};

// The rows that matter to the runs: E01 has a personal roster, every register and swipes; E02 takes his
// rotation code 'A组'; roster 4 is 生产部's; 白班 is the day shift.
const RunRow kRunRows[] = {
    {"T_Emp", "F_EmpID='E02'"},
    {"T_Emp", "F_EmpID='E01'"},
    {"T_Dept", "F_ID=1"},
    {"T_RostCode", "F_ID=1"},
    {"T_Shift", "F_Name='白班'"},
    {"T_Roster", "ROSTER_NUM=1"},
    {"T_Roster", "ROSTER_NUM=4"},
    {"T_Trans", "F_EmpID='E01' and F_Date='2004-03-02' and F_Time='08:07'"},
    {"T_SJ", "F_ID=1"},
    {"T_BJ", "F_ID=1"},
    {"T_XJ", "F_ID=1"},
    {"T_CC", "F_ID=1"},
    {"T_JB", "F_ID=1"},
    {"T_JB", "F_ID=2"},
    {"T_WQ", "F_ID=1"},
    {"T_KQ", "F_EmpID='E01' and F_Date='2004-03-02'", RunRow::AfterDaily},
    {"T_MTJ", "F_EmpID='E01'", RunRow::AfterMonthly},
};

// Columns whose value is the key another row names it by. A department's or rotation code's name, and the
// one an employee names: a name that is another name, or none, is a rename (the employee then takes the
// roster his names lead to); blanks at the ends and Latin case still name the same record, so those two kinds
// are kept.
const QStringList kNames{"T_Dept.F_Name", "T_RostCode.F_Name", "T_Emp.F_Dept", "T_Emp.F_Shift"};

bool IsRenaming(const Odd& odd) {
    return kNames.contains(odd.column.table + '.' + odd.column.name) &&
           odd.kind != oddvalues::Kind::TrailingBlank && odd.kind != oddvalues::Kind::CaseTwin;
}

// The employee number a row is filed under. 'e01' is E01 as the database compares; 'E01 ' may be his (blanks
// at an end), so his figures are those without the odd value or he is named. 'E01XXXXXXXX' or NULL is
// another number or none: the row is no longer his, so his figures are those of the run without the row (or
// he is named), and an employee so numbered is named, never cut onto another number.
const QStringList kNumbers{"F_EmpID", "EMP_ID"};

bool MovesTheRow(const Odd& odd, const QVariant& stored) {
    // A row the number is no key of (a department's roster) is not moved by it.
    if (!kNumbers.contains(odd.column.name) || stored.toString().isEmpty()) return false;
    const QString v = odd.value.toString(), was = stored.toString();
    return odd.value.isNull() || v.trimmed().compare(was.trimmed(), Qt::CaseInsensitive) != 0;
}

QString PathName(CalcPath p) {
    return p == CalcPath::Fast ? QStringLiteral("fast") : QStringLiteral("reference");
}

// Figures the runs count, by employee (number trimmed, Latin case aside: an odd value in it still names him).
using Figures = std::map<QString, QStringList>;

Figures Read(ado::Connection& conn, const QString& sql) {
    Figures out;
    for (const QString& row : testsupport::QueryRows(conn, sql)) {
        const QString emp = row.section('|', 0, 0);
        out[emp] << row.section('|', 1);
    }
    return out;
}

Figures DailyFigures(ado::Connection& conn) {
    return Read(conn,
                "select upper(trim(F_EmpID)),F_Date,F_KQType,F_In1,F_Out1,F_In2,F_Out2,F_In3,F_Out3,F_ZLIn,"
                "F_ZLOut,F_IsWQ,F_CDNum,F_CDMinute,F_ZTNum,F_ZTMinute,F_JBHours,F_SBSJ,F_QJSJ from T_KQ "
                "order by 1,F_Date");
}

// The month the runs compute (a row another program stored for another month is not theirs).
Figures MonthlyFigures(ado::Connection& conn) {
    return Read(
        conn,
        "select upper(trim(F_EmpID)),F_Year,F_Month,F_WK_Days,F_YC_Days,F_GX_Days,F_XJ_Days,F_CC_Days,"
        "F_KG_Days,F_BJ_Days,F_SJ_Days,F_QT_Days,F_JBP_Hours,F_JBX_Hours,F_JB_Hours,F_CD_Num,"
        "F_CD_Minute,F_ZT_Num,F_ZT_Minute,F_WK_Hours,F_QJ_Hours from T_MTJ where F_Year=2004 and F_Month=3 "
        "order by 1");
}

struct Outcome {
    bool ok = true;
    QString error;
    std::map<QString, QString> leftOut;  // by employee as Figures keys him: the reason
};

Outcome Of(const CalcOutcome& o) {
    Outcome out;
    out.ok = o.Ok;
    out.error = o.Error;
    for (const LeftOutEmployee& e : o.LeftOut) out.leftOut[e.EmpID.trimmed().toUpper()] = e.Reason;
    return out;
}

// Every employee's figures are the baseline's, or he is named with a reason; a run that failed says why.
QStringList Compare(const QString& run, const Outcome& o, const Figures& baseline, const Figures& now) {
    QStringList faults;
    if (!o.ok) {
        if (o.error.trimmed().isEmpty()) faults << QStringLiteral("%1: failed without a reason").arg(run);
        return faults;
    }
    std::set<QString> emps;
    for (const auto& [e, _] : baseline) emps.insert(e);
    for (const auto& [e, _] : now) emps.insert(e);
    for (const QString& e : emps) {
        const auto b = baseline.find(e), n = now.find(e);
        const QStringList before = b == baseline.end() ? QStringList{} : b->second;
        const QStringList after = n == now.end() ? QStringList{} : n->second;
        if (before == after) continue;
        const auto named = o.leftOut.find(e);
        if (named != o.leftOut.end() && !named->second.trimmed().isEmpty()) continue;
        QString first;
        for (int i = 0; i < std::max(before.size(), after.size()); ++i)
            if (before.value(i) != after.value(i)) {
                first = QStringLiteral("“%1” became “%2”").arg(before.value(i), after.value(i));
                break;
            }
        faults << QStringLiteral("%1: %2 counted otherwise without a word: %3").arg(run, e, first);
    }
    return faults;
}

// One entry of the check: a row of kRunRows and a kind of odd value (one ctest entry each, run in parallel).
struct RunCase {
    RunRow at;
    oddvalues::Kind kind;
    bool fraction = false;  // a whole-number column holding a fraction instead of the kind
};

// The row's whole-number columns, each holding what it stores plus one and a half (8 → 9.5): no editor
// stores it, one reader rounds it while another sums it, and rounded it is never what was stored.
std::vector<Odd> FractionsOfRow(ado::Connection& conn, const QString& table, const QString& row) {
    std::vector<Odd> out;
    for (const oddvalues::Column& c : oddvalues::ColumnsOf(table)) {
        if (c.rowid || (c.type != "SMALLINT" && c.type != "TINYINT" && c.type != "INTEGER")) continue;
        const QStringList v = testsupport::QueryRows(
            conn,
            QStringLiteral("select %1 from %2 where %3 and typeof(%1)='integer'").arg(c.name, table, row));
        if (v.isEmpty()) continue;
        out.push_back(Odd{c, oddvalues::Kind::BeyondRange, v.front().toLongLong() + 1.5});
    }
    return out;
}

std::vector<RunCase> RunCases() {
    std::vector<RunCase> out;
    for (const RunRow& at : kRunRows)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QString::fromLatin1(at.table)))
            out.push_back(RunCase{at, k});
    return out;
}

class RunReaders : public StoredValuesTest, public ::testing::WithParamInterface<RunCase> {
protected:
    // Daily run then monthly run of everyone on `path`, the odd value stored at its stage (none: the
    // baseline). Returns the faults seen against the baseline, or fills it.
    // `removed`: the baseline of a row that an odd number moves to another number, the row deleted at its
    // stage; `moved`: the key such a row lies under afterwards (not the run's to write, so not compared).
    QStringList Runs(CalcPath path, const Odd* odd, Figures* dailyBase, Figures* monthlyBase,
                     bool removed = false, const QString& moved = {}) {
        const RunRow& at = GetParam().at;
        auto store = [&](RunRow::When when) {
            if (!odd || at.when != when) return;
            if (removed)
                Exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                         .arg(QString::fromLatin1(at.table), QString::fromUtf8(at.row)));
            else
                oddvalues::Store(folder->DbPath(), *odd, QString::fromUtf8(at.row));
        };
        store(RunRow::BeforeDaily);
        const Outcome daily = Of(MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{}));
        Figures dailyNow = DailyFigures(conn);
        if (odd && !removed && !moved.isEmpty()) dailyNow.erase(moved);
        store(RunRow::AfterDaily);
        Outcome monthly = Of(MakeMonthlyRun(path).Run(2004, 3, CalcScope{}));
        if (odd && at.when == RunRow::AfterMonthly) {
            store(RunRow::AfterMonthly);
            monthly = Of(MakeMonthlyRun(path).Run(2004, 3, CalcScope{}));
        }
        Figures monthlyNow = MonthlyFigures(conn);
        if (!odd || removed) {
            if (!removed) {
                EXPECT_TRUE(daily.ok && monthly.ok && daily.leftOut.empty() && monthly.leftOut.empty())
                    << daily.error.toStdString() << monthly.error.toStdString();
            }
            *dailyBase = dailyNow;
            *monthlyBase = monthlyNow;
            return {};
        }
        const QString p = PathName(path);
        if (!moved.isEmpty()) monthlyNow.erase(moved);
        QStringList faults;
        // The daily rows the odd value was stored into after the daily run are the monthly run's input.
        if (at.when == RunRow::BeforeDaily) faults << Compare(p + " daily", daily, *dailyBase, dailyNow);
        faults << Compare(p + " monthly", monthly, *monthlyBase, monthlyNow);
        return faults;
    }
};

TEST_P(RunReaders, AnOddValueIsCountedAsWithoutItOrItsEmployeeIsNamed) {
    const RunRow& at = GetParam().at;
    const QString table = QString::fromLatin1(at.table);

    std::map<CalcPath, std::pair<Figures, Figures>> baseline;
    std::vector<Odd> odds;
    QVariant stored;  // what the row's column holds, for an odd employee number
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        Restore();
        Runs(path, nullptr, &baseline[path].first, &baseline[path].second);
        ASSERT_FALSE(baseline[path].first.empty());
        if (odds.empty()) {
            // The row as the odd value's stage sees it (the daily rows exist only after the daily run).
            if (GetParam().fraction)
                odds = FractionsOfRow(conn, table, QString::fromUtf8(at.row));
            else
                for (const Odd& odd :
                     oddvalues::OddsOfRow(conn, table, QString::fromUtf8(at.row), {}, {GetParam().kind}))
                    if (!IsRenaming(odd)) odds.push_back(odd);
            for (const oddvalues::Column& c : oddvalues::ColumnsOf(table))
                if (kNumbers.contains(c.name))
                    if (const auto rows = testsupport::QueryRows(
                            conn, QStringLiteral("select %1 from %2 where %3").arg(c.name, table, at.row));
                        !rows.isEmpty())
                        stored = rows.front();
        }
    }
    // Where the row holds no value this kind can be made from (a case twin of names without Latin
    // letters), the baseline runs are the check: both paths alike and nobody left out.
    EXPECT_TRUE(baseline[CalcPath::Fast] == baseline[CalcPath::Reference]);

    QStringList faults;
    for (const Odd& odd : odds) {
        for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
            Figures* daily = &baseline[path].first;
            Figures* monthly = &baseline[path].second;
            // A row moved to another number: the figures of the run without it.
            Figures withoutDaily, withoutMonthly;
            QString moved;
            if (MovesTheRow(odd, stored)) {
                Restore();
                Runs(path, &odd, &withoutDaily, &withoutMonthly, true);
                daily = &withoutDaily;
                monthly = &withoutMonthly;
                // An employee's own row moved is his to be named under; another row lies there unread.
                if (table != "T_Emp")
                    moved = testsupport::QueryRows(
                                conn, "select upper(trim(" + oddvalues::Literal(odd.value) + "))")
                                .value(0);
            }
            Restore();
            const QString name = GetParam().fraction
                                     ? QStringLiteral("%1.%2 fraction %3")
                                           .arg(odd.column.table, odd.column.name, odd.value.toString())
                                     : odd.Name();
            for (const QString& f : Runs(path, &odd, daily, monthly, false, moved))
                faults << name + " — " + f;
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) {
    return QStringLiteral("%1_%2_%3")
        .arg(QString::fromLatin1(info.param.at.table))
        .arg(info.index)
        .arg(info.param.fraction ? "Fraction" : oddvalues::KindTag(info.param.kind))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryTableTheRunsRead, RunReaders, ::testing::ValuesIn(RunCases()), CaseName);

std::vector<RunCase> FractionCases() {
    std::vector<RunCase> out;
    for (const RunRow& at : kRunRows) out.push_back(RunCase{at, oddvalues::Kind::BeyondRange, true});
    return out;
}

INSTANTIATE_TEST_SUITE_P(WholeNumberColumns, RunReaders, ::testing::ValuesIn(FractionCases()), CaseName);

}  // namespace
