/*
 * Tests clsUser against T_User. SetUp empties the table and the captured statements, so each test
 * starts from no users. The Add helper sets all five properties and asserts the insert succeeds.
 * The tests check which column names the row in each mode: F_ID, F_UserID, or all rows for -1.
 * USER_UPDATEPWD and USER_UPDATERIGHT write a single column, matched by login. Other tests cover
 * the unique login, texts too long for their columns, a stored password hash, and GetMaxID.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "core/clsUser.h"
#include "utils/PasswordHash.h"

namespace {

// The fresh database holds the administrator as F_ID 1; these tests start from an empty table.
class User : public coretest::RecordTest<clsUser> {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        conn.Execute("DELETE FROM T_User");
        // Clears the DELETE above, so the first statement a test checks is its own.
        statements.clear();
    }
    // The ASSERT ends only this helper on failure; the calling test goes on.
    void Add(int16_t id, const QString& login, const QString& name = "n", const QString& pwd = "p",
             const QString& right = "r") {
        rec.FID(id);
        rec.FUserID(login);
        rec.FName(name);
        rec.FPwd(pwd);
        rec.FRight(right);
        ASSERT_EQ(rec.Add(err, 0), DB_ADDOK) << err.toStdString();
    }
};

TEST_F(User, AddAndFindByIdOrLogin) {
    Add(2, "zhang", "张'三", "pw", "rights");
    // The column order is F_ID, F_UserID, F_Name, F_Pwd, F_Right, and the apostrophe in the name
    // is doubled.
    EXPECT_EQ(statements.last(),
              "INSERT INTO T_User\r( F_ID,F_UserID,F_Name,F_Pwd,F_Right \r)\rVALUES(\r"
              "2,'zhang'\r,'张''三'\r,'pw'\r,'rights'\r)");
    Add(1, "admin");
    struct Case {
        int32_t mode;
        int16_t id;
        const char* login;
        const char* where;
        QStringList found;
    };
    // Mode -1 lists all users by login. USER_BYID, USER_UPDATEPWD and mode 0 name the row by F_ID,
    // so mode 0 finds admin although the login says zhang. USER_BYUSERID names it by login.
    const Case cases[] = {
        {-1, 0, "", " 1=1 ORDER BY F_UserID ", {"admin", "zhang"}},
        {USER_BYID, 2, "", " F_ID=2", {"zhang"}},
        {USER_BYUSERID, 0, "ZHANG", " F_UserID='ZHANG'", {"zhang"}},  // login names match without case
        {0, 1, "zhang", " F_ID=1", {"admin"}},
        {USER_UPDATEPWD, 1, "", " F_ID=1", {"admin"}},
    };
    for (const Case& c : cases) {
        auto u = Fresh();
        u->FID(c.id);
        u->FUserID(c.login);
        EXPECT_EQ(u->GetWhereString(c.mode), c.where);
        ASSERT_EQ(u->DoSearch(err, c.mode), DB_SELOK) << c.mode;
        QStringList found;
        for (; !u->ISEOF(); u->MoveNext()) found << u->FUserID();
        EXPECT_EQ(found, c.found) << c.mode;
    }
    auto u = Fresh();
    u->FID(2);
    ASSERT_EQ(u->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(u->FName(), "张'三");
    EXPECT_EQ(u->FRight(), "rights");
}

TEST_F(User, LoginNamesAreUnique) {
    Add(1, "admin");
    rec.FID(2);
    // rec still holds the login "admin", so the insert with F_ID 2 breaks the unique login. err
    // carries the database message with a numeric code in parentheses.
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    EXPECT_TRUE(err.contains("UNIQUE")) << err.toStdString();
    EXPECT_TRUE(err.endsWith("(-2147467259)")) << err.toStdString();
    EXPECT_EQ(Query("SELECT F_ID FROM T_User"), QStringList{"1"});
}

TEST_F(User, PasswordAndRightsAreSavedAloneByLogin) {
    Add(1, "admin", "管理员", "old", "R1");
    Add(2, "li", "李", "lp", "R2");
    auto u = Fresh();
    u->FID(99);  // not used by these two modes
    u->FUserID("admin");
    u->FPwd("new'pw");
    u->FRight("R9");
    u->FName("ignored");
    ASSERT_EQ(u->Update(err, USER_UPDATEPWD), DB_UPDOK);
    // Only F_Pwd is written, matched by login; F_ID and the other properties play no part.
    EXPECT_EQ(statements.last(), "UPDATE T_User\rSET\rF_Pwd='new''pw'WHERE  F_UserID='admin'");
    ASSERT_EQ(u->Update(err, USER_UPDATERIGHT), DB_UPDOK);
    EXPECT_EQ(statements.last(), "UPDATE T_User\rSET\rF_Right='R9'WHERE  F_UserID='admin'");
    EXPECT_EQ(Query("SELECT F_ID, F_UserID, F_Name, F_Pwd, F_Right FROM T_User ORDER BY F_ID"),
              (QStringList{"1|admin|管理员|new'pw|R9", "2|li|李|lp|R2"}));
    u->FUserID("nobody");
    // A login no row holds changes nothing in either mode.
    EXPECT_EQ(u->Update(err, USER_UPDATEPWD), DB_UPDNONE);
    EXPECT_EQ(u->Update(err, USER_UPDATERIGHT), DB_UPDNONE);

    // Any other mode rewrites the row of FID, the login name included.
    u->FID(2);
    // Mode 0 names the row by F_ID 2 and rewrites every column, the login included.
    u->FUserID("wang");
    u->FName("王");
    u->FPwd("wp");
    u->FRight("R3");
    ASSERT_EQ(u->Update(err, 0), DB_UPDOK);
    EXPECT_EQ(statements.last(),
              "UPDATE T_User\rSET\rF_UserID='wang'\r,F_Name='王'\r,F_Pwd='wp'\r,F_Right='R3'\rWHERE  F_ID=2");
    EXPECT_EQ(Query("SELECT F_UserID FROM T_User ORDER BY F_ID"), (QStringList{"admin", "wang"}));
}

TEST_F(User, DeleteByLoginOrById) {
    Add(1, "admin");
    Add(2, "li");
    Add(3, "wang");
    auto u = Fresh();
    u->FID(3);
    u->FUserID("li");
    ASSERT_EQ(u->Delete(err, USER_BYUSERID), DB_DELOK);
    EXPECT_EQ(statements.last(), "DELETE FROM T_User\rWHERE  F_UserID='li'");
    ASSERT_EQ(u->Delete(err, 0), DB_DELOK);
    EXPECT_EQ(statements.last(), "DELETE FROM T_User\rWHERE  F_ID=3");
    EXPECT_EQ(u->Delete(err, USER_BYUSERID), DB_DELNONE);
    EXPECT_EQ(Query("SELECT F_UserID FROM T_User"), QStringList{"admin"});
}

TEST_F(User, StoredTextsAndWidths) {
    // Texts longer than their columns are kept whole and refused by the writes, naming the column; the
    // rights alone are refused as well.
    rec.FID(1);
    rec.FPwd("p");
    rec.FRight(QString(200, QChar('1')));
    rec.FUserID("administrator");
    rec.FName(QString(25, QChar(0x738B)));
    EXPECT_EQ(rec.FUserID(), "administrator");
    EXPECT_EQ(rec.FName(), QString(25, QChar(0x738B)));
    // With both the login and the name too long, the message names F_UserID.
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    EXPECT_EQ(err, "F_UserID“administrator”有13个字符，超过了能保存的10个字符。");
    rec.FUserID("admin");
    rec.FName("n");
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    EXPECT_EQ(
        err,
        QStringLiteral("F_Right“%1”有200个字符，超过了能保存的180个字符。").arg(QString(200, QChar('1'))));
    // The rights-only update applies the same 180-character check and writes nothing.
    EXPECT_EQ(rec.Update(err, USER_UPDATERIGHT), DB_UPDERR);
    EXPECT_EQ(Query("select count(*) from T_User"), QStringList{"0"});

    // A login another program stored longer than its column names its own row whole when its rights or
    // password are saved alone: never the row of the login it would be cut to.
    conn.Execute("insert into T_User(F_ID,F_UserID,F_Right) values(5,'administrator','old')");
    conn.Execute("insert into T_User(F_ID,F_UserID,F_Right) values(6,'administra','theirs')");
    auto other = Fresh();
    other->FUserID("administrator");
    other->FRight("new");
    // Matching by the whole 13-character login changes row 5 only; row 6 keeps "theirs".
    ASSERT_EQ(other->Update(err, USER_UPDATERIGHT), DB_UPDOK) << err.toStdString();
    EXPECT_EQ(Query("select F_UserID||'|'||F_Right from T_User order by F_ID"),
              (QStringList{"administrator|new", "administra|theirs"}));

    // A password is kept as its salted hash, which fits the column whole.
    const QString hash = halvune::HashPassword("秘密'pw", 1000);
    // F_ID 1 is free again, since only rows 5 and 6 were written above.
    Add(1, "admin", "管理员", hash, "R");
    auto u = Fresh();
    u->FID(1);
    ASSERT_EQ(u->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(u->FPwd(), hash);
    EXPECT_TRUE(halvune::VerifyPassword("秘密'pw", u->FPwd()));
}

TEST_F(User, GetMaxID) {
    // next is int16_t: an empty table gives 1, and ids 1, 2 and 5 give 6 without filling the gap.
    // At 32767, the int16 maximum, the call throws ado::Error.
    int16_t next = 0;
    QString msg = "kept";
    ASSERT_EQ(rec.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 1);
    Add(1, "a");
    Add(2, "b");
    Add(5, "c");
    ASSERT_EQ(rec.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 6);
    EXPECT_EQ(msg, "kept");
    Add(32767, "d");
    EXPECT_THROW(rec.GetMaxID(next, msg), ado::Error);
}

}  // namespace
