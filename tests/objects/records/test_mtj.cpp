/*
 * Tests the clsMTJ monthly attendance record against the database that RecordsTest prepares. They
 * cover adding, finding by employee and month, rewriting and deleting one month's row, and listing
 * rows as cell text, as a recordset and as a field array. SetUp connects the fixture's shared mtj,
 * which the tests use for searching, updating and listing. AddMonth uses a record of its own, so
 * adding rows never disturbs the row that mtj has loaded.
 */
#include "RecordsTest.h"
#include "records/clsMTJ.h"

namespace {

using recordstest::Cells;

class MTJ : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        mtj.HConnect(&conn);
    }
    // Every month gets the same values: 22 days, 7.5 hours, 0.25 rest-day overtime hours, a count
    // of 3 and a note with an apostrophe, so quoting is exercised. The result of Add is returned
    // so that a test can check for a refused duplicate.
    eDB_RESULT AddMonth(const QString& emp, int16_t year, int16_t month) {
        clsMTJ m;
        m.HConnect(&conn);
        m.FEmpID(emp);
        m.FName(QStringLiteral("张三"));
        m.FDept(QStringLiteral("生产部"));
        m.FYear(year);
        m.FMonth(month);
        m.FWK_Days(22);
        m.FWK_Hours(7.5f);
        m.FJBX_Hours(0.25f);
        m.FCD_Num(3);
        m.FNote(QStringLiteral("it's fine"));
        QString err;
        return m.Add(err, 0);
    }
    clsMTJ mtj;
};

TEST_F(MTJ, MonthlyCalculationFindsAndRewritesTheRowOfAMonth) {
    ASSERT_EQ(AddMonth("E001", 2024, 5), DB_ADDOK);
    ASSERT_EQ(AddMonth("E001", 2024, 6), DB_ADDOK);
    EXPECT_EQ(AddMonth("E001", 2024, 5), DB_ADDERR);  // one row per employee and month
    mtj.FEmpID("E001");
    mtj.FYear(2024);
    mtj.FMonth(5);
    // The expected condition lists the month before the year, so a change to GetWhereString's
    // order fails here.
    EXPECT_EQ(mtj.GetWhereString(MTJ_BYEMPIDANDDATE),
              QStringLiteral(" F_EmpID='E001' and F_Month=5 and F_Year=2024"));
    QString err;
    ASSERT_EQ(mtj.DoSearch(err, MTJ_BYEMPIDANDDATE), DB_SELOK);
    EXPECT_FLOAT_EQ(mtj.FWK_Days(), 22);
    EXPECT_EQ(mtj.FCD_Num(), 3);
    EXPECT_EQ(mtj.FNote(), QStringLiteral("it's fine"));
    mtj.FJB_Hours(12.5f);
    mtj.FZT_Minute(40);
    // The test expects GetBodyString to give the same text for modes 2 and 0.
    EXPECT_EQ(mtj.GetBodyString(2), mtj.GetBodyString(0));
    ASSERT_EQ(mtj.Update(err, 0), DB_UPDOK);
    // Only month 5 took the new values, and month 6 still reads 0 and 0, which shows Update
    // rewrote just the searched row.
    EXPECT_EQ(Rows("SELECT F_Month,F_JB_Hours,F_ZT_Minute FROM T_MTJ ORDER BY F_Month"),
              (QStringList{"5|12.5|40", "6|0|0"}));
    // No row has the id 99, so Update and Delete report NONE rather than an error.
    mtj.FID(99);
    EXPECT_EQ(mtj.Update(err, 0), DB_UPDNONE);
    EXPECT_EQ(mtj.Delete(err, 0), DB_DELNONE);
}

TEST_F(MTJ, ListsRoundInTheTextAndKeepFractionsInTheRecordset) {
    ASSERT_EQ(AddMonth("E002", 2024, 5), DB_ADDOK);
    ASSERT_EQ(AddMonth("E001", 2024, 5), DB_ADDOK);
    ASSERT_EQ(AddMonth("E001", 2024, 4), DB_ADDOK);
    // rows starts at 5 and comes back as 8: the test expects ExeSearch to add its 3 rows to the
    // count passed in.
    int32_t rows = 5;
    const auto cells = Cells(mtj.ExeSearch(" 1=1 ", rows));
    EXPECT_EQ(rows, 8);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].size(), 25);
    // Rows come ordered by year and month, then by employee: month 4 comes first, then E001 and
    // E002 of month 5.
    EXPECT_EQ(cells[0].mid(0, 4), (QStringList{"2024", "4", "生产部", "E001"}));
    EXPECT_EQ(cells[1][3], "E001");
    EXPECT_EQ(cells[2][3], "E002");
    EXPECT_EQ(cells[0][5], "22");
    EXPECT_EQ(cells[0][6], "");
    EXPECT_EQ(cells[0][14], "8");  // 7.5 worked hours, half to even
    EXPECT_EQ(cells[0][17], "");   // 0.25 rest-day overtime
    EXPECT_EQ(cells[0][19], "3");
    EXPECT_EQ(cells[0][23], "it's fine");
    // Month totals beyond 16 bits list as they are, not as an empty result.
    Exec("UPDATE T_MTJ SET F_CD_Minute=40000, F_ZT_Minute=32768 WHERE F_EmpID='E002'");
    rows = 0;
    const auto big = Cells(mtj.ExeSearch(" F_EmpID='E002' ", rows));
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big[0][20], "40000");
    EXPECT_EQ(big[0][22], "32768");
    rows = 0;
    // When nothing matches, ExeSearch returns a null string and leaves the count at 0.
    EXPECT_EQ(mtj.ExeSearch(" F_Year=1999 ", rows), QString());
    EXPECT_EQ(rows, 0);

    const ado::RecordsetPtr rs = mtj.ExeSearchWithRecord(" F_EmpID='E002' ");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->FieldCount(), 25);
    EXPECT_EQ(rs->FieldName(5), QStringLiteral("正常上班"));
    EXPECT_EQ(rs->Field(QStringLiteral("总工作小时")).toDouble(), 7.5);
    EXPECT_EQ(rs->Field(QStringLiteral("公休加班小时")).toDouble(), 0.25);
    EXPECT_EQ(rs->Field(QStringLiteral("异常出勤")).toString(), QString());
    EXPECT_EQ(rs->FieldName(24), QStringLiteral("F_ID"));
    // An empty condition yields no recordset at all.
    EXPECT_EQ(mtj.ExeSearchWithRecord(""), nullptr);

    SQLFieldArray fields;
    ASSERT_TRUE(mtj.GetSQLField(fields));
    ASSERT_EQ(fields.size(), 25u);
    EXPECT_EQ(fields[23].FieldName, QStringLiteral("F_JB_HOURS"));
    // The last entry of the field array has no name, while the recordset's column 24 is F_ID.
    EXPECT_TRUE(fields[24].FieldName.isEmpty());
}

}  // namespace
