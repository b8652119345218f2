// Values another program stored with a byte after their text (a NUL, where SQL's text functions stop
// reading), as a blob spelling a value, or as NULL, in every kind of row the runs read a date, a time, a
// month or a key from; and shift times no editor stores. The daily run and the monthly run name the same
// employees with the same reason on both ways of running, and compute everyone else as they would without
// those employees.
#include <QFile>
#include <QSet>

#include "CalcFixture.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "calc/engine/RegisterValues.h"
#include "records/StoredValues.h"
#include "support/PreparedTexts.h"
#include "support/TestFolder.h"

namespace {

class BytesAsStored : public calctest::CalcTest {
protected:
    // "number name reason" of each employee left out, a NUL in a number written "\0".
    static QString LeftOut(const CalcOutcome& out) {
        QStringList names;
        for (const LeftOutEmployee& e : out.LeftOut)
            names << QString(e.EmpID).replace(QChar(0), QStringLiteral("\\0")) + " " + e.Name + " " + e.Reason;
        return names.join('\n');
    }
};

// The runs of one file: the daily run over 2004-02-29..2004-03-14, then the monthly run of March, after
// another program (a connection of its own) wrote `sql`.
struct Runs {
    QString daily, monthly;  // who was left out, and why
    QStringList kq, mtj;     // what is stored afterwards, read on another connection
};

TEST_F(BytesAsStored, BothRunsNameTheSameEmployeesForTheSameValuesAndComputeTheOthers) {
    const struct {
        const char* what;
        QStringList sql;
        QStringList out;  // the employees left out, as SQL values
        const char* why;
    } cases[] = {
        {"a swipe timed 08:00 and a NUL",
         {"update T_Trans set F_Time='08:00'||char(0) where F_EmpID='E02' and F_Time='08:00'"},
         {"'E02'"},
         "E02 李四 刷卡记录（2004-03-01 08:00[U+0000]）的时间无法读取：“08:00[U+0000]”不是时间"},
        {"a swipe dated with a NUL after the date",
         {"update T_Trans set F_Date='2004-03-03'||char(0) where F_EmpID='E06' and F_Date='2004-03-03'"},
         {"'E06'"},
         "E06 孙八 刷卡记录（2004-03-03[U+0000] 22:10）的日期无法读取：“2004-03-03[U+0000]”不是日期"},
        {"a swipe whose date is a blob spelling a day of the runs",
         {"update T_Trans set F_Date=CAST(F_Date AS BLOB) where F_EmpID='E01' and F_Time='08:07'"},
         {"'E01'"},
         "E01 张三 刷卡记录（2004-03-02 08:07）的日期无法读取：“2004-03-02”是二进制数据，不是日期"},
        {"a swipe whose date is a blob spelling a day of another month",
         {"insert into T_Trans (F_Date, F_Time, F_EmpID) values (CAST('2004-05-03' AS BLOB), '08:00', "
          "'E02')"},
         {},
         ""},
        {"a leave whose end has a NUL after it",
         {"update T_SJ set F_DateTo='2004-03-09'||char(0) where F_ID=1"},
         {"'E01'"},
         "E01 张三 事假记录（编号1）的结束日期无法读取：“2004-03-09[U+0000]”不是日期"},
        {"a leave whose start is a blob",
         {"update T_XJ set F_DateFr=CAST(F_DateFr AS BLOB) where F_ID=1"},
         {"'E01'"},
         "E01 张三 休假记录（编号1）的起始日期无法读取：“2004-03-08”是二进制数据，不是日期"},
        {"a re-check time with a NUL after it",
         {"update T_JB set F_TimeTo='20:00'||char(0) where F_ID=2"},
         {"'E01'"},
         "E01 张三 加班记录（编号2）的复核时间无法读取：“20:00[U+0000]”不是时间"},
        {"a daily row dated with a NUL after the date",
         {"insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ) values ('E02', '李四', "
          "'生产部', '上班', '2004-03-01'||char(0), 8)"},
         {"'E02'"},
         "E02 李四 考勤记录（2004-03-01[U+0000]）的日期无法读取：“2004-03-01[U+0000]”不是日期"},
        {"a daily row whose date is a blob",
         {"insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ) values ('E07', '周九', "
          "'质检部', '上班', CAST('2004-03-04' AS BLOB), 8)"},
         {"'E07'"},
         "E07 周九 考勤记录（2004-03-04）的日期无法读取：“2004-03-04”是二进制数据，不是日期"},
        {"a daily row without a date",
         {"insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ) values ('E03', '王五', "
          "'生产部', '上班', NULL, 8)"},
         {"'E03'"},
         "E03 王五 考勤记录（）的日期无法读取：没有值"},
        {"an employee number holding a NUL, of someone who takes part",
         {"insert into T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) values ('E08'||char(0), '吴十', '生产部', 1)"},
         {"'E08'||char(0)"},
         "E08\\0 吴十 员工资料中有数据无法读取：员工编号“E08[U+0000]”含有控制字符（F_EmpID）"},
        {"an employee number holding a NUL, of someone who takes no part",
         {"insert into T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) values ('E0'||char(0)||'9', '郑十一', "
          "'生产部', 0)"},
         {},
         ""},
        {"a personal roster's month with a NUL after it",
         {"update T_Roster set FSCL_MONTH='200403'||char(0) where ROSTER_NUM=1"},
         {"'E01'"},
         "E01 张三 排班（编号1）的年月无法读取：“200403[U+0000]”不是年月"},
        {"a personal roster's month stored as a blob",
         {"update T_Roster set FSCL_MONTH=CAST(FSCL_MONTH AS BLOB) where ROSTER_NUM=7"},
         {"'E06'"},
         "E06 孙八 排班（编号7）的年月无法读取：“200403”是二进制数据，不是年月"},
        {"a roster day naming a shift with a NUL after its name",
         {"update T_Roster set F_D1='夜班'||char(0) where ROSTER_NUM=7"},
         {"'E06'"},
         "E06 孙八 排班中2004-03-01的班次“夜班[U+0000]”不存在"},
        {"a shift whose first on-duty minute is 75",
         {"update T_Shift set F_In1_M=75 where F_Name='夜班'"},
         {"'E06'"},
         "E06 孙八 排班中2004-03-01的班次“夜班”的资料中有数据无法读取：75不在0到59之间（F_In1_M）"},
        {"a shift whose first off-duty hour is 48",
         {"update T_Shift set F_Out1_H=48 where F_Name='夜班'"},
         {"'E06'"},
         "E06 孙八 排班中2004-03-01的班次“夜班”的资料中有数据无法读取：48不在0到47之间（F_Out1_H）"},
        {"a shift whose first on-duty hour is NULL",
         {"update T_Shift set F_In1_H=NULL where F_Name='夜班'"},
         {"'E06'"},
         "E06 孙八 排班中2004-03-01的班次“夜班”的资料中有数据无法读取：没有值（F_In1_H）"},
        {"a shift whose last overtime minute is a blank text",
         {"update T_Shift set F_ZLOut_M=' ' where F_Name='夜班'"},
         {"'E06'"},
         "E06 孙八 排班中2004-03-01的班次“夜班”的资料中有数据无法读取：没有值（F_ZLOut_M）"},
        {"a leave whose end lies before its start",
         {"update T_SJ set F_DateTo='2004-03-05' where F_ID=1"},
         {"'E01'"},
         "E01 张三 事假记录（编号1）的结束日期“2004-03-05”早于起始日期“2004-03-09”"},
        {"a leave whose end lies before its start, its start after the period",
         {"update T_SJ set F_DateFr='2004-03-20', F_DateTo='2004-03-12' where F_ID=1"},
         {"'E01'"},
         "E01 张三 事假记录（编号1）的结束日期“2004-03-12”早于起始日期“2004-03-20”"},
        {"a leave whose end lies before its start, both days after the period",
         {"insert into T_SJ (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) values (9, 'E02', '2004-05-09', "
          "'2004-05-01', 8)"},
         {},
         ""},
        {"a leave of one day that ends before it starts",
         {"update T_BJ set F_TimeFr='17:00', F_TimeTo='08:00' where F_ID=1"},
         {"'E01'"},
         "E01 张三 病假记录（编号1）的结束时间“08:00”早于起始时间“17:00”"},
        {"a leave starting at 25:00",
         {"update T_XJ set F_TimeFr='25:00' where F_ID=1"},
         {"'E01'"},
         "E01 张三 休假记录（编号1）的起始时间无法读取：“25:00”不是时间"},
        {"a leave ending at a time with a NUL after it",
         {"update T_CC set F_TimeTo='17:00'||char(0) where F_ID=1"},
         {"'E01'"},
         "E01 张三 出差记录（编号1）的结束时间无法读取：“17:00[U+0000]”不是时间"},
        {"a leave with times as its editor stores them, and none",
         {"update T_SJ set F_TimeFr='08:00', F_TimeTo='17:30' where F_ID=1",
          "update T_CC set F_TimeFr=NULL, F_TimeTo='' where F_ID=1"},
         {},
         ""},
    };
    conn.Close();
    const QString pristine = folder->Path("pristine.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), pristine));
    int n = 0;
    // A copy of the company's file, `sql` written by another program, then both runs on `path`.
    auto run = [&](const QStringList& sql, CalcPath path, Runs& got) {
        const QString file = folder->Path(QStringLiteral("case%1.mdb").arg(++n));
        ASSERT_TRUE(QFile::copy(pristine, file));
        ado::Connection c;
        c.Open(file, testsupport::TestDbKey());
        {
            ado::Connection other;
            other.Open(file, testsupport::TestDbKey());
            for (const QString& s : sql) other.ExecuteNative(s);
        }
        DailyRun daily(c, CalcSettings{});
        daily.Path = path;
        const CalcOutcome d = daily.Run("2004-02-29", "2004-03-14", CalcScope{});
        ASSERT_TRUE(d.Ok) << d.Error.toStdString();
        MonthlyRun monthly(c, CalcSettings{});
        monthly.Path = path;
        const CalcOutcome m = monthly.Run(2004, 3, CalcScope{});
        ASSERT_TRUE(m.Ok) << m.Error.toStdString();
        got.daily = LeftOut(d);
        got.monthly = LeftOut(m);
        ado::Connection observer;
        observer.Open(file, testsupport::TestDbKey());
        got.kq = KQTable(false, &observer);
        got.mtj = MTJTable(false, &observer);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file without the employees named, and with the same values: what everyone else gets.
        QStringList without = c.sql;
        for (const QString& e : c.out) without << "delete from T_Emp where F_EmpID=" + e;
        Runs base;
        run(without, CalcPath::Fast, base);
        EXPECT_EQ(base.daily, "");
        EXPECT_EQ(base.monthly, "");
        // Not vacuous: the others have days and months.
        ASSERT_GE(base.kq.size(), 8);
        ASSERT_GE(base.mtj.size(), 4);
        for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
            SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
            Runs got;
            run(c.sql, path, got);
            EXPECT_EQ(got.daily, QString::fromUtf8(c.why));
            EXPECT_EQ(got.monthly, QString::fromUtf8(c.why));
            EXPECT_EQ(got.kq, base.kq);
            EXPECT_EQ(got.mtj, base.mtj);
        }
    }
}

// A daily row another program stored in March, after the daily run's days, with a type neither the run nor
// the editor writes: a NUL after it, or a blob. The monthly run leaves the employee out, naming the type as
// the stored-values reader shows it (the NUL written out), on both ways of running.
TEST_F(BytesAsStored, TheMonthlyRunNamesATypeNoRunWritesAsTheReaderShowsIt) {
    const struct {
        const char* type;  // as another program wrote it
        const char* why;
    } cases[] = {
        {"'上班'||char(0)",
         "E02 李四 考勤记录（2004-03-20）的考勤类型无法读取：“上班[U+0000]”不是考勤类型（F_KQType）"},
        {"CAST('上班' AS BLOB)",
         "E02 李四 考勤记录（2004-03-20）的考勤类型无法读取：“上班”是二进制数据，不是考勤类型（F_KQType）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        {
            ado::Connection other;
            other.Open(folder->DbPath(), testsupport::TestDbKey());
            other.ExecuteNative(
                QStringLiteral("insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, "
                               "F_SBSJ) values ('E02', '李四', '生产部', %1, '2004-03-20', 8)")
                    .arg(QString::fromUtf8(c.type)));
        }
        for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
            SCOPED_TRACE(path == CalcPath::Fast ? "fast" : "reference");
            MonthlyRun monthly(conn, CalcSettings{});
            monthly.Path = path;
            const CalcOutcome m = monthly.Run(2004, 3, CalcScope{});
            ASSERT_TRUE(m.Ok) << m.Error.toStdString();
            EXPECT_EQ(LeftOut(m), QString::fromUtf8(c.why));
        }
        Exec("delete from T_KQ where F_Date='2004-03-20'");
    }
}

// The index of odd swipes, read as the monthly run's look-over reads it (by the index alone, with its
// condition), holds every swipe whose date or time the readers of the runs find a fault in, and besides
// those only the 29ths of February, which an index condition cannot tell from each other.
TEST_F(BytesAsStored, TheOddSwipeIndexHoldsEverySwipeTheRunsReadersFindAFaultIn) {
    const QStringList dates{"'2004-03-01'", "'2004-02-29'", "'2003-02-29'", "'2004-04-31'", "'2004-12-31'",
                            "'0000-03-01'", "'2004-3-1'", "'2004-03-01 '", "'2004-03-01'||char(0)",
                            "CAST('2004-03-01' AS BLOB)", "NULL", "20040301"};
    const QStringList times{"'08:00'", "'23:59'", "'24:00'", "'8:00'", "'08:00'||char(0)",
                            "CAST('08:00' AS BLOB)", "NULL", "800"};
    Exec("delete from T_Trans");
    int id = 0;
    for (const QString& d : dates)
        for (const QString& t : times)
            conn.ExecuteNative(QStringLiteral("insert into T_Trans (F_ID, F_EmpID, F_Date, F_Time) values (%1, "
                                              "'E01', %2, %3)")
                                   .arg(++id)
                                   .arg(d, t));
    ado::Command odd(conn, QStringLiteral("SELECT F_ID FROM T_Trans INDEXED BY IX_Trans_Odd WHERE ") +
                               regvalues::OddSwipeSql());
    QSet<qlonglong> inIndex;
    for (const auto& row : odd.Rows()) inIndex.insert(row[0].toLongLong());
    ado::Recordset all;
    all.Open("SELECT F_ID, F_Date, F_Time FROM T_Trans", conn);
    ASSERT_EQ(all.Rows().size(), static_cast<size_t>(dates.size() * times.size()));
    for (const auto& row : all.Rows()) {
        const storedvalues::Date date = storedvalues::ReadDate(row[1]);
        const bool faulty = !date.fault.isEmpty() || !storedvalues::ReadSwipeTime(row[2]).fault.isEmpty();
        const bool leapDay = date.day && row[1].toString().endsWith("-02-29");
        EXPECT_EQ(inIndex.contains(row[0].toLongLong()), faulty || leapDay)
            << storedvalues::Shown(row[1]).toStdString() << " " << storedvalues::Shown(row[2]).toStdString();
    }
}

// Every statement the runs read with, on both ways of running: none holds a value as text (an employee's
// number, a date of the period, a shift's name, a type); every such value is bound.
TEST_F(BytesAsStored, TheRunsReadWithEveryValueBound) {
    QStringList statements;
    conn.SetStatementObserver([&](const QString& sql) { statements << sql; });
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        ASSERT_TRUE(MakeDailyRun(path).Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
        ASSERT_TRUE(MakeMonthlyRun(path).Run(2004, 3, CalcScope{}).Ok);
    }
    conn.SetStatementObserver(nullptr);
    ASSERT_GT(statements.size(), 100);
    QStringList literal;
    for (const QString& s : statements) {
        if (!s.trimmed().startsWith("select", Qt::CaseInsensitive)) continue;
        for (const char* value : {"'E0", "'2004", "#2004", "'2003", "'白班", "'夜班", "'上班", "'公休", "'生产部"})
            if (s.contains(QString::fromUtf8(value))) literal << s;
    }
    literal.removeDuplicates();
    EXPECT_TRUE(literal.isEmpty()) << literal.join("\n").toStdString();
}

}  // namespace

namespace {

// The monthly run's look-over of the swipes reads those of another shape through the index that holds them
// alone: its statement keeps the index's condition as written, so SQLite prepares it on that index.
TEST_F(BytesAsStored, TheMonthlyLookOverReadsTheOddSwipesByTheirIndex) {
    QStringList statements;
    conn.SetStatementObserver([&](const QString& sql) { statements << sql; });
    QStringList prepared;
    {
        testsupport::PreparedTexts watch(conn);
        ASSERT_TRUE(MakeMonthlyRun(CalcPath::Fast).Run(2004, 3, CalcScope{}).Ok);
        prepared = watch.Texts();
    }
    conn.SetStatementObserver(nullptr);
    QString lookOver;
    for (const QString& s : statements)
        if (s.contains("INDEXED BY IX_Trans_Odd")) lookOver = s;
    ASSERT_FALSE(lookOver.isEmpty());
    // It ran: a statement SQLite cannot prepare on the index is refused, and every employee's swipes read.
    bool ran = false;
    for (const QString& p : prepared) ran = ran || p.contains("INDEXED BY IX_Trans_Odd");
    EXPECT_TRUE(ran);
    ado::Recordset plan;
    plan.Open("EXPLAIN QUERY PLAN " + lookOver, conn);
    QStringList details;
    for (const auto& row : plan.Rows()) details << row.back().toString();
    EXPECT_TRUE(details.join("; ").contains("INDEX IX_Trans_Odd")) << details.join("; ").toStdString();
}

}  // namespace
