#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ini/Ini.h"
#include "mkdb/MakeDatabase.h"
#include "support/TestFolder.h"

namespace {

QStringList Objects(ado::Connection& conn, const char* type) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type='%1' ORDER BY name")
                .arg(QLatin1String(type)),
            conn);
    QStringList out;
    for (const auto& r : rs.Rows()) out << r[0].toString();
    return out;
}

TEST(MakeDatabase, HoldsEveryTableAndViewAndOpensOnlyWithItsKey) {
    testsupport::TempProgramFolder folder;
    QString message;
    ASSERT_TRUE(mkdb::MakeProgramDatabase(folder.DbPath(), folder.IniPath(), &message))
        << message.toStdString();
    const QString key =
        ini::ReadString(folder.IniPath(), QStringLiteral("database"), QStringLiteral("password"));
    EXPECT_EQ(key.size(), 64);

    ado::Connection conn;
    conn.Open(folder.DbPath(), key);
    const QStringList tables = Objects(conn, "table");
    for (const char* t :
         {"T_Emp",    "T_User",  "T_Dept", "T_BCType", "T_RostCode", "T_Shift",     "T_Holiday", "T_KQJ",
          "T_Roster", "T_PBSet", "T_Prn",  "T_Log",    "T_KQ",       "T_MTJ",       "T_BJ",      "T_CC",
          "T_JB",     "T_SJ",    "T_WQ",   "T_XJ",     "T_Trans",    "T_TransLost", "T_Collect"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    EXPECT_EQ(Objects(conn, "view"),
              (QStringList{"Q_BJ", "Q_CC", "Q_JB", "Q_KQ", "Q_SJ", "Q_Trans", "Q_WQ", "Q_XJ"}));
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

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 07777;
    return st.st_mode & 07777;
}

// A new program folder's key and data are its owner's alone; in a folder shared with a group they are the
// group's too, never anybody else's. Checked on the files' modes (the tests may run as root, who reads
// everything).
TEST(MakeDatabase, KeyAndDataAreNotReadableByOtherUsers) {
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t file, data,
            settings;  // settings: the folder of the INI, which the group must be able to rewrite
    } cases[] = {
        {"private", 0755, 0600, 0700, 0755},
        {"group shared", 02775, 0660, 02770, 02775},
        {"group writable", 0770, 0660, 02770, 02775},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString root = tmp.filePath("prog");
        ASSERT_TRUE(QDir().mkpath(root + "/File"));
        ASSERT_EQ(::chmod(QFile::encodeName(root + "/File").constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), c.folderMode), 0);
        // The INI as the build lays it out, before the key is written into it.
        QFile::copy(QStringLiteral(VORENTA_SOURCE_DIR "/resources/ZUZA.ini"), root + "/File/ZUZA.ini");
        ::chmod(QFile::encodeName(root + "/File/ZUZA.ini").constData(), 0644);
        QString message;
        ASSERT_TRUE(mkdb::MakeProgramDatabase(root + "/Data/Pelkam.mdb", root + "/File/ZUZA.ini", &message))
            << message.toStdString();
        EXPECT_EQ(ModeOf(root + "/File/ZUZA.ini"), c.file);
        EXPECT_EQ(ModeOf(root + "/Data/Pelkam.mdb"), c.file);
        EXPECT_EQ(ModeOf(root + "/Data"), c.data);
        EXPECT_EQ(ModeOf(root + "/File"), c.settings);
        EXPECT_EQ(ModeOf(root + "/Data/Pelkam.mdb") & 07, 0u);
        EXPECT_EQ(QDir(root + "/Data").entryList(QDir::Files), QStringList{"Pelkam.mdb"});
    }
}

// An INI file that already holds the key keeps the rights its owner gave it.
TEST(MakeDatabase, AKeyedIniKeepsItsRights) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("prog");
    ASSERT_TRUE(QDir().mkpath(root + "/File"));
    const QString ini = root + "/File/ZUZA.ini";
    ASSERT_TRUE(ini::WriteString(ini, "DATABASE", "PASSWORD", mkdb::NewRandomKey()));
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    QString message;
    ASSERT_TRUE(mkdb::MakeProgramDatabase(root + "/Data/Pelkam.mdb", ini, &message));
    EXPECT_EQ(ModeOf(ini), 0640u);
    // The program rewriting a setting keeps them too.
    ASSERT_TRUE(ini::WriteString(ini, "QUELVIXSET", "PORTCOM", "2"));
    EXPECT_EQ(ModeOf(ini), 0640u);
}

}  // namespace
