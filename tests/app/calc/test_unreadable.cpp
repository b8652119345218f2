// An employee whose stored row the runs cannot read whole (another program wrote a text into a number
// column) is left out and named with the reason; everyone else is calculated exactly as without him.
#include <QFile>
#include <QRegularExpression>

#include "CalcFixture.h"
#include "ado/Connection.h"
#include "support/TestFolder.h"

namespace {

class UnreadableEmployee : public calctest::CalcTest {
protected:
    // Every row of a table without its id (ids follow the order rows were written in), by employee.
    static QStringList Table(ado::Connection& c, const QString& sql) {
        QStringList rows;
        for (const QString& row : testsupport::QueryRows(c, sql)) rows << row.section('|', 1);
        return rows;
    }
    static QStringList KQ(ado::Connection& c) {
        return Table(c, "select * from T_KQ order by F_EmpID, F_Date");
    }
    static QStringList MTJ(ado::Connection& c) {
        return Table(c, "select * from T_MTJ order by F_EmpID, F_Year, F_Month");
    }
    static QString LeftOut(const CalcOutcome& out) {
        QStringList names;
        for (const LeftOutEmployee& e : out.LeftOut) names << e.EmpID + " " + e.Name + " " + e.Reason;
        return names.join('\n');
    }
};

// A daily run and then a monthly run of 生产部 (E01, E02 by his rotation code, E03; E05 takes no part),
// with E02's F_IsKQ holding 'x': written before the run read its list, or between the list and the run
// (another workstation's commit, so the run reads the employees again). Both ways of running.
TEST_F(UnreadableEmployee, IsLeftOutAndNamedAndTheOthersAreCalculatedAsWithoutHim) {
    const CalcScope dept{CalcScope::DEPT, "生产部"};
    const QString why = "E02 李四 员工资料中有数据无法读取：类型不匹配（F_IsKQ）";
    const QString file = folder->DbPath();
    // The same company without E02, calculated the same way, in a copy of the file.
    const QString without = folder->Path("without.mdb");
    ASSERT_TRUE(QFile::copy(file, without));
    ado::Connection base;
    base.Open(without, testsupport::TestDbKey());
    base.Execute("delete from T_Emp where F_EmpID='E02'");
    {
        DailyRun run(base, CalcSettings{});
        ASSERT_TRUE(run.Run("2004-03-01", "2004-03-14", dept).Ok);
        MonthlyRun month(base, CalcSettings{});
        ASSERT_TRUE(month.Run(2004, 3, dept).Ok);
    }
    const QStringList kqWithout = KQ(base), mtjWithout = MTJ(base);
    // Not vacuous: E01 and E03 have days and a month; E02 would have had days of his rotation code.
    ASSERT_GE(kqWithout.filter(QRegularExpression("^E01\\|")).size(), 10);
    ASSERT_FALSE(kqWithout.filter(QRegularExpression("^E03\\|")).isEmpty());
    ASSERT_EQ(MTJ(base).size(), 2);

    auto spoil = [&] {
        ado::Connection other;
        other.Open(file, testsupport::TestDbKey());
        other.Execute("update T_Emp set F_IsKQ='x' where F_EmpID='E02'");
    };
    // Each case starts from the company's own rows (a day entered by hand among them).
    Exec("create temp table KQ0 as select * from T_KQ");
    Exec("create temp table MTJ0 as select * from T_MTJ");
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        for (const bool afterList : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("%1, written %2 the list")
                    .arg(path == CalcPath::Fast ? "fast" : "reference", afterList ? "after" : "before")
                    .toStdString());
            Exec("delete from T_KQ");
            Exec("insert into T_KQ select * from KQ0");
            Exec("delete from T_MTJ");
            Exec("insert into T_MTJ select * from MTJ0");
            Exec("update T_Emp set F_IsKQ=1 where F_EmpID='E02'");
            if (!afterList) spoil();
            int64_t version = -1;
            const std::vector<EmpInfo> listed = SelectEmployees(conn, dept, &version);
            if (afterList) spoil();
            const CalcOutcome daily = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", listed, {}, version);
            ASSERT_TRUE(daily.Ok) << daily.Error.toStdString();
            EXPECT_EQ(LeftOut(daily), why);
            EXPECT_EQ(KQ(conn), kqWithout);

            const std::vector<EmpInfo> again = SelectEmployees(conn, dept, &version);
            const CalcOutcome monthly = MakeMonthlyRun(path).Run(2004, 3, again, {}, version);
            ASSERT_TRUE(monthly.Ok) << monthly.Error.toStdString();
            EXPECT_EQ(LeftOut(monthly), why);
            EXPECT_EQ(MTJ(conn), mtjWithout);
        }
    }
}

// A department whose stored id is no 16-bit number (another program wrote 70000) would place its employees
// by another department's roster, or none: they are named with the reason and get no rows.
TEST_F(UnreadableEmployee, AnEmployeeOfADepartmentWhoseIdCannotBeReadIsLeftOut) {
    Exec("update T_Dept set F_ID=70000 where F_Name='质检部'");
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        Exec("delete from T_KQ");
        const CalcOutcome out = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{});
        ASSERT_TRUE(out.Ok) << out.Error.toStdString();
        EXPECT_EQ(LeftOut(out), "E07 周九 部门“质检部”的编号无法读取（溢出）");
        EXPECT_EQ(testsupport::QueryRows(conn, "select count(*) from T_KQ where F_EmpID='E07'"),
                  QStringList{"0"});
        EXPECT_NE(testsupport::QueryRows(conn, "select count(*) from T_KQ where F_EmpID='E01'"),
                  QStringList{"0"});
    }
}

// His field work of a day holding a cancel flag that does not fit 16 bits: neither "cancelled" nor "not
// cancelled" can be told, so he is left out with the day and the reason, and keeps no rows of this run.
TEST_F(UnreadableEmployee, AnEmployeeWhoseFieldWorkCannotBeReadIsLeftOut) {
    Exec("update T_WQ set F_CancelIn1=70000 where F_EmpID='E01' and F_Date='2004-03-11'");
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        Exec("delete from T_KQ");
        const CalcOutcome out = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{CalcScope::EMP, "E01"});
        ASSERT_TRUE(out.Ok) << out.Error.toStdString();
        EXPECT_EQ(LeftOut(out), "E01 张三 2004-03-11的外勤登记中有数据无法读取：溢出（F_CancelIn1）");
        EXPECT_EQ(testsupport::QueryRows(conn, "select count(*) from T_KQ where F_EmpID='E01'"), QStringList{"0"});
    }
}

// The same on the rows the run finds stored: a day or month of his that another program made unreadable
// is rewritten by the run, never doubled (the record path finds it by employee and date).
TEST_F(UnreadableEmployee, AStoredDayOrMonthThatCannotBeReadIsRewrittenNotDoubled) {
    const CalcScope one{CalcScope::EMP, "E01"};
    ASSERT_TRUE(MakeDailyRun(CalcPath::Reference).Run("2004-03-01", "2004-03-14", one).Ok);
    ASSERT_TRUE(MakeMonthlyRun(CalcPath::Reference).Run(2004, 3, one).Ok);
    const QStringList kq = KQ(conn), mtj = MTJ(conn);
    Exec("update T_KQ set F_CDMinute=70000 where F_EmpID='E01' and F_Date='2004-03-02'");
    Exec("update T_MTJ set F_CD_Num=3000000000 where F_EmpID='E01'");
    ASSERT_TRUE(MakeDailyRun(CalcPath::Reference).Run("2004-03-01", "2004-03-14", one).Ok);
    ASSERT_TRUE(MakeMonthlyRun(CalcPath::Reference).Run(2004, 3, one).Ok);
    EXPECT_EQ(KQ(conn), kq);
    EXPECT_EQ(MTJ(conn), mtj);
}

}  // namespace
