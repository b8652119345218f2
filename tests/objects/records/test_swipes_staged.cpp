/*
 * Tests the two staging tables of swipes: collected rows through clsCollect and rejected swipes
 * through clsTransLost. Collect adds a row through the class, with a fixed terminal, door and
 * flag, and asserts that the add succeeds. Lost writes a rejected swipe straight through SQL with
 * a given reason and card, so the class is tested only on reading, listing and deleting.
 */
#include "RecordsTest.h"
#include "records/clsCollect.h"
#include "records/clsTransLost.h"

namespace {

using recordstest::Cells;

class Staged : public recordstest::RecordsTest {
protected:
    void Collect(const QString& card, const QString& date, const QString& time) {
        clsCollect c;
        c.HConnect(&conn);
        c.FWorkNo(card);
        c.FKQDate(date);
        c.FKQTime(time);
        c.FDcuID("001");
        c.FDoor(QStringLiteral("大门"));
        c.FFlag("1");
        QString err;
        ASSERT_EQ(c.Add(err, 0), DB_ADDOK) << err.toStdString();
    }
    void Lost(const QString& card, const QString& reason) {
        Exec(QStringLiteral(
                 "INSERT INTO T_TransLost (F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door,"
                 "F_EmpID,F_Name,F_Dept) VALUES ('2003-05-02 08:00','%1','%2','2003-05-01','07:59',"
                 "'001','大门','','','')")
                 .arg(reason, card));
    }
};

TEST_F(Staged, CollectedRowsAreUpdatedByCardAndDeletedAll) {
    Collect("12345", "2003-05-01", "08:00:59");
    Collect("12345", "2003-05-01", "17:00");
    Collect("67890", "2003-05-01", "08:10");
    // A time stored as "08:00:59" reads back as "08:00": only hours and minutes are kept.
    EXPECT_EQ(Rows("SELECT F_KQTime FROM T_Collect WHERE F_KQDate='2003-05-01' ORDER BY rowid").value(0),
              "08:00");
    clsCollect c;
    c.HConnect(&conn);
    QString err;
    ASSERT_EQ(c.DoSearch(err, -1), DB_SELOK);
    // Mode -1 loads all three rows, and the current row is the 08:00 swipe.
    EXPECT_EQ(c.HRecordCount(), 3);
    EXPECT_EQ(c.FKQTime(), QStringLiteral("08:00"));
    c.FDoor(QStringLiteral("侧门"));
    ASSERT_EQ(c.Update(err, 0), DB_UPDOK);  // every row of the card: it is no key
    EXPECT_EQ(Count("T_Collect", "F_Door='侧门'"), 2);
    // With card 00000 no row matches, so Update reports none. Delete in mode 0 still removes all
    // rows, and a second Delete finds none.
    c.FWorkNo("00000");
    EXPECT_EQ(c.Update(err, 0), DB_UPDNONE);
    ASSERT_EQ(c.Delete(err, 0), DB_DELOK);
    EXPECT_EQ(Count("T_Collect"), 0);
    EXPECT_EQ(c.Delete(err, 0), DB_DELNONE);
}

TEST_F(Staged, RejectedSwipesListAndDelete) {
    Lost("C1", QStringLiteral("卡号未登记"));
    Lost("C2", QStringLiteral("员工不考勤"));
    Lost("C3", QStringLiteral("日期无效"));
    // Card C1 gets -1 and an empty hour; reading it back at 615–616 gives -1 and 0.
    Exec("UPDATE T_TransLost SET F_IsKQ=-1, F_Hour='' WHERE F_CardID='C1'");
    clsTransLost t;
    t.HConnect(&conn);
    int32_t rows = 0;
    const auto cells = Cells(t.ExeSearch(" 1=1 ", rows));
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0], (QStringList{"2003-05-02 08:00", "卡号未登记", "C1", "2003-05-01", "07:59", "", "",
                                     "", "0", "001", "大门", "1"}));
    rows = 0;
    EXPECT_EQ(t.ExeSearch(" F_CardID='none' ", rows), QString());
    EXPECT_EQ(rows, 0);

    t.FID(1);
    QString err;
    ASSERT_EQ(t.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(t.FIsKQ(), -1);
    EXPECT_EQ(t.FHour(), 0);
    // A date given with a time keeps only its date part.
    t.FDate("2003-05-01 07:59");
    EXPECT_EQ(t.FDate(), QStringLiteral("2003-05-01"));
    t.FID(2);
    // Mode TRANSLOST_N0RMAL deletes by id, so only row 2 (card C2) goes.
    ASSERT_EQ(t.Delete(err, TRANSLOST_N0RMAL), DB_DELOK);
    EXPECT_EQ(Rows("SELECT F_CardID FROM T_TransLost ORDER BY F_ID"), (QStringList{"C1", "C3"}));
    // The DELALL condition matches every row; after the delete a second one reports none.
    EXPECT_EQ(t.GetWhereString(TRANSLOST_DELALL), QStringLiteral(" 1=1  "));
    ASSERT_EQ(t.Delete(err, TRANSLOST_DELALL), DB_DELOK);
    EXPECT_EQ(Count("T_TransLost"), 0);
    EXPECT_EQ(t.Delete(err, TRANSLOST_DELALL), DB_DELNONE);

    SQLFieldArray fields;
    ASSERT_TRUE(t.GetSQLField(fields));
    // All 11 fields carry a name, unlike the array for the monthly table.
    ASSERT_EQ(fields.size(), 11u);
    for (const SQLField& f : fields) EXPECT_FALSE(f.FieldName.isEmpty());
}

}  // namespace
