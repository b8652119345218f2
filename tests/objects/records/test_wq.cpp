/*
 * Tests of clsWQ records on the fixture's connection. AddWQ writes a whole row with the next id
 * from GetMaxID, and the tests rely on the first row getting F_ID 1. The tests look a row up by
 * employee and date and list rows as a text that Cells splits into cells, with the employee's name
 * and department joined in. They also change a row by Update in two modes and read the class's
 * field list.
 */
#include "RecordsTest.h"
#include "records/clsWQ.h"

namespace {

using recordstest::Cells;

class WQ : public recordstest::RecordsTest {
protected:
    // Only the fixture's wq record is connected here. AddWQ uses a record of its own, so wq keeps
    // the fields each test sets.
    void SetUp() override {
        RecordsTest::SetUp();
        wq.HConnect(&conn);
    }
    eDB_RESULT AddWQ(const QString& emp, const QString& date, int16_t out2, int16_t in1 = 0) {
        clsWQ r;
        r.HConnect(&conn);
        int64_t id = 0;
        QString msg, err;
        // The id filled in by GetMaxID becomes the new row's F_ID. The first row added here gets
        // 1, which the tests below look up.
        r.GetMaxID(id, msg);
        r.FID(id);
        r.FEmpID(emp);
        r.FDate(date);
        r.FTimeFr("09:00");
        r.FTimeTo("16:30");
        r.FCancelIn1(in1);
        r.FCancelOut2(out2);
        r.FReason(QStringLiteral("客户现场"));
        r.FRatify(QStringLiteral("李四"));
        return r.Add(err, 0);
    }
    clsWQ wq;
};

TEST_F(WQ, DailyLookupReadsTheExcusedSwipes) {
    ASSERT_EQ(AddWQ("0001", "2003-05-01", 1), DB_ADDOK);
    ASSERT_EQ(AddWQ("0001", "2003-05-02", 0, 1), DB_ADDOK);
    ASSERT_EQ(AddWQ("0002", "2003-05-01", 0, 1), DB_ADDOK);
    EXPECT_EQ(Rows("SELECT F_Date,F_TimeFr,F_TimeTo FROM T_WQ WHERE F_ID=1"),
              QStringList{"2003-05-01|09:00|16:30"});
    wq.FEmpID("0001");
    wq.FDate("2003-05-01");
    QString err;
    // Finds row 1 by employee and date alone. The date of 2003-05-03, with no row, gives
    // DB_SELEMPTY.
    ASSERT_EQ(wq.DoSearch(err, WQ_BYEMPIDDATE), DB_SELOK);
    EXPECT_EQ(wq.FID(), 1);
    EXPECT_EQ(wq.FCancelIn1(), 0);
    EXPECT_EQ(wq.FCancelOut2(), 1);
    EXPECT_EQ(wq.FTimeTo(), QStringLiteral("16:30"));
    wq.FDate("2003-05-03");
    EXPECT_EQ(wq.DoSearch(err, WQ_BYEMPIDDATE), DB_SELEMPTY);
    // A time that is no time is refused by the database, not pasted into the statement.
    wq.FID(9);
    // wq still holds row 1's other fields. Add fails with DB_SQLERR, and the count staying at 3
    // shows no row was written.
    wq.FTimeFr("09:00#,#10:00");
    EXPECT_EQ(wq.Add(err, 0), DB_SQLERR);
    EXPECT_EQ(Count("T_WQ"), 3);
}

TEST_F(WQ, RegisterListsAndChangesRows) {
    AddEmp("0001", "赵六", "市场部");
    ASSERT_EQ(AddWQ("0001", "2003-05-01", 1), DB_ADDOK);
    ASSERT_EQ(AddWQ("0009", "2003-05-02", 2), DB_ADDOK);
    // ExeSearch overwrites rows; the 5 going in is not what comes out.
    int32_t rows = 5;
    // Each listed row has 15 cells. Cell 8 is 是 when the cancel-out-2 flag is set, and cells 1 and
    // 13 are the employee's name and department.
    const auto cells = Cells(wq.ExeSearch(" 1=1 ORDER BY F_ID", rows));
    EXPECT_EQ(rows, 7);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0], (QStringList{"0001", "赵六", "2003-05-01", "09:00", "16:30", "", "", "", "是", "", "",
                                     "客户现场", "李四", "市场部", "1"}));
    EXPECT_EQ(cells[1][8], QStringLiteral("是"));  // a flag of 2 excuses too
    EXPECT_EQ(cells[1][1], QString());             // the employee is gone; the row still lists
    rows = 0;
    // An empty condition lists nothing and sets rows to 0.
    EXPECT_EQ(wq.ExeSearch("", rows), QString());
    EXPECT_EQ(rows, 0);

    wq.FID(1);
    QString err;
    ASSERT_EQ(wq.DoSearch(err, 0), DB_SELOK);
    wq.FIsTJ(1);
    wq.FCancelOut3(1);
    // WQ_UPDTJ writes F_IsTJ but leaves F_CancelOut3 at its stored 0, and mode 0 then writes both.
    ASSERT_EQ(wq.Update(err, WQ_UPDTJ), DB_UPDOK);
    EXPECT_EQ(Rows("SELECT F_CancelOut3,F_IsTJ FROM T_WQ WHERE F_ID=1"), QStringList{"0|1"});
    ASSERT_EQ(wq.Update(err, 0), DB_UPDOK);
    EXPECT_EQ(Rows("SELECT F_CancelOut3,F_IsTJ FROM T_WQ WHERE F_ID=1"), QStringList{"1|1"});

    SQLFieldArray fields;
    ASSERT_TRUE(wq.GetSQLField(fields));
    // The last of the 15 fields has no field name.
    ASSERT_EQ(fields.size(), 15u);
    EXPECT_EQ(fields[13].ShowName, QStringLiteral("取消下班3"));
    EXPECT_TRUE(fields[14].FieldName.isEmpty());
}

}  // namespace
