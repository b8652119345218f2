/*
 * Tests clsKQ, the daily attendance record, against a test database. AddDay writes a row through
 * the class's Add, and Seed inserts a raw row with an optional extra column. The tests cover the
 * daily lookup and rewrite by employee and date, the update of the counted flag only, reading
 * numbers stored as text, and refusing texts too long for their columns. They also cover the
 * listing and recordset searches and the three monthly sums: days per type, overtime with rest
 * days, and late, early and hours.
 */
#include "RecordsTest.h"
#include "records/clsKQ.h"

namespace {

using recordstest::Cells;

class KQ : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        kq.HConnect(&conn);
    }
    // One daily record written as the daily calculation writes it.
    eDB_RESULT AddDay(const QString& emp, const QString& date, const QString& type, float jb = 0) {
        clsKQ k;
        k.HConnect(&conn);
        k.FEmpID(emp);
        k.FName(QStringLiteral("张三"));
        k.FDept(QStringLiteral("生产部"));
        k.FKQType(type);
        k.FDate(date);
        k.FJBHours(jb);
        QString err;
        return k.Add(err, 0);
    }
    // extra is "column=value". For "F_SBSJ=7.5", ",F_SBSJ" joins the column list and ",7.5" joins
    // the values unquoted, so the value must already be an SQL literal.
    void Seed(const QString& emp, const QString& date, const QString& type, const QString& extra = {}) {
        Exec(
            QStringLiteral("INSERT INTO T_KQ (F_EmpID,F_Date,F_KQType%1) VALUES ('%2','%3','%4'%5)")
                .arg(
                    extra.isEmpty() ? QString() : QStringLiteral(",") + extra.section(QLatin1Char('='), 0, 0),
                    emp, date, type,
                    extra.isEmpty() ? QString() : QStringLiteral(",") + extra.section(QLatin1Char('='), 1)));
    }
    clsKQ kq;
};

TEST_F(KQ, DailyCalculationFindsAndRewritesTheRowOfADay) {
    ASSERT_EQ(AddDay("E01", "2003-05-01", "上班"), DB_ADDOK);
    kq.FEmpID("E01");
    kq.FDate("2003-05-01");
    // The generated clause writes the date between # marks; the test checks only that text.
    EXPECT_EQ(kq.GetWhereString(KQ_BYEMPIDANDDATE), QStringLiteral(" F_EmpID='E01' and F_Date=#2003-05-01#"));
    QString err;
    ASSERT_EQ(kq.DoSearch(err, KQ_BYEMPIDANDDATE), DB_SELOK);
    EXPECT_EQ(kq.FName(), QStringLiteral("张三"));
    EXPECT_EQ(kq.FDate(), QStringLiteral("2003-05-01"));
    // The id is kept so that a second object can reload the row and show what the update stored.
    const int32_t id = kq.FID();
    kq.FKQType("旷工");
    kq.FIn1("08:05");
    kq.FSBSJ(7.5f);
    kq.FNote("Tom's note");  // a quote in a text value saves
    ASSERT_EQ(kq.Update(err, 0), DB_UPDOK) << err.toStdString();
    clsKQ again;
    again.HConnect(&conn);
    again.FID(id);
    ASSERT_EQ(again.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(again.FKQType(), QStringLiteral("旷工"));
    EXPECT_EQ(again.FIn1(), QStringLiteral("08:05"));
    EXPECT_FLOAT_EQ(again.FSBSJ(), 7.5f);
    EXPECT_EQ(again.FNote(), QStringLiteral("Tom's note"));
    // A second row for the same employee and day is refused.
    EXPECT_EQ(AddDay("E01", "2003-05-01", "上班"), DB_ADDERR);
    kq.FDate("2003-05-02");
    // A day with no row reports DB_SELEMPTY, not an error.
    EXPECT_EQ(kq.DoSearch(err, KQ_BYEMPIDANDDATE), DB_SELEMPTY);
}

TEST_F(KQ, CountedFlagUpdateTouchesNothingElse) {
    ASSERT_EQ(AddDay("E01", "2003-05-01", "上班", 2.5f), DB_ADDOK);
    // The column list leaves out F_IsTJ, so equal results before and after prove that no other
    // column changed.
    const QString others = QStringLiteral(
        "SELECT "
        "F_ID,F_EmpID,F_Name,F_Dept,F_KQType,F_Date,F_In1,F_Out1,F_In2,F_Out2,F_In3,F_Out3,F_ZLIn,F_ZLOut,"
        "F_IsWQ,F_CDNum,F_CDMinute,F_ZTNum,F_ZTMinute,F_JBHours,F_Note,F_SBSJ,F_QJSJ,F_Shift FROM T_KQ");
    const QStringList before = Rows(others);
    QString err;
    // With -1 the search here loads the single row in the table.
    ASSERT_EQ(kq.DoSearch(err, -1), DB_SELOK);
    // Properties changed in memory must not reach the row in the counted-flag update.
    kq.FKQType("事假");
    kq.FJBHours(9);
    kq.FIsTJ(1);
    Watch();
    ASSERT_EQ(kq.Update(err, KQ_UPDTJ), DB_UPDOK);
    // The statement's parts are separated by carriage returns, and only F_IsTJ appears in SET.
    EXPECT_EQ(statements.last(), QStringLiteral("UPDATE T_KQ\rSET\rF_IsTJ=1\rWHERE  F_ID=%1").arg(kq.FID()));
    EXPECT_EQ(Rows(others), before);
    EXPECT_EQ(Count("T_KQ", "F_IsTJ=1"), 1);
    // A full update rewrites the columns and keeps the counted flag.
    ASSERT_EQ(kq.Update(err, 0), DB_UPDOK);
    EXPECT_EQ(Rows("SELECT F_KQType,F_JBHours,F_IsTJ FROM T_KQ"), QStringList{"事假|9|1"});
}

TEST_F(KQ, LoadReadsNumbersThroughTheirText) {
    Seed("E01", "2003-05-01", "上班", "F_IsWQ=-1");
    // The numbers are stored as text in their columns, and the note as NULL, which loads as an
    // empty string.
    Exec("UPDATE T_KQ SET F_Note=NULL, F_CDNum='2.5', F_JBHours='1.25'");
    QString err;
    ASSERT_EQ(kq.DoSearch(err, -1), DB_SELOK);
    EXPECT_EQ(kq.FIsWQ(), -1);
    EXPECT_EQ(kq.FCDNum(), 2);  // half to even
    EXPECT_FLOAT_EQ(kq.FJBHours(), 1.25f);
    EXPECT_EQ(kq.FNote(), QString());
    // Text that is no number is told with its column, never read as the number it starts with.
    Exec("UPDATE T_KQ SET F_JBHours='1.25abc'");
    EXPECT_EQ(kq.DoSearch(err, -1), DB_SELERR);
    // RowUnread names each column whose text could not be read as a number.
    EXPECT_EQ(kq.RowUnread(), QStringList{"F_JBHours"});
    EXPECT_EQ(kq.FCDNum(), 2);
    // Given longer than their columns, texts are kept whole and named for the writes to refuse.
    kq.FEmpID("E0123456789");
    kq.FDept(QString(60, QLatin1Char('d')));
    EXPECT_EQ(kq.FEmpID(), QStringLiteral("E0123456789"));
    EXPECT_EQ(kq.FDept().size(), 60);
    // TooLong reports one column at a time: first F_EmpID, at 11 characters against a width of 10.
    ASSERT_TRUE(kq.TooLong());
    EXPECT_EQ(kq.TooLong()->column, "F_EmpID");
    EXPECT_EQ(kq.Update(err, 0), DB_UPDERR);
    EXPECT_EQ(err, "F_EmpID“E0123456789”有11个字符，超过了能保存的10个字符。");
    // Once the id fits at 10 characters, the 60-character department is reported against its width
    // of 50.
    kq.FEmpID("E012345678");
    EXPECT_EQ(kq.TooLong()->column, "F_Dept");
    EXPECT_EQ(kq.TooLong()->width, 50);
}

TEST_F(KQ, ExeSearchRowsAndRecordset) {
    Seed("E02", "2003-05-02", "上班", "F_SBSJ=7.5");
    Seed("E01", "2003-05-01", "上班", "F_SBSJ=6.5");
    Seed("E01", "2003-05-03", "上班", "F_SBSJ=0.4");
    Exec("UPDATE T_KQ SET F_Dept='D', F_IsWQ=1, F_Note='a\tb\rc' WHERE F_EmpID='E02'");
    int32_t rows = 5;
    const QString block = kq.ExeSearch(" 1=1 ", rows);
    // Starting at 5, three result rows leave rows at 8.
    EXPECT_EQ(rows, 8);
    const auto cells = Cells(block);
    ASSERT_EQ(cells.size(), 3);
    for (const auto& r : cells) EXPECT_EQ(r.size(), 24);
    // Ordered by department, employee and date; hours rounded to whole numbers, half to even.
    EXPECT_EQ(cells[0][1], "E01");
    // E01's rows have no department and sort before E02's "D". Their hours 6.5 and 0.4 show as "6"
    // and empty, and E02's 7.5 shows as "8".
    EXPECT_EQ(cells[0][15], "6");
    EXPECT_EQ(cells[1][15], "");
    EXPECT_EQ(cells[2][1], "E02");
    EXPECT_EQ(cells[2][15], "8");
    EXPECT_EQ(cells[2][14], "是");
    EXPECT_EQ(cells[2][4], "2003-05-02");
    EXPECT_EQ(cells[2][22], "a b c");  // a tab or line break in a value never splits the row
    // The last of the 24 cells is the row's F_ID.
    EXPECT_EQ(cells[2][23], Rows("SELECT F_ID FROM T_KQ WHERE F_EmpID='E02'").value(0));

    rows = 0;
    EXPECT_EQ(kq.ExeSearch(" F_EmpID='nobody' ", rows), QString());
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(kq.ExeSearch("", rows), QString());

    const ado::RecordsetPtr rs = kq.ExeSearchWithRecord(" F_EmpID='E02' ");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->FieldCount(), 24);
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("部门"));
    EXPECT_EQ(rs->FieldName(23), QStringLiteral("F_ID"));
    // The recordset's fields carry display names, not column names, except F_ID as the last one.
    EXPECT_EQ(rs->Field(QStringLiteral("上班小时")).toDouble(), 7.5);
    EXPECT_EQ(rs->Field(QStringLiteral("外勤否")).toString(), QStringLiteral("是"));
    EXPECT_EQ(rs->Field(QStringLiteral("加班小时")).toString(), QString());
    EXPECT_EQ(rs->Field(QStringLiteral("日期")).toString(), QStringLiteral("2003-05-02"));
    EXPECT_EQ(kq.ExeSearchWithRecord(" F_EmpID='nobody' "), nullptr);
    // A where clause that does not parse gives nullptr, as an empty result does.
    EXPECT_EQ(kq.ExeSearchWithRecord(" nonsense ("), nullptr);

    // Three entries given in advance still end as 24, so GetSQLField replaces the array's
    // contents.
    SQLFieldArray fields(3);
    ASSERT_TRUE(kq.GetSQLField(fields));
    ASSERT_EQ(fields.size(), 24u);
    // The field is named F_IsWq here, with a lowercase q.
    EXPECT_EQ(fields[11].FieldName, QStringLiteral("F_IsWq"));
    EXPECT_EQ(fields[11].FieldType, FT_BOOL);
    EXPECT_TRUE(fields[23].FieldName.isEmpty());
}

TEST_F(KQ, MonthlyDayCountsPerAttendanceType) {
    const QStringList types = {"上班", "出差", "旷工", "休假", "病假", "事假", "异常出勤", "公休"};
    // Type i on i days of March 2003 (the first type on none); the edges of the month belong to it.
    int day = 1;
    // Type i gets i days: 0+1+...+7 = 28 days, from the 1st to the 28th, so day ends at 29.
    for (int i = 0; i < types.size(); ++i)
        for (int n = 0; n < i; ++n)
            Seed("E01", QStringLiteral("2003-03-%1").arg(day++, 2, 10, QLatin1Char('0')), types[i]);
    // Rows outside March 2003, or for another employee, must not be counted.
    Seed("E01", "2003-02-28", "上班");
    Seed("E01", "2003-04-01", "上班");
    Seed("E01", "2002-03-15", "上班");
    Seed("E02", "2003-03-15", "上班");
    for (int i = 0; i < types.size(); ++i) {
        float days = -1;
        EXPECT_EQ(kq.CalcKaoQinDays(2003, 3, types[i], "E01", days), DB_OK);
        EXPECT_FLOAT_EQ(days, i) << types[i].toStdString();
    }
    float days = -1;
    ASSERT_EQ(day, 29);
    EXPECT_EQ(kq.CalcKaoQinDays(2003, 2, "上班", "E01", days), DB_OK);
    EXPECT_FLOAT_EQ(days, 1);
    // Month 13 counts nothing, yet still returns DB_OK.
    EXPECT_EQ(kq.CalcKaoQinDays(2003, 13, "上班", "E01", days), DB_OK);
    EXPECT_FLOAT_EQ(days, 0);
    EXPECT_EQ(kq.CalcKaoQinDays(2003, 3, "上'班", "E01", days), DB_OK);  // a quote cannot break the statement
    EXPECT_FLOAT_EQ(days, 0);
}

TEST_F(KQ, MonthlyOvertimeWithRestDays) {
    // For E01 in March, total is 2.5 + 1.5 + 4 = 8 and the rest-day sum is 4. The April row and
    // the other employees are left out.
    Seed("E01", "2003-03-03", "上班", "F_JBHours=2.5");
    Seed("E01", "2003-03-04", "上班", "F_JBHours=1.5");
    Seed("E01", "2003-03-08", "公休", "F_JBHours=4");
    Seed("E01", "2003-04-05", "公休", "F_JBHours=9");
    Seed("E02", "2003-03-08", "公休", "F_JBHours=9");
    Seed("E03", "2003-03-03", "上班", "F_JBHours=3");
    struct Case {
        const char* emp;
        int16_t month;
        double total, rest;
    } cases[] = {
        {"E01", 3, 8, 4},
        {"E03", 3, 3, 0},   // no rest-day rows: the rest-day sum is 0, not a failure
        {"E04", 3, 0, 0},   // no rows at all
        {"E01", 13, 0, 0},  // no such month
    };
    for (const Case& c : cases) {
        double total = -1, rest = 99;  // the caller's old values never survive
        EXPECT_EQ(kq.CalcJBHours(2003, c.month, "公休", c.emp, total, rest), DB_OK) << c.emp;
        EXPECT_FLOAT_EQ(total, c.total) << c.emp;
        EXPECT_FLOAT_EQ(rest, c.rest) << c.emp;
    }
}

TEST_F(KQ, MonthlyLateEarlyAndHoursAreHandedBack) {
    Seed("E01", "2003-03-03", "上班", "F_CDNum=1");
    // This update applies to the only row that exists so far.
    Exec("UPDATE T_KQ SET F_CDMinute=12, F_ZTNum=1, F_ZTMinute=5, F_SBSJ=7.5, F_QJSJ=0.5");
    Seed("E01", "2003-03-04", "上班", "F_CDNum=2");
    Exec("UPDATE T_KQ SET F_CDMinute=3, F_SBSJ=8, F_QJSJ=1 WHERE F_Date='2003-03-04'");
    Seed("E01", "2003-04-04", "上班", "F_CDNum=7");
    int32_t cd = -1, cdm = -1, zt = -1, ztm = -1;
    double wk = -1, qj = -1;
    ASSERT_EQ(kq.CalcQTMTJ(2003, 3, "E01", cd, cdm, zt, ztm, wk, qj), DB_OK);
    // March sums: late 1+2=3 times and 12+3=15 minutes, early 1 time and 5 minutes from the first
    // row, work 7.5+8=15.5 and leave 0.5+1=1.5. The April row is left out.
    EXPECT_EQ(cd, 3);
    EXPECT_EQ(cdm, 15);
    EXPECT_EQ(zt, 1);
    EXPECT_EQ(ztm, 5);
    EXPECT_FLOAT_EQ(wk, 15.5f);
    EXPECT_FLOAT_EQ(qj, 1.5f);
    EXPECT_EQ(kq.CalcQTMTJ(2003, 5, "E01", cd, cdm, zt, ztm, wk, qj), DB_OK);
    EXPECT_EQ(cd, 0);
    EXPECT_FLOAT_EQ(wk, 0);
    // A month of late minutes beyond 16 bits is summed whole; only sums beyond 32 bits fail.
    Exec("UPDATE T_KQ SET F_CDMinute=30000 WHERE F_EmpID='E01'");
    EXPECT_EQ(kq.CalcQTMTJ(2003, 3, "E01", cd, cdm, zt, ztm, wk, qj), DB_OK);
    // Two March rows at 30000 give 60000, beyond 16 bits but within 32.
    EXPECT_EQ(cdm, 60000);
    Exec("UPDATE T_KQ SET F_CDMinute=2000000000 WHERE F_EmpID='E01'");
    // Two rows at 2000000000 give 4000000000, above the 32-bit maximum, so the call fails.
    EXPECT_EQ(kq.CalcQTMTJ(2003, 3, "E01", cd, cdm, zt, ztm, wk, qj), DB_FAIL);
    clsKQ unconnected;
    double total = 0, rest = 0;
    EXPECT_EQ(unconnected.CalcJBHours(2003, 3, "公休", "E01", total, rest), DB_FAIL);
}

}  // namespace
