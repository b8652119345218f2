// The monthly statistics run on the daily records of the fixture, computed by the daily run first.
#include "CalcFixture.h"

namespace calctest {
namespace {

struct MonthRow {
    const char* emp;
    // WK YC GX XJ CC KG BJ SJ QT
    std::array<double, 9> days;
    double jb, jbx, jbp;
    int cdNum, cdMin, ztNum, ztMin;
    double wkHours, qjHours;
};

// Counted by hand from the daily records of March 2004 (31 days).
const MonthRow kMarch[] = {
    {"E01",
     {6, 1, 1, 1, 1, 1, 1, 1, 18},
     2 + 3 + double(float(1.58 + double(float(95 / 60.0)))),
     3,
     0,
     2,
     10,
     2,
     25,
     68,
     20},
    {"E02", {1, 0, 0, 0, 0, 0, 0, 0, 30}, 0, 0, 0, 0, 0, 0, 0, 8, 0},
    {"E03", {0, 0, 1, 0, 0, 1, 0, 0, 29}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"E04", {0, 0, 1, 0, 0, 1, 0, 0, 29}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"E06", {2, 0, 0, 0, 0, 0, 0, 0, 29}, 0.08, 0, 0.08, 1, 10, 1, 10, 16, 0},
    {"E07", {0, 0, 1, 0, 0, 1, 0, 0, 29}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

class MonthlyRunTest : public CalcTest, public ::testing::WithParamInterface<CalcPath> {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
    }

    std::map<QString, std::vector<QVariant>> Rows(int year, int month) {
        ado::Recordset rs;
        rs.Open(QStringLiteral(
                    "SELECT F_EmpID, F_WK_Days, F_YC_Days, F_GX_Days, F_XJ_Days, F_CC_Days, F_KG_Days, "
                    "F_BJ_Days, F_SJ_Days, F_QT_Days, F_JB_Hours, F_JBX_Hours, F_JBP_Hours, F_CD_Num, "
                    "F_CD_Minute, F_ZT_Num, F_ZT_Minute, F_WK_Hours, F_QJ_Hours, F_Name, F_Dept, F_Note, "
                    "F_ID FROM T_MTJ WHERE F_Year=%1 AND F_Month=%2")
                    .arg(year)
                    .arg(month),
                conn);
        std::map<QString, std::vector<QVariant>> rows;
        for (const auto& row : rs.Rows()) rows[row[0].toString()] = row;
        return rows;
    }

    // only: the employees expected (all of them when empty); others: rows of employees not counted here.
    void ExpectMarch(const QStringList& only = {}, size_t others = 0) {
        const auto rows = Rows(2004, 3);
        size_t expected = 0;
        for (const MonthRow& m : kMarch) {
            if (!only.isEmpty() && !only.contains(m.emp)) continue;
            ++expected;
            const auto it = rows.find(m.emp);
            ASSERT_NE(it, rows.end()) << m.emp;
            const auto& r = it->second;
            for (int i = 0; i < 9; ++i)
                EXPECT_DOUBLE_EQ(r[1 + i].toDouble(), m.days[i]) << m.emp << " count " << i;
            EXPECT_FLOAT_EQ(r[10].toFloat(), float(m.jb)) << m.emp;
            EXPECT_FLOAT_EQ(r[11].toFloat(), float(m.jbx)) << m.emp;
            EXPECT_FLOAT_EQ(r[12].toFloat(), float(m.jb - m.jbx)) << m.emp;
            EXPECT_EQ(r[13].toInt(), m.cdNum) << m.emp;
            EXPECT_EQ(r[14].toInt(), m.cdMin) << m.emp;
            EXPECT_EQ(r[15].toInt(), m.ztNum) << m.emp;
            EXPECT_EQ(r[16].toInt(), m.ztMin) << m.emp;
            EXPECT_FLOAT_EQ(r[17].toFloat(), float(m.wkHours)) << m.emp;
            EXPECT_FLOAT_EQ(r[18].toFloat(), float(m.qjHours)) << m.emp;
            EXPECT_EQ(r[21].toString(), QString());
        }
        EXPECT_EQ(rows.size(), expected + others);
    }

    // Sets columns on the employee's first two daily records of March.
    void EditTwoDays(const char* emp, const char* set) {
        conn.ExecuteNative(QStringLiteral("UPDATE T_KQ SET %1 WHERE F_ID IN (SELECT F_ID FROM T_KQ WHERE "
                                          "F_EmpID='%2' AND F_Date LIKE '2004-03-%' ORDER BY F_Date LIMIT 2)")
                               .arg(QString::fromUtf8(set), QString::fromUtf8(emp)));
    }
};

TEST_P(MonthlyRunTest, CountsAndSumsTheMonthsDailyRecords) {
    const CalcOutcome out = MakeMonthlyRun(GetParam()).Run(2004, 3, CalcScope{});
    ASSERT_TRUE(out.Ok) << out.Error.toStdString();
    EXPECT_EQ(out.Employees, 6);
    ExpectMarch();
    const auto rows = Rows(2004, 3);
    EXPECT_EQ(rows.at("E01")[19].toString(), QStringLiteral("张三"));
    EXPECT_EQ(rows.at("E01")[20].toString(), QStringLiteral("生产部"));
}

TEST_P(MonthlyRunTest, RerunUpdatesTheRowsInPlace) {
    MonthlyRun run = MakeMonthlyRun(GetParam());
    ASSERT_TRUE(run.Run(2004, 3, CalcScope{}).Ok);
    Exec("UPDATE T_MTJ SET F_CD_Num=99, F_WK_Days=0, F_Note='改过' WHERE F_EmpID='E01'");
    Exec("INSERT INTO T_MTJ (F_Year, F_Month, F_EmpID, F_Note) VALUES (2004, 3, 'E05', '留着')");
    const auto before = Rows(2004, 3);
    ASSERT_TRUE(run.Run(2004, 3, CalcScope{}).Ok);
    const auto after = Rows(2004, 3);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [emp, row] : after) EXPECT_EQ(row[22], before.at(emp)[22]) << emp.toStdString();  // F_ID
    EXPECT_EQ(after.at("E05")[21].toString(),
              QStringLiteral("留着"));  // not subject to attendance: untouched
    ExpectMarch({}, 1);
}

TEST_P(MonthlyRunTest, ScopeCancelAndAMonthWithoutRecords) {
    MonthlyRun run = MakeMonthlyRun(GetParam());
    ASSERT_TRUE(run.Run(2004, 3, CalcScope{CalcScope::DEPT, QStringLiteral("生产部")}).Ok);
    ExpectMarch({"E01", "E02", "E03"});

    // E06, the first of the list, has no roster in April: with a department that exists the daily run
    // simply gives him no days (without, it would name him, and so would this run).
    Exec("INSERT INTO T_Dept (F_ID, F_Name) VALUES (3, '保卫部')");
    int asked = 0;
    CalcProgress progress;
    progress.IsCancelled = [&] { return ++asked > 1; };
    const CalcOutcome cancelled = run.Run(2004, 4, CalcScope{}, progress);
    EXPECT_TRUE(cancelled.Ok);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_TRUE(cancelled.LeftOut.empty());
    const auto april = Rows(2004, 4);
    ASSERT_EQ(april.size(), 1u);
    EXPECT_DOUBLE_EQ(april.at("E06")[9].toDouble(), 30);  // no daily record: every day is another day
    EXPECT_DOUBLE_EQ(april.at("E06")[1].toDouble(), 0);
}

TEST_P(MonthlyRunTest, LateAndEarlyMinutesBeyondSixteenBitsAreStoredWhole) {
    // Two days edited by hand to 20,000 late minutes each: the month's sum passes 32,767. The employee
    // after him in the run must still get his row.
    EditTwoDays("E01", "F_CDMinute=20000");
    EditTwoDays("E06", "F_ZTMinute=20000");
    const CalcOutcome out = MakeMonthlyRun(GetParam()).Run(2004, 3, CalcScope{});
    ASSERT_TRUE(out.Ok) << out.Error.toStdString();
    const auto rows = Rows(2004, 3);
    EXPECT_EQ(rows.size(), std::size(kMarch));
    EXPECT_EQ(rows.at("E01")[14].toInt(), 40000);
    EXPECT_EQ(rows.at("E06")[16].toInt(), 40000);
    // The rest of his row as counted by hand.
    EXPECT_EQ(rows.at("E01")[13].toInt(), 2);
    EXPECT_EQ(rows.at("E01")[16].toInt(), 25);
    EXPECT_DOUBLE_EQ(rows.at("E01")[1].toDouble(), 6);
}

INSTANTIATE_TEST_SUITE_P(Paths, MonthlyRunTest, ::testing::Values(CalcPath::Fast, CalcPath::Reference),
                         [](const auto& info) {
                             return info.param == CalcPath::Fast ? "Fast" : "Reference";
                         });

TEST_F(CalcTest, FastMonthlyRunGivesTheRowsOfTheRecordClasses) {
    ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
    conn.ExecuteNative("UPDATE T_KQ SET F_CDMinute=20000 WHERE F_EmpID IN ('E01','E02')");
    ASSERT_TRUE(MakeMonthlyRun(CalcPath::Fast).Run(2004, 3, CalcScope{}).Ok);
    const QStringList fast = MTJTable(false);
    Exec("DELETE FROM T_MTJ");
    ASSERT_TRUE(MakeMonthlyRun(CalcPath::Reference).Run(2004, 3, CalcScope{}).Ok);
    EXPECT_EQ(MTJTable(false), fast);
}

}  // namespace
}  // namespace calctest
