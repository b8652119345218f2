/*
 * Checks the administrator seeded into a new database through the DbTest fixture's connection. Its
 * password is a pbkdf2-sha256 hash that verifies against the empty password and not against the
 * user name. Its rights field decodes through clsEncrypt to the all-rights text.
 */
#include <gtest/gtest.h>

#include "ado/Recordset.h"
#include "support/TestFolder.h"
#include "utils/PasswordHash.h"
#include "utils/clsEncrypt.h"

namespace {

using AdminSeed = testsupport::DbTest;

// A new database holds the administrator with an empty password and every right.
TEST_F(AdminSeed, NewDatabaseHoldsTheAdministrator) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("select F_ID, F_UserID, F_Pwd, F_Right from T_User"), conn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("F_ID")).toInt(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("F_UserID")).toString(), QStringLiteral("管理员"));
    const QString pwd = rs.Field(QStringLiteral("F_Pwd")).toString();
    EXPECT_TRUE(pwd.startsWith(QStringLiteral("pbkdf2-sha256$"))) << pwd.toStdString();
    EXPECT_TRUE(halvune::VerifyPassword(QString(), pwd));
    EXPECT_FALSE(halvune::VerifyPassword(QStringLiteral("管理员"), pwd));
    QString rights = rs.Field(QStringLiteral("F_Right")).toString();
    // The rights are stored encoded, and decoding gives "N" followed by the mask: 262143 is
    // kAllRights, as test_encrypt checks.
    EXPECT_EQ(clsEncrypt().DisencryptPassword(rights), QStringLiteral("N262143"));
}

}  // namespace
