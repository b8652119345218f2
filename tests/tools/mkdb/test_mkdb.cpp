#include <gtest/gtest.h>

#include <QFile>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ini/Ini.h"
#include "mkdb/MakeDatabase.h"
#include "support/TestFolder.h"

namespace {

QStringList Objects(ado::Connection& conn, const char* type) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type='%1' ORDER BY name").arg(QLatin1String(type)), conn);
    QStringList out;
    for (const auto& r : rs.Rows()) out << r[0].toString();
    return out;
}

TEST(MakeDatabase, HoldsEveryTableAndViewAndOpensOnlyWithItsKey) {
    testsupport::TempProgramFolder folder;
    QString message;
    ASSERT_TRUE(mkdb::MakeProgramDatabase(folder.DbPath(), folder.IniPath(), &message)) << message.toStdString();
    const QString key = ini::ReadString(folder.IniPath(), QStringLiteral("database"), QStringLiteral("password"));
    EXPECT_EQ(key.size(), 64);

    ado::Connection conn;
    conn.Open(folder.DbPath(), key);
    const QStringList tables = Objects(conn, "table");
    for (const char* t : {"T_Emp", "T_User", "T_Dept", "T_BCType", "T_RostCode", "T_Shift", "T_Holiday", "T_KQJ",
                          "T_Roster", "T_PBSet", "T_Prn", "T_Log", "T_KQ", "T_MTJ", "T_BJ", "T_CC", "T_JB", "T_SJ",
                          "T_WQ", "T_XJ", "T_Trans", "T_TransLost", "T_Collect"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    EXPECT_EQ(Objects(conn, "view"), (QStringList{"Q_BJ", "Q_CC", "Q_JB", "Q_KQ", "Q_SJ", "Q_Trans", "Q_WQ", "Q_XJ"}));
    conn.Close();

    // The file is encrypted: without the key it is not a database at all.
    QFile raw(folder.DbPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3"));
    ado::Connection plain;
    EXPECT_THROW(plain.Open(folder.DbPath(), QString()), ado::Error);

    // A second run leaves the database and the key alone.
    EXPECT_FALSE(mkdb::MakeProgramDatabase(folder.DbPath(), folder.IniPath(), &message));
    EXPECT_EQ(ini::ReadString(folder.IniPath(), QStringLiteral("DATABASE"), QStringLiteral("PASSWORD")), key);
    EXPECT_THROW(mkdb::CreateDatabase(folder.DbPath(), key), std::runtime_error);
}

TEST(MakeDatabase, UsesTheConfiguredKey) {
    testsupport::TempProgramFolder folder;
    folder.WriteFile("File/ZUZA.ini", "[DATABASE]\r\nPASSWORD=a passphrase\r\n");
    QString message;
    ASSERT_TRUE(mkdb::MakeProgramDatabase(folder.DbPath(), folder.IniPath(), &message));
    ado::Connection conn;
    EXPECT_NO_THROW(conn.Open(folder.DbPath(), QStringLiteral("a passphrase")));
}

}  // namespace
