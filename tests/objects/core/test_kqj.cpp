/*
 * Tests clsKQJ, which keeps terminals in T_KQJ, one row per F_Name. FKey holds the name that
 * DoSearch, Update and Delete match, apart from FName, so an update can rename the row it finds by
 * its old name. Writes refuse any text longer than its column instead of cutting it.
 * TheAddrIsExist checks whether another terminal already has an address, and it replaces the
 * object's recordset with the rows it finds.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "core/clsKQJ.h"

namespace {

using KQJ = coretest::RecordTest<clsKQJ>;

// Every terminal is added with state 未知; the object is reused, so the last registered values stay
// in its properties.
void Register(clsKQJ& k, const QString& name, const QString& address) {
    k.FName(name);
    k.FAddress(address);
    k.FState("未知");
    QString err;
    ASSERT_EQ(k.Add(err, 0), DB_ADDOK) << err.toStdString();
}

TEST_F(KQJ, PortAndSpeedStayTheFormsColumns) {
    Register(rec, "O'Door", "1");
    // The INSERT names only name, address and state; F_Comm and F_CommSpeed are absent and read
    // back as 0.
    EXPECT_EQ(statements.last(),
              "INSERT INTO T_KQJ\r( F_Name,F_Address,F_State\r)\rVALUES(\r'O''Door'\r,'1'\r,'未知'\r)");
    EXPECT_EQ(Query("SELECT F_Comm, F_CommSpeed FROM T_KQJ"), QStringList{"0|0"});
    // Set directly so the update below can be shown to leave both columns as they are.
    conn.Execute("UPDATE T_KQJ SET F_Comm='2', F_CommSpeed='3'");

    // The old name goes in FKey for the WHERE clause, with its quote doubled there, while FName
    // carries the new name into SET.
    rec.FKey("O'Door");
    rec.FName("大门");
    rec.FAddress("12");
    rec.FState("正常");
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    EXPECT_EQ(statements.last(),
              "UPDATE T_KQJ\rSET\rF_Name='大门'\r,F_Address='12'\r,F_State='正常'\rWHERE  F_Name='O''Door'");
    EXPECT_EQ(Query("SELECT F_Name, F_Address, F_State, F_Comm, F_CommSpeed FROM T_KQJ"),
              QStringList{"大门|12|正常|2|3"});

    auto found = Fresh();
    found->FKey("大门");
    ASSERT_EQ(found->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(found->FAddress(), "12");
    EXPECT_EQ(found->FState(), "正常");
    found->FKey("大门");
    EXPECT_EQ(found->Delete(err, 0), DB_DELOK);
    EXPECT_EQ(found->Delete(err, 0), DB_DELNONE);
}

TEST_F(KQJ, WidthsAndWholeKeys) {
    const QString longName = QString(25, QChar(0x95E8));  // 25 × 门
    rec.FName(longName);
    rec.FAddress("1234");
    rec.FState("一二三四五六七八九十十一");
    // Kept whole; the write refuses the first text longer than its column, naming it, and writes nothing.
    EXPECT_EQ(rec.FName(), longName);
    EXPECT_EQ(rec.FAddress(), "1234");
    EXPECT_EQ(rec.FState(), "一二三四五六七八九十十一");
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    EXPECT_EQ(err, QStringLiteral("F_Name“%1”有25个字符，超过了能保存的20个字符。").arg(longName));
    rec.FName(longName.left(20));
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    EXPECT_EQ(err, QStringLiteral("F_Address“1234”有4个字符，超过了能保存的3个字符。"));
    rec.FAddress("123");
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    // None of the refused adds wrote a row.
    EXPECT_EQ(Query("select count(*) from T_KQJ"), QStringList{"0"});
    rec.FState("一二三四五六七八九十");
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);
    EXPECT_EQ(Query("select F_Name||'|'||F_Address||'|'||F_State from T_KQJ"),
              QStringList{longName.left(20) + "|123|一二三四五六七八九十"});
    // The key is matched whole: the 25-character key does not equal the stored 20-character name,
    // so nothing is found or deleted.
    rec.FKey(longName);
    EXPECT_EQ(rec.DoSearch(err, 0), DB_SELEMPTY);
    EXPECT_EQ(rec.Delete(err, 0), DB_DELNONE);
}

TEST_F(KQJ, AddressTakenByAnotherTerminal) {
    Register(rec, "A", "1");
    Register(rec, "B", "2");
    Register(rec, "O'C", "3");
    struct Case {
        const char* address;
        const char* key;
        bool taken;
    };
    const Case cases[] = {
        {"1", "A", false},   // its own row does not count
        {"1", "", true},     // adding: every row counts
        {"1", "   ", true},  // a key of blanks is no key
        {"01", "", false},   // compared as text
        {"2", "A", true},   {"3", "O'C", false}, {"3", "A", true}, {"9", "", false},
    };
    for (const Case& c : cases) {
        // taken starts opposite to the expected value, so a call that left it unset would fail the
        // check.
        bool taken = !c.taken;
        ASSERT_EQ(rec.TheAddrIsExist(c.address, c.key, taken, err), DB_OK) << c.address << "/" << c.key;
        EXPECT_EQ(taken, c.taken) << c.address << "/" << c.key;
    }
    bool taken = false;
    ASSERT_EQ(rec.TheAddrIsExist("1", "B", taken, err), DB_OK);
    // With a key, that terminal's own row is excluded through F_Name<>; with an empty or blank key
    // there is no exclusion, so adding counts every row.
    EXPECT_EQ(statements.last(), "select * from T_KQJ where F_AddRess='1' and F_Name<>'B'");

    // The object's recordset now holds the rows of the test, not those of a search before it.
    ASSERT_EQ(rec.DoSearch(err, -1), DB_SELOK);
    EXPECT_EQ(rec.HRecordCount(), 3);
    // The check runs its own select into the object's recordset, so the count falls from 3 rows to
    // the one row with address 2.
    ASSERT_EQ(rec.TheAddrIsExist("2", "", taken, err), DB_OK);
    EXPECT_EQ(rec.HRecordCount(), 1);

    clsKQJ unconnected;
    // Without a connection the call returns DB_FAIL, clears taken and fills err.
    EXPECT_EQ(unconnected.TheAddrIsExist("1", "", taken, err), DB_FAIL);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(KQJ, ListInNameOrder) {
    Register(rec, "b", "2");
    Register(rec, "A", "1");
    ASSERT_EQ(rec.DoSearch(err, -1), DB_SELOK);
    QStringList rows;
    for (; !rec.ISEOF(); rec.MoveNext()) rows << rec.FName() + "@" + rec.FAddress();
    // The rows were registered b then A, but they come back by name.
    EXPECT_EQ(rows, (QStringList{"A@1", "b@2"}));
}

}  // namespace
