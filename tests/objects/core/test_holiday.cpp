/*
 * Tests clsHoliday against a test database opened by DbTest. The fixture records every SQL
 * statement the connection runs, so the tests can compare the exact text sent. AddHoliday fills
 * the four properties and calls Add. Rows written through one object are read back through a
 * second object on the same connection, which shows the values came from the table and not from
 * properties already held. The tests cover adding, the search loop and navigation, update and
 * delete by key, refused widths and quoting, GetMaxID, and a failed load.
 */
#include <gtest/gtest.h>

#include "core/clsHoliday.h"
#include "support/TestFolder.h"

namespace {

class Holiday : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The observer appends each statement as it is run, so statements.last() is always the
        // most recent SQL the object sent.
        conn.SetStatementObserver([this](const QString& sql) { statements << sql; });
        // hol shares the fixture's connection, so its writes are visible to every other clsHoliday
        // connected to conn in the same test.
        hol.HConnect(&conn);
    }
    // Returns only Add's result code; the error text is dropped, so a failing call here shows the
    // code and not the reason.
    eDB_RESULT AddHoliday(int16_t id, const QString& name, const QString& from, const QString& to) {
        hol.FID(id);
        hol.FName(name);
        hol.FDateFr(from);
        hol.FDateTo(to);
        QString err;
        return hol.Add(err, 0);
    }
    QStringList statements;
    clsHoliday hol;
};

TEST_F(Holiday, AddSendsTheValuesAndReadsThemBack) {
    ASSERT_EQ(AddHoliday(3, QStringLiteral("国庆节"), QStringLiteral("2003-10-01"), QStringLiteral("2003-10-07")), DB_ADDOK);
    // Numbers go unquoted, texts in single quotes and dates between # signs, each value ending in
    // \r, and every value after the first starting with a comma; the INSERT below embeds this same
    // text.
    EXPECT_EQ(hol.GetValuesString(), QStringLiteral("3,'国庆节'\r,#2003-10-01#\r,#2003-10-07#\r"));
    EXPECT_EQ(statements.last(),
              QStringLiteral("INSERT INTO T_Holiday\r( F_ID,F_Name,F_DateFr,F_DateTo \r)\rVALUES(\r3,'国庆节'\r,#2003-10-01#\r,#2003-10-07#\r)"));
    clsHoliday found;
    found.HConnect(&conn);
    found.FID(3);
    QString err;
    ASSERT_EQ(found.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(found.FName(), QStringLiteral("国庆节"));
    EXPECT_EQ(found.FDateFr(), QStringLiteral("2003-10-01"));
    EXPECT_EQ(found.FDateTo(), QStringLiteral("2003-10-07"));
}

TEST_F(Holiday, SearchLoopVisitsEveryRowOnce) {
    for (int16_t i = 1; i <= 3; ++i) ASSERT_EQ(AddHoliday(i, QStringLiteral("h%1").arg(i), "2003-01-01", "2003-01-02"), DB_ADDOK);
    clsHoliday all;
    all.HConnect(&conn);
    QString err;
    ASSERT_EQ(all.DoSearch(err, -1), DB_SELOK);
    EXPECT_EQ(all.HRecordCount(), 3);
    QStringList seen;
    while (!all.ISEOF()) {
        seen << all.FName();
        all.MoveNext();
    }
    EXPECT_EQ(seen, (QStringList{"h1", "h2", "h3"}));
    EXPECT_EQ(all.FName(), QStringLiteral("h3"));  // the last row stays loaded
    EXPECT_FALSE(all.MoveNext());
    // From the end, MovePrevious lands back on the last row, h3, and not on h2.
    EXPECT_TRUE(all.MovePrevious());
    EXPECT_EQ(all.FName(), QStringLiteral("h3"));
    EXPECT_TRUE(all.MoveFirst());
    EXPECT_EQ(all.FName(), QStringLiteral("h1"));
    // Nothing found: the properties stay as they were.
    all.FID(99);
    EXPECT_EQ(all.DoSearch(err, 0), DB_SELEMPTY);
    EXPECT_EQ(all.FName(), QStringLiteral("h1"));
}

TEST_F(Holiday, UpdateAndDeleteByKeyLeaveTheRecordsetClosed) {
    ASSERT_EQ(AddHoliday(1, "a", "2003-01-01", "2003-01-02"), DB_ADDOK);
    QString err;
    // Loading the row first keeps FDateFr at its stored value, because the update writes every
    // non-key column from the properties.
    ASSERT_EQ(hol.DoSearch(err, -1), DB_SELOK);
    hol.FName(QStringLiteral("b"));
    hol.FDateTo(QStringLiteral("2002-12-31"));  // a period ending before it starts is stored as it is
    EXPECT_EQ(hol.Update(err, 0), DB_UPDOK);
    // Only F_ID appears in the WHERE clause, so changing FID retargets the update to another row.
    EXPECT_EQ(statements.last(), QStringLiteral("UPDATE T_Holiday\rSET\rF_Name='b'\r,F_DateFr=#2003-01-01#\r,F_DateTo=#2002-12-31#\rWHERE  F_ID=1"));
    EXPECT_THROW(hol.MoveFirst(), ado::Error);  // a new search is needed to navigate again
    hol.FID(2);
    // A key with no row gives the NONE codes rather than an error, for both Update and Delete.
    EXPECT_EQ(hol.Update(err, 0), DB_UPDNONE);
    EXPECT_EQ(hol.Delete(err, 0), DB_DELNONE);
    hol.FID(1);
    EXPECT_EQ(hol.Delete(err, 0), DB_DELOK);
    EXPECT_EQ(hol.DoSearch(err, -1), DB_SELEMPTY);
}

TEST_F(Holiday, NamesLongerThanTheColumnAreRefusedAndQuotesRoundTrip) {
    hol.FName(QStringLiteral("一二三四五六七八九十一二三四五六七八九十超出"));
    // size() counts UTF-16 units, and each of these characters is one unit, so 22 is measured
    // against a column width of 20.
    EXPECT_EQ(hol.FName().size(), 22);
    hol.FID(9);
    QString refusal;
    EXPECT_EQ(hol.Add(refusal, 0), DB_ADDERR);
    EXPECT_EQ(
        refusal,
        QStringLiteral(
            "F_Name“一二三四五六七八九十一二三四五六七八九十超出”有22个字符，超过了能保存的20个字符。"));
    EXPECT_EQ(testsupport::QueryRows(conn, "select count(*) from T_Holiday"), QStringList{"0"});
    ASSERT_EQ(AddHoliday(1, QStringLiteral("New Year's Day"), "2004-01-01", "2004-01-01"), DB_ADDOK);
    clsHoliday h;
    h.HConnect(&conn);
    h.FID(1);
    QString err;
    ASSERT_EQ(h.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(h.FName(), QStringLiteral("New Year's Day"));
    // A date text that is not a date cannot change the statement; the database refuses it.
    EXPECT_EQ(AddHoliday(2, "x", "2004-01-01#,#2004-01-02#); DELETE FROM T_Holiday; --", "2004-01-01"), DB_SQLERR);
    EXPECT_EQ(AddHoliday(2, "x", "2004-02-30", "2004-01-01"), DB_SQLERR);
    // Only the first row is present, so the text inside the date never ran as a second statement.
    ASSERT_EQ(h.DoSearch(err, -1), DB_SELOK);
    EXPECT_EQ(h.HRecordCount(), 1);
}

TEST_F(Holiday, GetMaxID) {
    int16_t next = 0;
    QString msg = QStringLiteral("kept");
    // On an empty table the next id is 1; after id 7 it is 8. A successful call leaves msg
    // untouched.
    EXPECT_EQ(hol.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 1);
    ASSERT_EQ(AddHoliday(7, "a", "2003-01-01", "2003-01-01"), DB_ADDOK);
    EXPECT_EQ(hol.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 8);
    EXPECT_EQ(msg, QStringLiteral("kept"));
    // A number another program stored as text is no number to continue from.
    conn.Execute(
        "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values('x','t','2003-01-01','2003-01-01')");
    EXPECT_EQ(hol.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 9);
    // The next number beyond the column is told with the column and the number reached.
    ASSERT_EQ(AddHoliday(32767, "max", "2003-01-01", "2003-01-01"), DB_ADDOK);
    // 32767 is the largest int16_t, so the next id, 32768, cannot be returned. GetMaxID throws
    // ado::Error instead of returning a code.
    try {
        hol.GetMaxID(next, msg);
        ADD_FAILURE() << "no overflow";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, QStringLiteral("溢出（F_ID）：已有编号32767，新记录的编号将超出32767。"));
    }
    clsHoliday unconnected;
    // An object never given a connection also throws, rather than returning a failure code.
    EXPECT_THROW(unconnected.GetMaxID(next, msg), ado::Error);
}

TEST_F(Holiday, LoadFailureHandsBackTheDescriptionOnly) {
    // The view gives a row whose F_ID is NULL, which LoadFieldValue cannot read into the numeric
    // id.
    conn.Execute(QStringLiteral("CREATE TEMP VIEW T_HolidayBad AS SELECT NULL AS F_ID, 'n' AS F_Name, '' AS F_DateFr, '' AS F_DateTo"));
    ado::RecordsetPtr rs = std::make_shared<ado::Recordset>();
    rs->Open(QStringLiteral("SELECT * FROM T_HolidayBad"), conn);
    // LoadFieldValue reads the current row of whatever recordset HRecordset handed in, so no
    // search is needed here.
    hol.HRecordset(rs);
    QString err;
    EXPECT_EQ(hol.LoadFieldValue(err, 0), DB_FAIL);
    EXPECT_EQ(err, QStringLiteral("Invalid use of Null"));
}

}  // namespace
