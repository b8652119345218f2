// An employee whose stored row the runs cannot read whole (another program wrote a text into a number
// column) is left out and named with the reason; everyone else is calculated exactly as without him.
#include <QFile>
#include <QRegularExpression>

#include "CalcFixture.h"
#include "ado/Connection.h"
#include "mkdb/MakeDatabase.h"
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

// A department roster of the month whose department id cannot be read, first in row-number order, among
// three departments: it may be the roster of a department that has none of its own (质检部, whose E07 is
// left out), never that of a department whose own roster the look-up finds (生产部's E03, 仓储部's E08
// and E09), nor anyone's whom a personal or rotation-code roster places first.
TEST_F(UnreadableEmployee, ARosterRowThatCannotBeReadLeavesOutOnlyTheEmployeesItMayBelongTo) {
    Exec("insert into T_Dept (F_ID, F_Name) values (3, '仓储部')");
    Exec("insert into T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) values ('E08', '吴十', '仓储部', 1)");
    Exec("insert into T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) values ('E09', '郑十一', '仓储部', 1)");
    Roster(8, "200403", "3", 3, "", 0, {{1, "白班"}, {2, "白班"}});
    Swipes("E08", "2004-03-01", {"08:00", "12:00", "13:00", "17:00"});
    const struct {
        const char* id;
        const char* fault;
    } cases[] = {{"70000", "70000不在-32768到32767之间"}, {"'x'", "“x”不是数字"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Exec(QStringLiteral("delete from T_Roster where ROSTER_NUM=0"));
        Exec(QStringLiteral("insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, DEPT_ID, F_D1) "
                            "values (0, '200403', '3', %1, '白班')")
                 .arg(QString::fromUtf8(c.id)));
        for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
            SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
            Exec("delete from T_KQ where F_Note=''");
            const CalcOutcome out = MakeDailyRun(path).Run("2004-03-01", "2004-03-02", CalcScope{});
            ASSERT_TRUE(out.Ok) << out.Error.toStdString();
            EXPECT_EQ(LeftOut(out), QStringLiteral("E07 周九 排班（编号0）的部门编号无法读取：%1")
                                        .arg(QString::fromUtf8(c.fault)));
            ado::Connection observer;
            observer.Open(folder->DbPath(), testsupport::TestDbKey());
            EXPECT_EQ(testsupport::QueryRows(observer,
                                             "select F_EmpID, count(*) from T_KQ where F_Note='' "
                                             "group by F_EmpID order by F_EmpID"),
                      (QStringList{"E01|2", "E02|1", "E03|2", "E04|2", "E06|1", "E08|2", "E09|2"}));
            EXPECT_EQ(testsupport::QueryRows(observer,
                                             "select F_KQType from T_KQ where F_EmpID='E08' "
                                             "and F_Date='2004-03-01'"),
                      QStringList{"上班"});
        }
    }
}

// After a daily run that left an employee out, the monthly run names him with the same reason instead of
// giving him a month of 其他; the rows an earlier run gave him stay as they were, and the others' are
// computed anew.
TEST_F(UnreadableEmployee, TheMonthlyRunAfterADailyRunThatLeftAnEmployeeOutNamesHimToo) {
    const CalcScope all{};
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        Exec("delete from T_KQ where F_Note=''");
        Exec("delete from T_MTJ");
        Exec(
            "update T_Trans set F_Time='08:00' where F_EmpID='E02' and F_Date='2004-03-01' and "
            "F_Time like '%8:00'");
        ASSERT_TRUE(MakeDailyRun(path).Run("2004-03-01", "2004-03-14", all).Ok);
        ASSERT_TRUE(MakeMonthlyRun(path).Run(2004, 3, all).Ok);
        const QString earlierDays = "select * from T_KQ where F_EmpID='E02' order by F_Date";
        const QString earlierMonth = "select * from T_MTJ where F_EmpID='E02'";
        const QStringList days = testsupport::QueryRows(conn, earlierDays);
        const QStringList month = testsupport::QueryRows(conn, earlierMonth);
        ASSERT_EQ(days.size(), 1);
        ASSERT_EQ(month.size(), 1);
        // Another program writes his first swipe without its leading zero, and E01's leave changes.
        Exec(
            "update T_Trans set F_Time='8:00' where F_EmpID='E02' and F_Date='2004-03-01' and "
            "F_Time='08:00'");
        Exec("update T_SJ set F_Hour=4 where F_EmpID='E01'");
        const QString why = "E02 李四 刷卡记录（2004-03-01 8:00）的时间无法读取：“8:00”不是时间";
        const CalcOutcome daily = MakeDailyRun(path).Run("2004-03-01", "2004-03-14", all);
        ASSERT_TRUE(daily.Ok) << daily.Error.toStdString();
        EXPECT_EQ(LeftOut(daily), why);
        const CalcOutcome monthly = MakeMonthlyRun(path).Run(2004, 3, all);
        ASSERT_TRUE(monthly.Ok) << monthly.Error.toStdString();
        EXPECT_EQ(LeftOut(monthly), why);
        EXPECT_EQ(monthly.Employees, 5);
        ado::Connection observer;
        observer.Open(folder->DbPath(), testsupport::TestDbKey());
        EXPECT_EQ(testsupport::QueryRows(observer, earlierDays), days);
        EXPECT_EQ(testsupport::QueryRows(observer, earlierMonth), month);
        EXPECT_EQ(testsupport::QueryRows(observer, "select F_QJ_Hours from T_MTJ where F_EmpID='E01'"),
                  QStringList{"16"});
        Exec("update T_SJ set F_Hour=8 where F_EmpID='E01'");
    }
}

// The monthly run finds swipes written otherwise through an index of them alone. A database made by an
// earlier version lacks it, or holds it as an earlier version defined it: the run makes it as the program
// defines it, and the schema check takes either for the program's own. An index of that name defined
// otherwise is left as it is, and every swipe is read instead. Either way he is named, for swipes at the
// edges of what the index tells apart (a March run reads April's swipes written otherwise too: its night
// shifts reach into April), and for those with a byte after their text or stored as a blob.
TEST_F(UnreadableEmployee, ASwipeWrittenOtherwiseIsFoundWhateverTheIndexOfSuchSwipes) {
    const struct {
        const char* what;
        const char* index;  // null: as made; empty: none
        bool ours;          // the index is the program's after the run
    } indexes[] = {
        {"as the program makes it", nullptr, true},
        {"missing, as in a database of an earlier version", "", true},
        {"as an earlier version defined it", mkdb::FormerIndexList().front().definitions.front(), true},
        {"defined otherwise", "CREATE INDEX IX_Trans_Odd ON T_Trans(F_Name, F_EmpID)", false},
    };
    const struct {
        const char *date, *time, *why;  // the date and time as SQL values
    } swipes[] = {
        {"'2004-03-02'", "'8:00'", "刷卡记录（2004-03-02 8:00）的时间无法读取：“8:00”不是时间"},
        {"'2004-03-02'", "'07:60'", "刷卡记录（2004-03-02 07:60）的时间无法读取：“07:60”不是时间"},
        {"'2004-04-31'", "'08:00'", "刷卡记录（2004-04-31 08:00）的日期无法读取：“2004-04-31”不是日期"},
        {"'2004-02-30'", "'08:00'", "刷卡记录（2004-02-30 08:00）的日期无法读取：“2004-02-30”不是日期"},
        {"'2004-03-02'", "'08:00'||char(0)",
         "刷卡记录（2004-03-02 08:00[U+0000]）的时间无法读取：“08:00[U+0000]”不是时间"},
        {"'2004-03-02'||char(0)", "'08:00'",
         "刷卡记录（2004-03-02[U+0000] 08:00）的日期无法读取：“2004-03-02[U+0000]”不是日期"},
        {"CAST('2004-03-02' AS BLOB)", "'08:00'",
         "刷卡记录（2004-03-02 08:00）的日期无法读取：“2004-03-02”是二进制数据，不是日期"},
    };
    const QString indexSql = "select sql from sqlite_master where name='IX_Trans_Odd'";
    const QStringList made = testsupport::QueryRows(conn, indexSql);
    ASSERT_EQ(made.size(), 1);
    conn.Close();
    const QString pristine = folder->Path("pristine.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), pristine));
    int n = 0;
    for (const auto& index : indexes) {
        SCOPED_TRACE(index.what);
        for (const auto& swipe : swipes) {
            SCOPED_TRACE(swipe.why);
            const QString file = folder->Path(QStringLiteral("case%1.mdb").arg(++n));
            ASSERT_TRUE(QFile::copy(pristine, file));
            ado::Connection db;
            db.Open(file, testsupport::TestDbKey());
            if (index.index) {
                db.Execute("DROP INDEX IX_Trans_Odd");
                if (*index.index) db.Execute(QString::fromLatin1(index.index));
            }
            // A backup so made is restored as the program's own; one defined otherwise is not.
            EXPECT_EQ(mkdb::CheckSchema(db).Ours(), index.ours);
            for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
                SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
                MonthlyRun monthly(db, CalcSettings{});
                monthly.Path = path;
                // Not before the swipe is there.
                CalcOutcome out = monthly.Run(2004, 3, CalcScope{});
                ASSERT_TRUE(out.Ok) << out.Error.toStdString();
                EXPECT_EQ(LeftOut(out), "");
                {
                    ado::Connection other;
                    other.Open(file, testsupport::TestDbKey());
                    other.ExecuteNative(
                        QStringLiteral("insert into T_Trans (F_ID, F_Date, F_Time, F_EmpID) values (999, %1, %2, "
                                       "'E02')")
                            .arg(QString::fromLatin1(swipe.date), QString::fromLatin1(swipe.time)));
                }
                out = monthly.Run(2004, 3, CalcScope{});
                ASSERT_TRUE(out.Ok) << out.Error.toStdString();
                EXPECT_EQ(LeftOut(out), "E02 李四 " + QString::fromUtf8(swipe.why));
                db.Execute("delete from T_Trans where F_ID=999");
            }
            ado::Connection observer;
            observer.Open(file, testsupport::TestDbKey());
            EXPECT_EQ(testsupport::QueryRows(observer, indexSql),
                      index.ours ? made : QStringList{QString::fromLatin1(index.index)});
        }
    }
}

// His field work of a day holding a cancel flag that does not fit 16 bits: neither "cancelled" nor "not
// cancelled" can be told, so he is left out with the day and the reason, and keeps no rows of this run.
TEST_F(UnreadableEmployee, AnEmployeeWhoseFieldWorkCannotBeReadIsLeftOut) {
    Exec("update T_WQ set F_CancelIn1=70000 where F_EmpID='E01' and F_Date='2004-03-11'");
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
        Exec("delete from T_KQ");
        const CalcOutcome out =
            MakeDailyRun(path).Run("2004-03-01", "2004-03-14", CalcScope{CalcScope::EMP, "E01"});
        ASSERT_TRUE(out.Ok) << out.Error.toStdString();
        EXPECT_EQ(LeftOut(out), "E01 张三 2004-03-11的外勤登记中有数据无法读取：溢出（F_CancelIn1）");
        EXPECT_EQ(testsupport::QueryRows(conn, "select count(*) from T_KQ where F_EmpID='E01'"),
                  QStringList{"0"});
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

// A register value, a roster day, a shift, a name or a daily record that no editor would store, written by
// another program. Each case spoils one employee (two where a shared roster names no shift): both ways of
// running leave him out, named with the reason, and every other row is the one a copy of the file without
// him (and with the same values) gets.
TEST_F(UnreadableEmployee, ValuesNoEditorStoresLeaveTheirEmployeeOutNamed) {
    enum Stage {
        Registers,  // spoiled before the daily run, which reads it
        DailyRows,  // spoiled between the daily run and the monthly run, which reads it
        Both,       // spoiled before the daily run; both runs read it
    };
    const struct {
        const char* what;
        Stage stage;
        const char* spoil;  // statements separated by ';'

        QStringList out;  // the employees left out
        const char* why;
    } cases[] = {
        {"leave of -8 hours on a day he worked 8",
         Registers,
         "insert into T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E01', '2004-03-01', "
         "'2004-03-01', -8)",
         {"E01"},
         "E01 张三 事假记录（编号2）的每天统计小时无法读取：-8不在0到24之间"},
        {"leave of 70000 hours",
         Registers,
         "insert into T_XJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E02', '2004-03-01', "
         "'2004-03-01', 70000)",
         {"E02"},
         "E02 李四 休假记录（编号2）的每天统计小时无法读取：70000不在0到24之间"},
        {"leave hours that are no number",
         Registers,
         "insert into T_BJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E03', '2004-03-02', "
         "'2004-03-02', 'x')",
         {"E03"},
         "E03 王五 病假记录（编号2）的每天统计小时无法读取：“x”不是数字"},
        {"a trip whose start is not a date",
         Registers,
         "insert into T_CC (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E04', 'abc', "
         "'2004-03-01', 8)",
         {"E04"},
         "E04 赵六 出差记录（编号2）的起始日期无法读取：“abc”不是日期"},
        {"a leave whose end is not a date",
         Registers,
         "insert into T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E06', '2004-03-01', "
         "'2004-02-30', 8)",
         {"E06"},
         "E06 孙八 事假记录（编号2）的结束日期无法读取：“2004-02-30”不是日期"},
        {"a leave whose end lies before the period, whatever its start",
         Registers,
         "insert into T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E07', 'abc', "
         "'2003-12-31', 8)",
         {},
         ""},
        {"overtime of 70000 hours",
         Registers,
         "insert into T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
         "values (3, 'E02', '2004-03-01', '', '', '', 70000, 0)",
         {"E02"},
         "E02 李四 加班记录（编号3）的加班小时数无法读取：70000不在0到32767之间"},
        {"overtime of -5 hours",
         Registers,
         "insert into T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
         "values (3, 'E06', '2004-03-03', '', '', '', -5, 0)",
         {"E06"},
         "E06 孙八 加班记录（编号3）的加班小时数无法读取：-5不在0到32767之间"},
        {"overtime hours that are no number",
         Registers,
         "insert into T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
         "values (3, 'E07', '2004-03-01', '', '', '', 'x', 0)",
         {"E07"},
         "E07 周九 加班记录（编号3）的加班小时数无法读取：“x”不是数字"},
        {"an overtime whose re-check flag is no number",
         Registers,
         "insert into T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
         "values (3, 'E03', '2004-03-02', '2004-03-02', '18:00', '20:00', 2, 'x')",
         {"E03"},
         "E03 王五 加班记录（编号3）的是否复核刷卡无法读取：“x”不是数字"},
        {"a re-checked overtime whose end is no time",
         Registers,
         "update T_JB set F_TimeTo='8点' where F_ID=2",
         {"E01"},
         "E01 张三 加班记录（编号2）的复核时间无法读取：“8点”不是时间"},
        {"field work whose date is not a date",
         Registers,
         "insert into T_WQ (F_ID, F_EmpID, F_Date) values (2, 'E02', '2004-3-1')",
         {"E02"},
         "E02 李四 外勤记录（编号2）的日期无法读取：“2004-3-1”不是日期"},
        {"the company's roster naming a shift that is not stored",
         Registers,
         "update T_Roster set F_D1='ZZ' where ROSTER_NUM=5",
         {"E04", "E07"},
         "E04 赵六 排班中2004-03-01的班次“ZZ”不存在\nE07 周九 排班中2004-03-01的班次“ZZ”不存在"},
        {"a field-work flag that is no number",
         Registers,
         "update T_WQ set F_CancelIn1='x' where F_ID=1",
         {"E01"},
         "E01 张三 2004-03-11的外勤登记中有数据无法读取：类型不匹配（F_CancelIn1）"},
        {"a field-work flag that only starts with a number",
         Registers,
         "update T_WQ set F_CancelOut1='7x' where F_ID=1",
         {"E01"},
         "E01 张三 2004-03-11的外勤登记中有数据无法读取：类型不匹配（F_CancelOut1）"},
        {"field work on a day without roster whose flag is no number",
         Registers,
         "insert into T_WQ (F_ID, F_EmpID, F_Date, F_CancelIn2) values (2, 'E01', '2004-03-13', 'x')",
         {"E01"},
         "E01 张三 2004-03-13的外勤登记中有数据无法读取：类型不匹配（F_CancelIn2）"},
        {"a shift that cannot be read, named by one employee's days",
         Registers,
         "update T_Shift set F_In1_H='x' where F_Name='夜班'",
         {"E06"},
         "E06 孙八 排班中2004-03-01的班次“夜班”的资料中有数据无法读取：类型不匹配（F_In1_H）"},
        {"a shift that cannot be read, named by nobody's days",
         Registers,
         "insert into T_Shift (F_Name, F_In1_H) values ('BAD', 'x')",
         {},
         ""},
        {"two departments differing only in Latin case, one with a roster",
         Both,
         "insert into T_Dept (F_ID, F_Name) values (3, 'IT');"
         "insert into T_Dept (F_ID, F_Name) values (4, 'it');"
         "update T_Emp set F_Dept='it' where F_EmpID='E04';"
         "insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, DEPT_ID, F_D1, F_D2) "
         "values (8, '200403', '3', 4, '白班', '白班')",
         {"E04"},
         "E04 赵六 部门“IT”、“it”只差首尾空格或英文字母大小写，无法分辨是哪一个"},
        {"two rotation codes differing only in Latin case",
         Both,
         "insert into T_RostCode (F_ID, F_Name) values (3, 'a组')",
         {"E02"},
         "E02 李四 轮值组合“A组”、“a组”只差首尾空格或英文字母大小写，无法分辨是哪一个"},
        {"a daily record of a day of the run written without leading zeros",
         Both,
         "insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ, F_Shift) "
         "values ('E01', '张三', '生产部', '上班', '2004-3-2', 8, '白班')",
         {"E01"},
         "E01 张三 考勤记录（2004-3-2）的日期无法读取：“2004-3-2”不是日期"},
        {"a daily record of a day of the run written with a time",
         Both,
         "insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ, F_Shift) "
         "values ('E02', '李四', '生产部', '上班', '2004-03-01 00:00:00', 8, '白班')",
         {"E02"},
         "E02 李四 考勤记录（2004-03-01 00:00:00）的日期无法读取：“2004-03-01 00:00:00”不是日期"},
        {"a copy of a computed day written with a time",
         DailyRows,
         "insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_CDNum, F_CDMinute, F_SBSJ, F_Shift) "
         "select F_EmpID, F_Name, F_Dept, F_KQType, '2004-03-02 00:00:00', F_CDNum, F_CDMinute, F_SBSJ, "
         "F_Shift from T_KQ where F_EmpID='E01' and F_Date='2004-03-02'",
         {"E01"},
         "E01 张三 考勤记录（2004-03-02 00:00:00）的日期无法读取：“2004-03-02 00:00:00”不是日期"},
        {"a copy of a computed day with a blank after its date",
         DailyRows,
         "insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ, F_Shift) "
         "select F_EmpID, F_Name, F_Dept, F_KQType, '2004-03-01 ', F_SBSJ, F_Shift from T_KQ "
         "where F_EmpID='E02' and F_Date='2004-03-01'",
         {"E02"},
         "E02 李四 考勤记录（2004-03-01 ）的日期无法读取：“2004-03-01 ”不是日期"},
        {"a day that is none of the month",
         DailyRows,
         "insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ) "
         "values ('E07', '周九', '质检部', '上班', '2004-03-32', 8)",
         {"E07"},
         "E07 周九 考勤记录（2004-03-32）的日期无法读取：“2004-03-32”不是日期"},
        {"a daily record written without leading zeros, of a month after the runs",
         Both,
         "insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ) "
         "values ('E01', '张三', '生产部', '上班', '2004-4-2', 8)",
         {},
         ""},
        {"a rotation-code roster whose code is no number",
         Registers,
         "update T_Roster set ROST_CODE='x' where ROSTER_NUM=3",
         {"E02", "E07"},
         "E02 李四 排班（编号3）的轮值组合编号无法读取：“x”不是数字\n"
         "E07 周九 排班（编号3）的轮值组合编号无法读取：“x”不是数字"},
        {"a department roster whose department id is beyond 16 bits",
         Registers,
         "update T_Roster set DEPT_ID=70000 where ROSTER_NUM=4",
         {"E03", "E07"},
         "E03 王五 排班（编号4）的部门编号无法读取：70000不在-32768到32767之间\n"
         "E07 周九 排班（编号4）的部门编号无法读取：70000不在-32768到32767之间"},
        {"a roster day naming a stored shift with a blank after it",
         Registers,
         "update T_Roster set F_D1='夜班 ' where ROSTER_NUM=7",
         {"E06"},
         "E06 孙八 排班中2004-03-01的班次“夜班 ”不存在"},
        // Swipes and rosters written otherwise: dropped, the day would become absence, or another roster
        // would place him.
        {"a swipe dated without a leading zero",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-3-1', '12:00', 'E02')",
         {"E02"},
         "E02 李四 刷卡记录（2004-3-1 12:00）的日期无法读取：“2004-3-1”不是日期"},
        {"a swipe of 30 February",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-02-30', '08:00', 'E02')",
         {"E02"},
         "E02 李四 刷卡记录（2004-02-30 08:00）的日期无法读取：“2004-02-30”不是日期"},
        {"a swipe dated with a blank after it",
         Registers,
         "update T_Trans set F_Date='2004-03-03 ' where F_EmpID='E06' and F_Date='2004-03-03'",
         {"E06"},
         "E06 孙八 刷卡记录（2004-03-03  22:10）的日期无法读取：“2004-03-03 ”不是日期"},
        {"a swipe whose date is no date",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('x', '08:00', 'E07')",
         {"E07"},
         "E07 周九 刷卡记录（x 08:00）的日期无法读取：“x”不是日期"},
        {"a swipe timed without a leading zero",
         Registers,
         "update T_Trans set F_Time='7:55' where F_EmpID='E01' and F_Date='2004-03-01' and F_Time='07:55'",
         {"E01"},
         "E01 张三 刷卡记录（2004-03-01 7:55）的时间无法读取：“7:55”不是时间"},
        {"a swipe timed with seconds",
         Registers,
         "update T_Trans set F_Time='06:05:00' where F_EmpID='E06' and F_Date='2004-03-02'",
         {"E06"},
         "E06 孙八 刷卡记录（2004-03-02 06:05:00）的时间无法读取：“06:05:00”不是时间"},
        {"a swipe dated day 00 of the month",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-03-00', '08:00', 'E07')",
         {"E07"},
         "E07 周九 刷卡记录（2004-03-00 08:00）的日期无法读取：“2004-03-00”不是日期"},
        {"a swipe dated day 32, after the days of both runs",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-03-32', '08:00', 'E06')",
         {"E06"},
         "E06 孙八 刷卡记录（2004-03-32 08:00）的日期无法读取：“2004-03-32”不是日期"},
        {"a swipe without a date",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values (NULL, '08:00', 'E03')",
         {"E03"},
         "E03 王五 刷卡记录（ 08:00）的日期无法读取：没有值"},
        {"a swipe without a time",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-03-09', NULL, 'E04')",
         {"E04"},
         "E04 赵六 刷卡记录（2004-03-09 ）的时间无法读取：没有值"},
        {"a swipe timed 24:00",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-03-09', '24:00', 'E07')",
         {"E07"},
         "E07 周九 刷卡记录（2004-03-09 24:00）的时间无法读取：“24:00”不是时间"},
        {"a leave starting in year 0",
         Registers,
         "insert into T_BJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E07', '0000-03-01', "
         "'2004-03-02', 8)",
         {"E07"},
         "E07 周九 病假记录（编号2）的起始日期无法读取：“0000-03-01”不是日期"},
        {"leave hours written as a text",
         Registers,
         "insert into T_XJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (2, 'E03', '2004-03-02', "
         "'2004-03-02', ' 8')",
         {},
         ""},
        {"a swipe written without leading zeros, of a month after the runs",
         Registers,
         "insert into T_Trans (F_Date, F_Time, F_EmpID) values ('2004-4-9', '7:55', 'E02')",
         {},
         ""},
        {"his personal roster's month with a blank after it",
         Registers,
         "update T_Roster set FSCL_MONTH='200403 ' where ROSTER_NUM=1",
         {"E01"},
         "E01 张三 排班（编号1）的年月无法读取：“200403 ”不是年月"},
        {"a personal roster's month written with a dash",
         Registers,
         "insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, EMP_ID, F_D2) "
         "values (8, '2004-03', '4', 'E04', '白班')",
         {"E04"},
         "E04 赵六 排班（编号8）的年月无法读取：“2004-03”不是年月"},
        {"a personal roster's kind with a blank after it",
         Registers,
         "insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, EMP_ID, F_D2) "
         "values (8, '200403', '4 ', 'E03', '白班')",
         {"E03"},
         "E03 王五 排班（编号8）的排班方式无法读取：“4 ”不是排班方式"},
        {"a personal roster's kind with a blank after it, after his own roster",
         Registers,
         "insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, EMP_ID, F_D2) "
         "values (8, '200403', '4 ', 'E01', '夜班')",
         {},
         ""},
        {"his personal roster's employee number with a blank after it",
         Registers,
         "update T_Roster set EMP_ID='E01 ' where ROSTER_NUM=1",
         {"E01"},
         "E01 张三 排班（编号1）的员工编号无法读取：“E01 ”不是员工编号"},
        {"a personal roster's employee number with a blank before it",
         Registers,
         "insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, EMP_ID, F_D2) "
         "values (8, '200403', '4', ' E04', '白班')",
         {"E04"},
         "E04 赵六 排班（编号8）的员工编号无法读取：“ E04”不是员工编号"},
        {"a personal roster written otherwise, of another month",
         Registers,
         "insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, EMP_ID, F_D2) "
         "values (8, '2004-4', '4', 'E02', '白班')",
         {},
         ""},
        {"a day of 70000 late arrivals",
         DailyRows,
         "update T_KQ set F_CDNum=70000 where F_EmpID='E01' and F_Date='2004-03-02'",
         {"E01"},
         "E01 张三 考勤记录（2004-03-02）的迟到次数无法读取：70000不在0到32767之间"},
        {"a day whose overtime is a text",
         DailyRows,
         "update T_KQ set F_JBHours='x' where F_EmpID='E06' and F_Date='2004-03-01'",
         {"E06"},
         "E06 孙八 考勤记录（2004-03-01）的加班小时无法读取：“x”不是数字"},
        {"a day of negative early-leave minutes",
         DailyRows,
         "update T_KQ set F_ZTMinute=-10 where F_EmpID='E02' and F_Date='2004-03-01'",
         {"E02"},
         "E02 李四 考勤记录（2004-03-01）的早退分钟无法读取：-10不在0到32767之间"},
        // The daily-record editor stores a day without a type, and so did the daily run on a shift not found.
        {"a day without a type",
         DailyRows,
         "update T_KQ set F_KQType='' where F_EmpID='E03' and F_Date='2004-03-02'",
         {},
         ""},
    };
    const CalcScope all{};
    const QString pristine = folder->Path("pristine.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), pristine));
    int n = 0;
    // A copy of the company's file, changed by `sql`, calculated: the left-out text of the run that reads
    // the spoiled values and the rows it leaves.
    auto calculate = [&](const QStringList& sql, Stage stage, CalcPath path, const QString& spoil,
                         QString& leftOut, QStringList& kq, QStringList& mtj) {
        const QString file = folder->Path(QStringLiteral("case%1.mdb").arg(++n));
        ASSERT_TRUE(QFile::copy(pristine, file));
        ado::Connection c;
        c.Open(file, testsupport::TestDbKey());
        for (const QString& s : sql) c.Execute(s);
        auto spoilIt = [&] {
            for (const QString& s : spoil.split(';', Qt::SkipEmptyParts)) c.Execute(s);
        };
        if (stage != DailyRows) spoilIt();
        DailyRun daily(c, CalcSettings{});
        daily.Path = path;
        const CalcOutcome d = daily.Run("2004-02-29", "2004-03-14", all);
        ASSERT_TRUE(d.Ok) << d.Error.toStdString();
        if (stage == DailyRows) spoilIt();
        MonthlyRun monthly(c, CalcSettings{});
        monthly.Path = path;
        const CalcOutcome m = monthly.Run(2004, 3, all);
        ASSERT_TRUE(m.Ok) << m.Error.toStdString();
        leftOut = stage == DailyRows ? LeftOut(m) : LeftOut(d);
        // The daily run reads nothing spoiled after it; the monthly run names whom the daily run left out
        // (he has no days to sum).
        EXPECT_EQ(stage == DailyRows ? LeftOut(d) : LeftOut(m), stage == DailyRows ? QString() : leftOut);
        // What is stored, as another workstation reads it.
        ado::Connection observer;
        observer.Open(file, testsupport::TestDbKey());
        kq = KQ(observer);
        mtj = MTJ(observer);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList without;
        for (const QString& e : c.out)
            without << QStringLiteral("delete from T_Emp where F_EmpID='%1'").arg(e);
        // The spoiled values are in both files: nothing reads them where their employees are gone, and a
        // value taken as usual is taken in both.
        const QString usual = QString::fromUtf8(c.spoil);
        QString none;
        QStringList kqWithout, mtjWithout;
        calculate(without, c.stage, CalcPath::Fast, usual, none, kqWithout, mtjWithout);
        EXPECT_EQ(none, "");
        // Not vacuous: the others have days and months.
        ASSERT_GE(kqWithout.size(), 8);
        ASSERT_GE(mtjWithout.size(), 4);
        for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
            SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
            QString leftOut;
            QStringList kq, mtj;
            calculate({}, c.stage, path, QString::fromUtf8(c.spoil), leftOut, kq, mtj);
            EXPECT_EQ(leftOut, QString::fromUtf8(c.why));
            // A month case compares the months alone (his days stay as they were); every other case both.
            if (c.stage != DailyRows) {
                EXPECT_EQ(kq, kqWithout);
            }
            EXPECT_EQ(mtj, mtjWithout);
        }
    }
}

}  // namespace
