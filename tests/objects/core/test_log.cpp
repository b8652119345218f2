/*
 * Tests clsLog, which writes T_Log rows whose F_ID the database assigns: an FID set before Add is
 * not sent. Update and Delete match on FID, while the text setters cut each value to its column
 * width. ExeSearchWithRecord runs a select with captioned columns for a given condition and
 * returns null when it finds nothing or fails. The tests also check the searchable field list and
 * a load that meets a NULL count.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "core/clsLog.h"

namespace {

using Log = coretest::RecordTest<clsLog>;

void Write(clsLog& l, const QString& date, const QString& time, int32_t count, const QString& note) {
    l.FDate(date);
    l.FTime(time);
    l.FRecCnt(count);
    l.FOperator("admin");
    l.FNote(note);
    QString err;
    ASSERT_EQ(l.Add(err, 0), DB_ADDOK) << err.toStdString();
}

TEST_F(Log, TheDatabaseNumbersTheRows) {
    rec.FID(77);
    Write(rec, "2003-11-02", "08:00:05", 12, "大门: 开始'采集'");
    // Date and time share a line in VALUES, the count goes unquoted, and the quotes in the note
    // are doubled.
    EXPECT_EQ(statements.last(),
              "INSERT INTO T_Log\r( F_Date,F_Time,F_RecCnt,F_Operator,F_Note \r)\rVALUES(\r"
              "'2003-11-02','08:00:05'\r,12\r,'admin'\r,'大门: 开始''采集'''\r)");
    Write(rec, "2003-11-01", "09:00:00", 3, "b");
    EXPECT_EQ(Query("SELECT F_ID, F_Note FROM T_Log ORDER BY F_ID"),
              (QStringList{"1|大门: 开始'采集'", "2|b"}));

    // DoSearch with -1 orders by id, so row 1 comes first although its date is later than row 2's.
    ASSERT_EQ(rec.DoSearch(err, -1), DB_SELOK);  // by id
    EXPECT_EQ(rec.FID(), 1);
    EXPECT_EQ(rec.FTime(), "08:00:05");
    EXPECT_EQ(rec.FRecCnt(), 12);
    EXPECT_EQ(rec.FNote(), "大门: 开始'采集'");
    ASSERT_TRUE(rec.MoveNext());
    EXPECT_EQ(rec.FID(), 2);

    rec.FRecCnt(40);
    // MoveNext loaded row 2, and the update rewrites every column of that row, keyed by F_ID=2.
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    EXPECT_EQ(statements.last(),
              "UPDATE T_Log\rSET\rF_Date='2003-11-01'\r,F_Time='09:00:00'\r,F_RecCnt=40\r"
              ",F_Operator='admin'\r,F_Note='b'\rWHERE  F_ID=2");
    rec.FID(0);
    // No row has id 0, so nothing is updated and DB_UPDNONE comes back.
    EXPECT_EQ(rec.Update(err, 0), DB_UPDNONE);
    rec.FID(2);
    EXPECT_EQ(rec.Delete(err, 0), DB_DELOK);
    EXPECT_EQ(Query("SELECT F_ID FROM T_Log"), QStringList{"1"});
}

TEST_F(Log, WidthsOfTheTexts) {
    // Unlike the other record classes, which refuse long texts, these setters cut them: date to
    // 10, time to 8, operator to 10 and note to 100 characters.
    rec.FDate("2003-11-01 extra");
    rec.FTime("08:00:00.5");
    rec.FOperator("administrator");
    rec.FNote(QString(120, QChar(0x91C7)));  // 120 × 采
    EXPECT_EQ(rec.FDate(), "2003-11-01");
    EXPECT_EQ(rec.FTime(), "08:00:00");
    EXPECT_EQ(rec.FOperator(), "administra");
    EXPECT_EQ(rec.FNote(), QString(100, QChar(0x91C7)));
}

TEST_F(Log, SearchWithCaptions) {
    Write(rec, "2003-11-02", "08:00:00", 1, "c");
    Write(rec, "2003-11-01", "10:00:00", 2, "b");
    Write(rec, "2003-11-01", "09:00:00", 3, "a");
    // The condition is placed after where as given; rows are ordered by F_Date then F_Time,
    // compared as texts.
    ado::RecordsetPtr rs = rec.ExeSearchWithRecord("F_Operator='admin'");
    ASSERT_TRUE(rs);
    EXPECT_EQ(statements.last(),
              "select F_Date as 日期 ,F_Time as 时间,  F_RecCnt as 记录数 ,F_Operator as 操作员,"
              "F_Note as 备注,F_ID from T_Log where F_Operator='admin' order by F_Date,F_Time");
    // The captions become the column names, and F_ID comes last without a caption.
    EXPECT_EQ(rs->Columns(), (QStringList{"日期", "时间", "记录数", "操作员", "备注", "F_ID"}));
    EXPECT_EQ(rs->RecordCount(), 3);
    QStringList notes;
    for (const auto& row : rs->Rows()) notes << row[4].toString();
    EXPECT_EQ(notes, (QStringList{"a", "b", "c"}));  // by date, then time, as texts

    // An empty result gives nullptr, as do an empty condition, which leaves the statement broken,
    // and a missing connection; a valid condition matching nothing also gives nullptr.
    EXPECT_EQ(rec.ExeSearchWithRecord("F_Operator='nobody'"), nullptr);  // nothing, not an empty recordset
    EXPECT_EQ(rec.ExeSearchWithRecord(""), nullptr);                     // a broken statement
    EXPECT_EQ(rec.ExeSearchWithRecord("F_Note='O''Neil'"), nullptr);
    clsLog unconnected;
    EXPECT_EQ(unconnected.ExeSearchWithRecord("1=1"), nullptr);
}

TEST_F(Log, SearchableFields) {
    SQLFieldArray fields(2);
    ASSERT_TRUE(rec.GetSQLField(fields));
    // The array was created with two entries, yet six are expected: five searchable fields with
    // caption and type, then an all-empty entry.
    coretest::ExpectFields(fields, {{"F_Date", "日期", FT_DATE},
                                    {"F_Time", "时间", FT_CHAR},
                                    {"F_RecCnt", "记录数", FT_NUMERIC},
                                    {"F_Operator", "操作员", FT_CHAR},
                                    {"F_Note", "备注", FT_CHAR},
                                    {"", "", 0}});
}

// The column that cannot be read is emptied; the columns after it are still this row's, never left from
// what the object held before.
TEST_F(Log, ANullCountIsEmptiedAndTheRestIsThisRows) {
    conn.Execute(
        "CREATE TEMP VIEW V_Log AS SELECT 5 AS F_ID, '2003-11-01' AS F_Date, '08:00:00' AS F_Time, "
        "NULL AS F_RecCnt, 'op' AS F_Operator, 'n' AS F_Note");
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("SELECT * FROM V_Log", conn);
    rec.HRecordset(rs);
    // Values set before loading show that the load replaces them rather than leaving them.
    rec.FRecCnt(9);
    rec.FOperator("before");
    // The NULL count makes the load return DB_FAIL. FRecCnt is set to 0, and the other columns
    // still load from this row.
    EXPECT_EQ(rec.LoadFieldValue(err, 0), DB_FAIL);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(rec.FID(), 5);
    EXPECT_EQ(rec.FTime(), "08:00:00");
    EXPECT_EQ(rec.FRecCnt(), 0);
    EXPECT_EQ(rec.FOperator(), "op");
    EXPECT_EQ(rec.FNote(), "n");
    EXPECT_FALSE(rec.RowRead());
    // RowError adds the column's name in parentheses to the description, whereas the holiday
    // test's err holds the description alone.
    EXPECT_EQ(rec.RowError(), "Invalid use of Null（F_RecCnt）");
}

}  // namespace
