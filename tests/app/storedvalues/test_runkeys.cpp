// Employee numbers another program stored beside the calculation fixture's own, which become one number once
// cut to their column or trimmed: the runs compare every number as stored, so each employee's rows are his
// own, and a number that cannot be compared so (longer than its column, a blank at an end) is named, never
// cut, trimmed or matched onto another employee's rows.
#include <map>

#include "StoredValuesTest.h"
#include "support/TestFolder.h"

namespace {

struct KeyCase {
    const char* name;
    // Stored by another program before the runs (';' between statements).
    const char* stored;
    // Undoes `stored`, leaving what the fixture's employees had of their own: the baseline.
    const char* without;
    // The employee numbers, exactly as stored, the runs must leave out and name.
    std::vector<const char*> named;
    // A number whose rows are the other program's own: no run writes them, they stay as stored.
    const char* kept = nullptr;
};

const KeyCase kKeyCases[] = {
    // 丙 and 丁: 丁's number cut to its column is 丙's.
    {"LongerThanItsColumn",
     "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES ('E000000000', '丙', '生产部', 1);"
     "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES ('E0000000009', '丁', '生产部', 1);"
     "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-02', '08:00', 'E000000000');"
     "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-02', '17:00', 'E000000000');"
     "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-03', '08:00', 'E0000000009')",
     "DELETE FROM T_Emp WHERE F_EmpID='E0000000009'; DELETE FROM T_Trans WHERE F_EmpID='E0000000009'",
     {"E0000000009"}},
    // 'E04 ' beside E04, whose swipes are filed under 'E04'.
    {"BlankAtTheEndOfAnEmployee",
     "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES ('E04 ', '赵六二', '行政部', 1);"
     "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-03', '08:00', 'E04')",
     "DELETE FROM T_Emp WHERE F_EmpID='E04 '",
     {"E04 "}},
    // The only employee numbered so: every day would be 旷工.
    {"EmployeeStoredWithABlank",
     "UPDATE T_Emp SET F_EmpID=' E04' WHERE F_EmpID='E04'",
     "UPDATE T_Emp SET F_EmpID='E04' WHERE F_EmpID=' E04'",
     {" E04"}},
    // Registers and swipes of E01 and E04 filed under a number with a blank at one end.
    {"LeaveFiledWithABlank",
     "INSERT INTO T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) VALUES (7, 'E01 ', '2004-03-05', "
     "'2004-03-05', 8)",
     "DELETE FROM T_SJ WHERE F_ID=7",
     {"E01"}},
    {"OvertimeFiledWithABlank",
     "INSERT INTO T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) VALUES "
     "(7, ' E01', '2004-03-06', '2004-03-06', '', '', 5, 0)",
     "DELETE FROM T_JB WHERE F_ID=7",
     {"E01"}},
    {"FieldWorkFiledWithABlank",
     "INSERT INTO T_WQ (F_ID, F_EmpID, F_Date, F_CancelIn1) VALUES (7, 'E01 ', '2004-03-08', 1)",
     "DELETE FROM T_WQ WHERE F_ID=7",
     {"E01"}},
    {"SwipeFiledWithABlank",
     "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-03', '08:00', ' E04')",
     "DELETE FROM T_Trans WHERE F_EmpID=' E04'",
     {"E04"}},
    // A registered row of another month is no row of these runs.
    {"LeaveOfAnotherMonthFiledWithABlank",
     "INSERT INTO T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) VALUES (7, 'E01 ', '2004-05-05', "
     "'2004-05-05', 8)",
     "DELETE FROM T_SJ WHERE F_ID=7",
     {}},
    // A daily and a monthly row left under 'E02 ': they would stay beside his own (李四 listed twice).
    {"DailyRowFiledWithABlank",
     "INSERT INTO T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_Note, F_Shift) VALUES ('E02 ', '李四', "
     "'生产部', '上班', '2004-03-09', '', '白班')",
     "DELETE FROM T_KQ WHERE F_EmpID='E02 '",
     {"E02"},
     "E02 "},
    {"MonthlyRowFiledWithABlank",
     "INSERT INTO T_MTJ (F_Year, F_Month, F_EmpID, F_Name, F_Dept, F_Note) VALUES (2004, 3, 'E02 ', '李四', "
     "'生产部', '')",
     "DELETE FROM T_MTJ WHERE F_EmpID='E02 '",
     {"E02"},
     "E02 "},
    // A second personal roster of E01 for March.
    {"SecondRosterOfOneMonthAndScope",
     "INSERT INTO T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, DEPT_ID, EMP_ID, ROST_CODE, F_D1, F_D2) "
     "VALUES "
     "(30, '200403', '4', 0, 'E01', 0, '公休', '公休')",
     "DELETE FROM T_Roster WHERE ROSTER_NUM=30",
     {"E01"}},
};

// The rows the runs write, by the number exactly as stored (quoted, so 'E04' and 'E04 ' stay apart).
std::map<QString, QStringList> Written(ado::Connection& conn) {
    std::map<QString, QStringList> out;
    for (const QString& row : testsupport::QueryRows(
             conn,
             "select quote(F_EmpID),F_Date,F_KQType,F_In1,F_Out1,F_In2,F_Out2,F_ZLIn,F_ZLOut,F_IsWQ,F_CDNum,"
             "F_CDMinute,F_ZTNum,F_ZTMinute,F_JBHours,F_SBSJ,F_QJSJ from T_KQ order by 1,F_Date"))
        out[row.section('|', 0, 0)] << row.section('|', 1);
    for (const QString& row : testsupport::QueryRows(
             conn,
             "select quote(F_EmpID),F_WK_Days,F_YC_Days,F_GX_Days,F_XJ_Days,F_CC_Days,F_KG_Days,F_BJ_Days,"
             "F_SJ_Days,F_QT_Days,F_JB_Hours,F_CD_Num,F_ZT_Num,F_WK_Hours,F_QJ_Hours from T_MTJ where "
             "F_Year=2004 and F_Month=3 order by 1"))
        out[row.section('|', 0, 0)] << "month " + row.section('|', 1);
    return out;
}

class KeysThatBecomeOne : public StoredValuesTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void Store(const char* statements) {
        for (const QString& sql : QString::fromUtf8(statements).split(';', Qt::SkipEmptyParts)) Exec(sql);
    }
    // The daily run over the fixture's days, then the monthly run; the numbers each left out, exactly.
    std::pair<QStringList, QStringList> RunBoth(CalcPath path) {
        QStringList daily, monthly;
        const CalcOutcome d = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{});
        EXPECT_TRUE(d.Ok) << d.Error.toStdString();
        for (const LeftOutEmployee& e : d.LeftOut) daily << e.EmpID;
        const CalcOutcome m = MakeMonthlyRun(path).Run(2004, 3, CalcScope{});
        EXPECT_TRUE(m.Ok) << m.Error.toStdString();
        for (const LeftOutEmployee& e : m.LeftOut) {
            monthly << e.EmpID;
            EXPECT_FALSE(e.Reason.trimmed().isEmpty());
        }
        return {daily, monthly};
    }
};

TEST_P(KeysThatBecomeOne, EachEmployeeKeepsHisOwnRowsAndANumberThatCannotBeComparedIsNamed) {
    const KeyCase& c = GetParam();
    QStringList expected;
    for (const char* n : c.named) expected << QString::fromUtf8(n);
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        // Baseline: what the stored rows are once the other program's rows are undone again.
        Restore();
        Store(c.stored);
        Store(c.without);
        RunBoth(path);
        const auto baseline = Written(conn);

        Restore();
        Store(c.stored);
        const auto stored = Written(conn);
        const auto [daily, monthly] = RunBoth(path);
        EXPECT_EQ(monthly, expected);
        // The daily run names the same ones, but for rows the daily run does not read.
        if (QString::fromUtf8(c.name) != "MonthlyRowFiledWithABlank")
            EXPECT_EQ(daily, expected);
        else
            EXPECT_TRUE(daily.isEmpty());
        // Every number's rows are the baseline's, but those of the numbers named (kept as they were, and
        // the other program's own rows).
        auto now = Written(conn);
        if (c.kept) {
            const QString k = ado::Quote(QString::fromUtf8(c.kept));
            EXPECT_EQ(now[k], stored.at(k));
            now.erase(k);
        }
        for (const QString& n : expected) now.erase(ado::Quote(n));
        auto base = baseline;
        for (const QString& n : expected) base.erase(ado::Quote(n));
        for (auto& [number, rows] : now) {
            const auto b = base.find(number);
            if (b == base.end()) {
                ADD_FAILURE() << "rows under " << number.toStdString()
                              << " that the baseline has none of: " << rows.join(" / ").toStdString();
                continue;
            }
            EXPECT_EQ(rows, b->second) << number.toStdString();
        }
        for (const auto& [number, rows] : base)
            EXPECT_TRUE(now.count(number)) << "rows under " << number.toStdString() << " gone";
    }
}

INSTANTIATE_TEST_SUITE_P(StoredByAnotherProgram, KeysThatBecomeOne, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace

namespace {

// The monthly run looks over everyone's registers and numbers before its write transaction: what another
// workstation commits after that look-over and before the writes is still seen, and names whom it concerns.
TEST_F(StoredValuesTest, ACommitBetweenTheLookOverAndTheWritesIsSeenByTheMonthlyRun) {
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        Restore();
        bool committed = false;
        CalcProgress progress;
        // Asked before each employee; before the first, the run holds no transaction yet.
        progress.IsCancelled = [&] {
            if (committed) return false;
            committed = true;
            ado::Connection other;
            other.Open(folder->DbPath(), testsupport::TestDbKey());
            ado::Transaction tx(other);
            other.Execute(
                "INSERT INTO T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) VALUES (8, 'E07', "
                "'2004-03-03', "
                "'2004-03-03', 2.5)");
            other.Execute(
                "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-02', '08:00', 'E06 ')");
            other.Execute("INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-02', '8:00', 'E01')");
            tx.Commit();
            return false;
        };
        const CalcOutcome m = MakeMonthlyRun(path).Run(2004, 3, CalcScope{}, progress);
        ASSERT_TRUE(m.Ok) << m.Error.toStdString();
        EXPECT_TRUE(committed);
        QStringList named;
        for (const LeftOutEmployee& e : m.LeftOut) named << e.EmpID + ": " + e.Reason;
        named.sort();
        ASSERT_EQ(named.size(), 3) << named.join('\n').toStdString();
        EXPECT_TRUE(named[0].startsWith("E01: ") && named[0].contains("“8:00”")) << named[0].toStdString();
        EXPECT_TRUE(named[1].startsWith("E06: ") && named[1].contains("“E06 ”")) << named[1].toStdString();
        EXPECT_TRUE(named[2].startsWith("E07: ") && named[2].contains("2.5")) << named[2].toStdString();
    }
}

}  // namespace

namespace {

// Whichever blank a number has at an end (a full-width one an input method gave, a no-break one, a tab, an
// ASCII blank), the runs call it one: an employee so numbered is left out, and so is the employee whose
// leave, swipe or monthly row another program filed under his number with it, named exactly as the ASCII
// blank names him. Both runs, both paths; the rows are stored by SQL as another program would.
TEST_F(StoredValuesTest, EveryBlankAtAnEndOfANumberLeavesOutAndNamesTheEmployeeAsAnAsciiBlankDoes) {
    struct Case {
        const char* what;
        const char* sql;  // %1: the number with the blank
        const char* number;
        bool atStart;  // the blank before the number, else after it
        bool daily;    // whether the daily run reads it
    };
    const Case cases[] = {
        {"an employee", "UPDATE T_Emp SET F_EmpID=%1 WHERE F_EmpID='E04'", "E04", false, true},
        {"a leave",
         "INSERT INTO T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) VALUES (7, %1, '2004-03-05', "
         "'2004-03-05', 8)",
         "E01", false, true},
        {"a swipe", "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES ('2004-03-03', '08:00', %1)", "E04",
         true, true},
        {"a monthly row",
         "INSERT INTO T_MTJ (F_Year, F_Month, F_EmpID, F_Name, F_Dept, F_Note) VALUES (2004, 3, %1, '李四', "
         "'生产部', '')",
         "E02", false, false},
    };
    const QString blanks[] = {QStringLiteral(" "), QStringLiteral("\u3000"), QStringLiteral("\u00a0"),
                              QStringLiteral("\t")};
    // "run: number: reason" of everyone either run leaves out.
    const auto named = [&](CalcPath path) {
        QStringList out;
        const CalcOutcome d = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{});
        EXPECT_TRUE(d.Ok) << d.Error.toStdString();
        for (const LeftOutEmployee& e : d.LeftOut) out << "daily: " + e.EmpID + ": " + e.Reason;
        const CalcOutcome m = MakeMonthlyRun(path).Run(2004, 3, CalcScope{});
        EXPECT_TRUE(m.Ok) << m.Error.toStdString();
        for (const LeftOutEmployee& e : m.LeftOut) out << "monthly: " + e.EmpID + ": " + e.Reason;
        return out;
    };
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        for (const Case& c : cases) {
            const QString number = QString::fromLatin1(c.number);
            const auto filed = [&](const QString& blank) {
                return c.atStart ? blank + number : number + blank;
            };
            QStringList ascii;
            for (const QString& blank : blanks) {
                SCOPED_TRACE(std::string(path == CalcPath::Fast ? "fast, " : "reference, ") + c.what +
                             " filed under [" + filed(blank).toStdString() + "]");
                Restore();
                Exec(QString::fromLatin1(c.sql).arg(ado::Quote(filed(blank))));
                const QStringList now = named(path);
                if (blank == blanks[0]) {
                    // The ASCII blank names him in each run that reads the row.
                    ascii = now;
                    EXPECT_EQ(ascii.filter("monthly: ").size(), 1) << ascii.join('\n').toStdString();
                    EXPECT_EQ(ascii.filter("daily: ").size(), c.daily ? 1 : 0)
                        << ascii.join('\n').toStdString();
                    for (const QString& n : ascii)
                        EXPECT_TRUE(n.contains("“" + filed(blank) + "”")) << n.toStdString();
                    continue;
                }
                // The same words, the blank in place of the ASCII one.
                QStringList expected;
                for (QString n : ascii)
                    expected << n.replace(": " + filed(blanks[0]) + ": ", ": " + filed(blank) + ": ")
                                    .replace("“" + filed(blanks[0]) + "”", "“" + filed(blank) + "”");
                EXPECT_EQ(now, expected);
            }
        }
    }
}

}  // namespace
