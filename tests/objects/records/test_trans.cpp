/*
 * Tests clsTrans, the swipe records. HasTrans looks for the first or last swipe of an employee
 * inside a window of dates and times, including windows across midnight. HasTransByFlag looks for
 * a swipe with a given flag. The tests also cover adding manual swipes with column length checks,
 * listing, and the update mode that only marks a row. Collected inserts swipes straight through
 * SQL, so the table's defaults fill the other columns. Window and Expect run HasTrans over a table
 * of cases and check its result, its found flag and its time.
 */
#include "RecordsTest.h"
#include "records/clsTrans.h"

namespace {

using recordstest::Cells;

class Trans : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        tr.HConnect(&conn);
    }
    // A swipe as the collection files it: only the columns it names, the rest from the table's defaults.
    void Collected(const QString& emp, const QString& date, const QString& time, const QString& card = "C1") {
        Exec(QStringLiteral(
                 "INSERT INTO T_Trans (F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                 "VALUES ('%1','%2','%3','001','大门','%4','张三','生产部')")
                 .arg(date, time, card, emp));
    }
    // in true asks for the first swipe of the window and false for the last: in the 07:00–09:00
    // window on 05-01 they give 07:45 and 08:30:00.
    struct Window {
        const char *from, *to, *fromTime, *toTime;
        bool in;
        const char* found;  // nullptr: no swipe
    };
    void Expect(const char* emp, const Window& w) {
        // has starts as the opposite of the expected answer and time as "old", so the test sees
        // HasTrans overwrite both; when there is no swipe, time must come back empty.
        bool has = w.found == nullptr;
        QString time = QStringLiteral("old");
        EXPECT_EQ(tr.HasTrans(w.from, w.to, emp, w.fromTime, w.toTime, w.in, has, time), DB_OK)
            << w.from << ' ' << w.fromTime << '-' << w.to << ' ' << w.toTime;
        EXPECT_EQ(has, w.found != nullptr) << w.from << ' ' << w.fromTime << '-' << w.toTime << ' ' << w.in;
        EXPECT_EQ(time, w.found ? QString::fromUtf8(w.found) : QString())
            << w.from << ' ' << w.fromTime << '-' << w.toTime << ' ' << w.in;
    }
    clsTrans tr;
};

TEST_F(Trans, FirstAndLastSwipeOfAWindowWithinADay) {
    Collected("E01", "2003-05-01", "07:45");
    Collected("E01", "2003-05-01", "08:30:00");
    Collected("E01", "2003-05-01", "12:00");
    Collected("E01", "2003-05-01", "17:30");
    Collected("E02", "2003-05-01", "08:00");
    Collected("E01", "2003-05-02", "08:00");
    const Window cases[] = {
        {"2003-05-01", "2003-05-01", "07:00", "09:00", true, "07:45"},
        {"2003-05-01", "2003-05-01", "07:00", "09:00", false, "08:30:00"},
        // Both bounds are included, also against a stored time with seconds.
        {"2003-05-01", "2003-05-01", "07:46", "08:30", true, "08:30:00"},
        {"2003-05-01", "2003-05-01", "08:30", "11:00", true, "08:30:00"},
        {"2003-05-01", "2003-05-01", "08:31", "12:00", true, "12:00"},
        {"2003-05-01", "2003-05-01", "07:00", "07:45", false, "07:45"},
        {"2003-05-01", "2003-05-01", "12:01", "17:29", true, nullptr},
        {"2003-05-01", "2003-05-01", "16:00", "20:00", false, "17:30"},
    };
    for (const Window& w : cases) Expect("E01", w);
    bool has = true;
    QString time;
    // An employee id that holds a quote and an always-true clause matches no swipe and still
    // returns DB_OK, so the id is compared only as a value.
    EXPECT_EQ(tr.HasTrans("2003-05-01", "2003-05-01", "E01' or '1'='1", "00:00", "23:59", true, has, time),
              DB_OK);
    EXPECT_FALSE(has);
}

TEST_F(Trans, WindowAcrossMidnight) {
    Collected("N01", "2003-05-01", "21:00");  // before the window
    Collected("N01", "2003-05-01", "22:10");
    Collected("N01", "2003-05-01", "23:55");
    Collected("N01", "2003-05-02", "00:20");
    Collected("N01", "2003-05-02", "06:00");
    Collected("N01", "2003-05-02", "07:30");  // after the window
    // A window may also run past midnight on a single date by using hours 24–47: 45:00–47:00 on
    // 04-30 means 21:00–23:00 on 05-01 and finds the 21:00 swipe.
    const Window cases[] = {
        // The window starts the evening before.
        {"2003-05-01", "2003-05-02", "22:00", "06:00", true, "22:10"},
        {"2003-05-01", "2003-05-02", "22:00", "06:00", false, "06:00"},
        {"2003-05-01", "2003-05-02", "23:00", "00:30", false, "00:20"},
        // The same window written with the hours of the next day (24–47).
        {"2003-05-01", "2003-05-01", "22:00", "30:00", false, "06:00"},
        {"2003-05-01", "2003-05-01", "24:00", "30:00", true, "00:20"},
        {"2003-05-01", "2003-05-01", "24:30", "29:59", true, nullptr},
        {"2003-04-30", "2003-04-30", "45:00", "47:00", true, "21:00"},
    };
    for (const Window& w : cases) Expect("N01", w);
}

TEST_F(Trans, ByFlagAndFailures) {
    Collected("E01", "2003-05-01", "08:00");
    // The 08:00 swipe and the later 09:00 swipe carry flag 2, while 07:00 keeps the default flag.
    // Flag 2 then yields 08:00, the earlier of the two.
    Exec("UPDATE T_Trans SET F_Flag=2");
    Collected("E01", "2003-05-01", "07:00");
    Collected("E01", "2003-05-01", "09:00");
    Exec("UPDATE T_Trans SET F_Flag=2 WHERE F_Time='09:00'");
    bool has = false;
    QString time;
    EXPECT_EQ(tr.HasTransByFlag("2003-05-01", "E01", 2, has, time), DB_OK);
    EXPECT_TRUE(has);
    EXPECT_EQ(time, QStringLiteral("08:00"));
    EXPECT_EQ(tr.HasTransByFlag("2003-05-01", "E01", 3, has, time), DB_OK);
    EXPECT_FALSE(has);
    // A swipe without a time is found but cannot be used.
    Exec("UPDATE T_Trans SET F_Time=NULL WHERE F_Time='07:00'");
    // Flag 0 now matches only the 07:00 row, whose time is NULL: has is set but the result is
    // DB_FAIL and the time is empty.
    EXPECT_EQ(tr.HasTransByFlag("2003-05-01", "E01", 0, has, time), DB_FAIL);
    EXPECT_TRUE(has);
    EXPECT_EQ(time, QString());
    // Without a connection, HasTrans returns DB_FAIL.
    clsTrans unconnected;
    EXPECT_EQ(unconnected.HasTrans("2003-05-01", "2003-05-01", "E01", "00:00", "23:59", true, has, time),
              DB_FAIL);
}

TEST_F(Trans, ManualSwipesCountedFlagAndLists) {
    Collected("E01", "2003-05-02", "08:00", "C0001");
    // A collected swipe takes the defaults 0, 0, 0, 1 and 0 for its flag and marks.
    EXPECT_EQ(Rows("SELECT F_Flag,F_IsEnter,F_IsExit,F_IsKQ,F_IsTJ FROM T_Trans"), QStringList{"0|0|0|1|0"});
    tr.FDate("2003-05-01");
    tr.FTime("17:31");
    tr.FCardID("C0001234567890");
    tr.FDcuID("00123");
    tr.FDoor("后门");
    tr.FEmpID("E01");
    tr.FName("O'Neil");
    tr.FDept("生产部");
    tr.FIsEnter(1);
    tr.FIsKQ(0);
    // A card or terminal longer than its column is kept whole and refused, naming it: cut, it could be
    // another's.
    EXPECT_EQ(tr.FCardID(), QStringLiteral("C0001234567890"));
    QString err;
    EXPECT_EQ(tr.Add(err, 0), DB_ADDERR);
    EXPECT_EQ(err, QStringLiteral("F_CardID“C0001234567890”有14个字符，超过了能保存的10个字符。"));
    tr.FCardID("C000123456");
    EXPECT_EQ(tr.Add(err, 0), DB_ADDERR);
    EXPECT_EQ(err, QStringLiteral("F_DcuID“00123”有5个字符，超过了能保存的3个字符。"));
    EXPECT_EQ(Count("T_Trans", "F_Name='O''Neil'"), 0);
    tr.FDcuID("001");
    ASSERT_EQ(tr.Add(err, 0), DB_ADDOK) << err.toStdString();
    ASSERT_EQ(tr.Add(err, 0), DB_ADDOK);  // the same swipe twice is two rows
    EXPECT_EQ(Count("T_Trans", "F_Name='O''Neil'"), 2);

    int32_t rows = 0;
    const auto cells = Cells(tr.ExeSearch(" 1=1 ", rows));
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].size(), 10);
    EXPECT_EQ(cells[0].mid(0, 9), (QStringList{"2003-05-01", "17:31", "C000123456", "E01", "O'Neil", "生产部",
                                               "0", "", "手工输入"}));
    EXPECT_EQ(cells[2].mid(7, 2), (QStringList{"001", "大门"}));
    const ado::RecordsetPtr rs = tr.ExeSearchWithRecord(" F_IsKQ=0 ");
    ASSERT_TRUE(rs);
    // Only the two manual rows have F_IsKQ=0; the collected row keeps its default of 1.
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("刷卡日期"));
    EXPECT_EQ(rs->Field(QStringLiteral("考勤机名称")).toString(), QStringLiteral("后门"));
    EXPECT_EQ(rs->FieldName(9), QStringLiteral("F_ID"));
    EXPECT_EQ(tr.ExeSearchWithRecord(" F_EmpID='nobody' "), nullptr);

    // The uncounted swipes by date and card; marking one counted changes nothing else.
    Exec("UPDATE T_Trans SET F_IsEnter=-1 WHERE F_ID=1");
    // All three rows have the mark 0, and the first loaded is dated 2003-05-01. Row 1, whose
    // F_IsEnter was stored as -1, reads 1.
    ASSERT_EQ(tr.DoSearch(err, -1), DB_SELOK);
    EXPECT_EQ(tr.HRecordCount(), 3);
    EXPECT_EQ(tr.FDate(), QStringLiteral("2003-05-01"));
    while (tr.FID() != 1) tr.MoveNext();
    EXPECT_EQ(tr.FIsEnter(), 1);
    const QString all = QStringLiteral(
        "SELECT F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept,F_Flag,"
        "F_IsEnter,F_IsExit,F_IsKQ FROM T_Trans ORDER BY F_ID");
    const QStringList before = Rows(all);
    tr.FIsTJ(1);
    tr.FTime("23:59");
    Watch();
    // TRANS_UPDTJ writes only F_IsTj for the current id, so the new time 23:59 is never stored and
    // every other column stays as before.
    ASSERT_EQ(tr.Update(err, TRANS_UPDTJ), DB_UPDOK);
    EXPECT_EQ(statements.last(), QStringLiteral("UPDATE T_Trans\rSET\rF_IsTj=1\rWHERE  F_ID=1"));
    EXPECT_EQ(Rows(all), before);
    ASSERT_EQ(tr.DoSearch(err, -1), DB_SELOK);
    // After marking, mode -1 finds only 2 rows: it lists the swipes whose mark is still 0.
    EXPECT_EQ(tr.HRecordCount(), 2);

    SQLFieldArray fields;
    ASSERT_TRUE(tr.GetSQLField(fields));
    // The array has 10 fields; entry 6 is spelled F_DCuID.
    EXPECT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields[6].FieldName, QStringLiteral("F_DCuID"));
}

}  // namespace
