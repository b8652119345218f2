// The daily calculation run on a real database: whole records, scopes, reruns, cancel, failures, and the
// fast run against the record classes' day-by-day answers.
#include "CalcFixture.h"

namespace calctest {
namespace {

// The period most daily runs here use; it starts on the leap day, so the 2004-02-29 rows of
// kExpected fall inside it.
const QString kFrom = QStringLiteral("2004-02-29"), kTo = QStringLiteral("2004-03-14");

// One expected daily row; ExpectRows takes the first three characters of key as the employee
// number, so a key must read like "E01 2004-03-01".
struct DayCase {
    const char* key;  // employee and date
    KQRow row;
};

// times: In1 Out1 In2 Out2 In3 Out3 ZLIn ZLOut
const DayCase kExpected[] = {
    {"E01 2004-02-29", {"公休", {}, 0, 0, 0, 0, 0, 0, 0, 0, "公休", ""}},
    {"E01 2004-03-01", {"上班", {"07:55", "12:02", "12:58", "17:01"}, 0, 0, 0, 0, 0, 0, 8, 0, "白班", ""}},
    {"E01 2004-03-02", {"上班", {"08:07", "12:00", "13:03", "17:00"}, 0, 2, 10, 0, 0, 0, 8, 0, "白班", ""}},
    {"E01 2004-03-03", {"上班", {"07:59", "11:50", "13:00", "16:45"}, 0, 0, 0, 2, 25, 0, 8, 0, "白班", ""}},
    {"E01 2004-03-04", {"旷工", {}, 0, 0, 0, 0, 0, 0, 0, 0, "白班", ""}},
    {"E01 2004-03-05",
     {"异常出勤", {"", "", "", "", "", "", "18:00", "20:10"}, 0, 0, 0, 0, 0, 2, 8, 0, "白班", ""}},
    {"E01 2004-03-06", {"公休", {}, 0, 0, 0, 0, 0, 3, 0, 0, "公休", ""}},
    {"E01 2004-03-07", {"病假", {}, 0, 0, 0, 0, 0, 0, 0, 8, "白班", ""}},
    {"E01 2004-03-08", {"休假", {"", "", "13:00", "17:00"}, 0, 0, 0, 0, 0, 0, 4, 4, "白班", ""}},
    {"E01 2004-03-09", {"事假", {}, 0, 0, 0, 0, 0, 0, 0, 8, "白班", ""}},
    {"E01 2004-03-10", {"出差", {}, 0, 0, 0, 0, 0, 0, 8, 0, "白班", ""}},
    {"E01 2004-03-11",
     {"上班", {"取消考勤", "取消考勤", "13:00", "17:00"}, 1, 0, 0, 0, 0, 0, 8, 0, "白班", ""}},
    // 95 minutes in the overtime period and 1 h 35 min between the swipes of the checked registration
    {"E01 2004-03-12",
     {"上班",
      {"08:00", "12:00", "13:00", "17:00", "", "", "18:00", "19:35"},
      0,
      0,
      0,
      0,
      0,
      double(float(1.58 + double(float(95 / 60.0)))),
      8,
      0,
      "白班",
      ""}},
    {"E01 2004-03-13", {"上班", {}, 0, 0, 0, 0, 0, 0, 8, 0, "白班", "手工"}},  // no roster: kept as it was
    {"E02 2004-03-01", {"上班", {"08:00", "12:00", "13:00", "17:00"}, 0, 0, 0, 0, 0, 0, 8, 0, "白班", ""}},
    {"E03 2004-03-01", {"公休", {}, 0, 0, 0, 0, 0, 0, 0, 0, "公休", ""}},
    {"E03 2004-03-02", {"旷工", {}, 0, 0, 0, 0, 0, 0, 0, 0, "白班", ""}},
    {"E04 2004-03-01", {"旷工", {}, 0, 0, 0, 0, 0, 0, 0, 0, "白班", ""}},
    {"E04 2004-03-02", {"公休", {}, 0, 0, 0, 0, 0, 0, 0, 0, "公休", ""}},
    {"E06 2004-03-01", {"上班", {"21:55", "06:05"}, 0, 0, 0, 0, 0, 0.08, 8, 0, "夜班", ""}},
    {"E06 2004-03-03", {"上班", {"22:10", "05:50"}, 0, 1, 10, 1, 10, 0, 8, 0, "夜班", ""}},
    {"E07 2004-03-01", {"旷工", {}, 0, 0, 0, 0, 0, 0, 0, 0, "白班", ""}},
    {"E07 2004-03-02", {"公休", {}, 0, 0, 0, 0, 0, 0, 0, 0, "公休", ""}},
};

// only: the employees expected (all when empty); notes: rows whose note was set by hand.
void ExpectRows(const std::map<QString, KQRow>& rows, const QStringList& only = {},
                const QStringList& notes = {}) {
    // Walks kExpected in its written order and compares the collected keys with the map's sorted
    // keys as one list, so kExpected must stay in ascending key order; any extra row in rows also
    // makes the two lists differ.
    QStringList expectedKeys;
    for (const DayCase& c : kExpected) {
        const QString key = QString::fromUtf8(c.key);
        // E01 2004-03-13 is kept whatever only names: it holds the hand-entered note 手工 and no run
        // writes it, so it stays in the table under every scope.
        if (!only.isEmpty() && !only.contains(key.left(3)) && key != "E01 2004-03-13") continue;
        expectedKeys << key;
        const auto it = rows.find(key);
        if (it == rows.end()) {
            // A missing row is reported and skipped so that every missing key is named; its key is
            // still listed, so the final list comparison fails as well.
            ADD_FAILURE() << "no row " << key.toStdString();
            continue;
        }
        KQRow want = c.row;
        // For the keys in notes only the note is taken from the stored row, so every other field
        // is still compared.
        if (notes.contains(key)) want.note = it->second.note;
        EXPECT_EQ(Text(it->second), Text(want)) << key.toStdString();
    }
    QStringList keys;
    for (const auto& [k, r] : rows) keys << k;
    EXPECT_EQ(keys, expectedKeys);
}

// Each TEST_P below runs once with CalcPath::Fast and once with CalcPath::Reference, as
// instantiated after them.
class DailyRunTest : public CalcTest, public ::testing::WithParamInterface<CalcPath> {};

TEST_P(DailyRunTest, WritesEveryRosteredDayFieldByField) {
    const CalcOutcome out = MakeDailyRun(GetParam()).Run(kFrom, kTo, CalcScope{});
    ASSERT_TRUE(out.Ok) << out.Error.toStdString();
    EXPECT_FALSE(out.Cancelled);
    EXPECT_EQ(out.Employees, 6);  // E05 takes no part
    // 22 is the 23 entries of kExpected less the hand-kept E01 2004-03-13 row, which the run does
    // not write.
    EXPECT_EQ(out.Rows, 22);
    ExpectRows(KQRows());
}

TEST_P(DailyRunTest, RerunUpdatesInPlaceAndKeepsNoteAndCountedFlag) {
    DailyRun run = MakeDailyRun(GetParam());
    ASSERT_TRUE(run.Run(kFrom, kTo, CalcScope{}).Ok);
    // Spoils one computed row: the rerun must keep its note and counted flag but compute its type
    // and first swipe again.
    Exec(
        "UPDATE T_KQ SET F_Note='已核对', F_IsTJ=1, F_KQType='旷工', F_In1='09:99' "
        "WHERE F_EmpID='E01' AND F_Date='2004-03-02'");
    const QStringList before = KQTable(true);
    const CalcOutcome again = run.Run(kFrom, kTo, CalcScope{});
    ASSERT_TRUE(again.Ok) << again.Error.toStdString();
    const QStringList after = KQTable(true);
    // Rows are compared by position, so both reads must list the same rows in the same order; the
    // size check keeps after[i] in range.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        if (before[i].contains("已核对")) {
            EXPECT_TRUE(after[i].contains("F_Note=已核对")) << after[i].toStdString();
            EXPECT_TRUE(after[i].contains("F_IsTJ=1"));
            EXPECT_TRUE(after[i].contains("F_KQType=上班"));
            EXPECT_TRUE(after[i].contains("F_In1=08:07"));
            EXPECT_EQ(before[i].section(' ', 0, 0), after[i].section(' ', 0, 0));  // the same F_ID
        } else if (before[i].contains("F_Note=改")) {
            // Rows whose note starts with 改 are checked only for their overtime hours; ExpectRows
            // below also leaves the note of E06 2004-03-01 out of its comparison.
            EXPECT_TRUE(after[i].contains("F_JBHours=0.08")) << after[i].toStdString();
        } else if (before[i].contains("F_Out3=<null>")) {
            // A slot stored as NULL before the rerun must hold a single blank afterwards; every
            // other row must come back unchanged.
            EXPECT_TRUE(after[i].contains("F_Out3= ")) << after[i].toStdString();
        } else {
            EXPECT_EQ(after[i], before[i]);
        }
    }
    ExpectRows(KQRows(), {}, {"E01 2004-03-02", "E06 2004-03-01"});
}

TEST_P(DailyRunTest, ScopeOfOneDepartmentOrOneEmployee) {
    DailyRun run = MakeDailyRun(GetParam());
    // The department name carries blanks round it and still selects the three employees E01, E02
    // and E03.
    CalcOutcome out = run.Run(kFrom, kTo, CalcScope{CalcScope::DEPT, QStringLiteral(" 生产部 ")});
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(out.Employees, 3);
    ExpectRows(KQRows(), {"E01", "E02", "E03"});
    out = run.Run(kFrom, kTo, CalcScope{CalcScope::EMP, QStringLiteral("E06")});
    EXPECT_EQ(out.Employees, 1);
    // The rows of the department run are still in the table, so they are expected alongside E06's.
    ExpectRows(KQRows(), {"E01", "E02", "E03", "E06"});
    // An unknown number and E05, who takes no part, both give a successful run over nobody.
    for (const char* nobody : {"E99", "E05"}) {
        out = run.Run(kFrom, kTo, CalcScope{CalcScope::EMP, QString::fromLatin1(nobody)});
        EXPECT_TRUE(out.Ok);
        EXPECT_EQ(out.Employees, 0);
    }
    out = run.Run(kFrom, kTo, CalcScope{CalcScope::DEPT, QStringLiteral("财务部")});
    // A department without employees is no error; the run simply writes no rows.
    EXPECT_TRUE(out.Ok);
    EXPECT_EQ(out.Rows, 0);
}

TEST_P(DailyRunTest, CancelFinishesTheEmployeeInHandAndStops) {
    bool cancelled = false;
    std::vector<QString> seen;
    CalcProgress progress;
    // Records each employee once, when the steps move on to a new one, and asks to stop on E01's
    // 2004-03-05.
    progress.OnStep = [&](const EmpInfo& emp, const QString& date) {
        if (seen.empty() || seen.back() != emp.EmpID) seen.push_back(emp.EmpID);
        if (emp.EmpID == "E01" && date == "2004-03-05") cancelled = true;
    };
    progress.IsCancelled = [&] { return cancelled; };
    const CalcOutcome out = MakeDailyRun(GetParam()).Run(kFrom, kTo, CalcScope{}, progress);
    EXPECT_TRUE(out.Ok);
    EXPECT_TRUE(out.Cancelled);
    EXPECT_EQ(seen, (std::vector<QString>{"E06", "E01"}));  // department order: 保卫部, 生产部
    // All of E01's days are expected, those after 2004-03-05 included: the run finishes the
    // employee in hand before stopping and writes nothing for the employees after it.
    ExpectRows(KQRows(), {"E06", "E01"});
}

TEST_P(DailyRunTest, AFailedWriteRollsBackTheEmployeeAndEndsTheRun) {
    // RAISE(ABORT) fails only the insert of E03's second day; the run must take back E03's first
    // day as well and end there.
    conn.ExecuteNative(
        "CREATE TRIGGER refuse BEFORE INSERT ON T_KQ WHEN NEW.F_EmpID='E03' AND NEW.F_Date='2004-03-02' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const CalcOutcome out = MakeDailyRun(GetParam()).Run(kFrom, kTo, CalcScope{});
    EXPECT_FALSE(out.Ok);
    EXPECT_EQ(out.FailedEmpID, "E03");
    EXPECT_TRUE(out.Error.contains("refused")) << out.Error.toStdString();
    ExpectRows(KQRows(), {"E06", "E01", "E02"});  // E03's first day is gone too; E05, E04, E07 not reached
}

INSTANTIATE_TEST_SUITE_P(Paths, DailyRunTest, ::testing::Values(CalcPath::Fast, CalcPath::Reference),
                         [](const auto& info) {
                             return info.param == CalcPath::Fast ? "Fast" : "Reference";
                         });

TEST_F(CalcTest, FastRunGivesTheRecordsOfTheDayByDayRun) {
    // More to tell apart: seconds in stored times, leave over several days, a second field-work row.
    Swipes("E01", "2004-03-04", {"08:00:30", "12:00:00", "12:30:00"});
    Leave("T_BJ", 2, "E01", "2004-03-02", "2004-03-03", 2);
    Leave("T_SJ", 2, "E01", "2004-03-03", "2004-03-05", 3);
    Exec("INSERT INTO T_WQ (F_ID, F_EmpID, F_Date, F_CancelOut2) VALUES (2, 'E01', '2004-03-11', 1)");
    Exec(
        "INSERT INTO T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
        "VALUES (3, 'E06', '2004-03-01', '2004-03-03', '20:00', '23:00', 0, 1)");

    // Counts the statements each path sends through conn, with one observer per run.
    int fastStatements = 0, referenceStatements = 0;
    conn.SetStatementObserver([&](const QString&) { ++fastStatements; });
    ASSERT_TRUE(MakeDailyRun(CalcPath::Fast).Run(kFrom, kTo, CalcScope{}).Ok);
    const QStringList fast = KQTable(false);
    // Clears what the fast run wrote but keeps the hand-kept 2004-03-13 row, so the reference run
    // starts from the same table.
    Exec("DELETE FROM T_KQ WHERE F_Date<>'2004-03-13'");
    conn.SetStatementObserver([&](const QString&) { ++referenceStatements; });
    ASSERT_TRUE(MakeDailyRun(CalcPath::Reference).Run(kFrom, kTo, CalcScope{}).Ok);
    conn.SetStatementObserver({});
    EXPECT_EQ(KQTable(false), fast);
    // Besides writing the same rows, the reference path must send more than four times as many
    // statements as the fast one.
    EXPECT_GT(referenceStatements, 4 * fastStatements);
}

// A name or department another program stored longer than the daily and monthly rows keep of it: both
// ways of writing store the same rows, the copies cut to their columns, and nobody is left out.
TEST_F(CalcTest, BothWaysOfWritingCutANameOrDepartmentLongerThanTheRowsKeepAlike) {
    // 21 copies of one character for the name and 51 of another for the department: one more than
    // the 20 and 50 characters the rows keep.
    const QString name(21, QChar(0x540D)), dept(51, QChar(0x90E8));
    Exec(QStringLiteral("UPDATE T_Emp SET F_Name='%1', F_Dept='%2' WHERE F_EmpID='E01'").arg(name, dept));
    QStringList days[2], months[2];
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        const int i = path == CalcPath::Fast ? 0 : 1;
        // Both tables are emptied before each path, so each path writes its rows from scratch and
        // the two results can be compared.
        Exec("DELETE FROM T_KQ");
        Exec("DELETE FROM T_MTJ");
        const CalcOutcome daily = MakeDailyRun(path).Run(kFrom, kTo, CalcScope{});
        ASSERT_TRUE(daily.Ok) << daily.Error.toStdString();
        const CalcOutcome monthly = MakeMonthlyRun(path).Run(2004, 3, CalcScope{});
        ASSERT_TRUE(monthly.Ok) << monthly.Error.toStdString();
        days[i] = KQTable(false);
        months[i] = MTJTable(false);
        const QString row = QStringLiteral("%1|%2").arg(name.left(20), dept.left(50));
        // DISTINCT: every daily row of E01 must carry the same shortened name and department, so
        // the result is one line.
        EXPECT_EQ(
            testsupport::QueryRows(conn, "SELECT DISTINCT F_Name||'|'||F_Dept FROM T_KQ WHERE F_EmpID='E01'"),
            QStringList{row});
        EXPECT_EQ(testsupport::QueryRows(conn, "SELECT F_Name||'|'||F_Dept FROM T_MTJ WHERE F_EmpID='E01'"),
                  QStringList{row});
    }
    EXPECT_EQ(days[1], days[0]);
    EXPECT_EQ(months[1], months[0]);
}

TEST_F(CalcTest, ABadPeriodIsAnErrorNotACrash) {
    // 2004-02-30 is no date and an empty start is none at all; both must end the run with an error
    // message.
    for (const auto& [from, to] : {std::pair{"2004-02-30", "2004-03-01"}, std::pair{"", "2004-03-01"}}) {
        const CalcOutcome out = MakeDailyRun().Run(from, to, CalcScope{});
        EXPECT_FALSE(out.Ok);
        EXPECT_FALSE(out.Error.isEmpty());
    }
    // An end before the start is an empty period.
    const CalcOutcome empty = MakeDailyRun().Run("2004-03-02", "2004-03-01", CalcScope{});
    EXPECT_TRUE(empty.Ok);
    EXPECT_EQ(empty.Rows, 0);
    EXPECT_FALSE(MakeMonthlyRun().Run(2004, 13, CalcScope{}).Ok);
    // Only the hand-kept 2004-03-13 row remains, so none of these runs wrote a row.
    EXPECT_EQ(KQTable(false).size(), 1);
}

TEST_F(CalcTest, UnknownRotationCodeIsNotLookedUpAsIdZero) {
    // A rotation-code row of id 0 would have matched every row without a code before.
    Roster(8, "200403", "2", 0, "", 0, {{1, "白班"}, {2, "白班"}});
    // E03 alone over two days, on both paths; 2004-03-01 must still come out 公休, as it does in
    // kExpected.
    for (CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        ASSERT_TRUE(MakeDailyRun(path).Run("2004-03-01", "2004-03-02", CalcScope{CalcScope::EMP, "E03"}).Ok);
        const auto rows = KQRows();
        EXPECT_EQ(rows.at("E03 2004-03-01").type, QStringLiteral("公休"));  // the department's roster
    }
}

}  // namespace
}  // namespace calctest
