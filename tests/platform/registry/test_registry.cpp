#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "registry/Registry.h"
#include "support/Child.h"
#include "support/SettingsStore.h"
#include "support/SmallDisk.h"

using registry::GetSetting;
using registry::SaveSetting;

class RegistryTest : public ::testing::Test {
protected:
    testsupport::TempSettingsStore store;
};

TEST_F(RegistryTest, MissingValuesGiveTheDefault) {
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName", "默认"), QStringLiteral("默认"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QString());
}

// Values come back exactly as they were saved, whatever characters they hold.
TEST_F(RegistryTest, ValuesRoundTripAsText) {
    const QString values[] = {"北京市海淀区, 中关村", "a;b=c",       "  blanks  ", "7.5",
                              "\"quoted\"",           "@Variant(x)", "true",       ""};
    int i = 0;
    for (const QString& v : values) {
        const QString key = QStringLiteral("K%1").arg(i++);
        ASSERT_TRUE(SaveSetting("PELKAM", "Setting", key, v));
        EXPECT_EQ(GetSetting("PELKAM", "Setting", key, "missing"), v) << v.toStdString();
    }
}

TEST_F(RegistryTest, ApplicationsAndSectionsAreSeparate) {
    SaveSetting("PELKAM", "Setting", "OwnName", "甲");
    SaveSetting("PELKAM", "Other", "OwnName", "乙");
    SaveSetting("OTHERAPP", "Setting", "OwnName", "丙");
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("甲"));
    EXPECT_EQ(GetSetting("PELKAM", "Other", "OwnName"), QStringLiteral("乙"));
    EXPECT_EQ(GetSetting("OTHERAPP", "Setting", "OwnName"), QStringLiteral("丙"));
}

TEST_F(RegistryTest, DeleteSettingRemovesKeyOrSection) {
    SaveSetting("PELKAM", "Setting", "A", "1");
    SaveSetting("PELKAM", "Setting", "B", "2");
    registry::DeleteSetting("PELKAM", "Setting", "A");
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "A", "gone"), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "B"), QStringLiteral("2"));
    registry::DeleteSetting("PELKAM", "Setting");
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "B", "gone"), QStringLiteral("gone"));
}

// A save that cannot be written whole (a file-size limit, as a nearly full disk gives) reports failure and
// leaves the store as it was; several values go together or not at all.
TEST_F(RegistryTest, ASaveThatCannotBeWrittenWholeChangesNothing) {
    ASSERT_TRUE(
        registry::SaveSettings("PELKAM", "Setting", {{"OwnName", "远大公司"}, {"OwnAddress", "北京"}}));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
            .fileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(before.size() + 10);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = registry::SaveSettings(
            "PELKAM", "Setting", {{"OwnName", QString(2000, QChar(0x8003))}, {"OwnPhone", "1"}});
        const char c = ok ? 'y' : 'n';
        ::_exit(::write(out[1], &c, 1) == 1 ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(out[0], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out[0]);
    ::close(out[1]);
    EXPECT_EQ(c, 'n') << "the cut save was reported as saved";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnPhone", "none"), QStringLiteral("none"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
}

// A store made read-only stays so: a save is refused, not made by replacing the file through its folder.
TEST_F(RegistryTest, AReadOnlyStoreIsNotReplaced) {
    ASSERT_TRUE(SaveSetting("PELKAM", "Setting", "OwnName", "远大公司"));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
            .fileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));
    EXPECT_FALSE(SaveSetting("PELKAM", "Setting", "OwnName", "新公司"));
    // Told why, in the settings file's own words.
    const QString told = registry::LastError();
    EXPECT_TRUE(told.startsWith(QStringLiteral("设置文件"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("没有写入权限"))) << told.toStdString();
    EXPECT_FALSE(QFileInfo(file).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
    QFile::setPermissions(file, readOnly | QFile::WriteOwner);
}

// A store on a read-only disk says so, as the export and the printout do, and keeps what it held.
TEST_F(RegistryTest, AStoreOnAReadOnlyDiskSaysTheDiskIsReadOnly) {
    ASSERT_TRUE(SaveSetting("PELKAM", "Setting", "OwnName", "远大公司"));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
            .fileName();
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const QString report = testsupport::InChild([&]() -> QString {
        if (!testsupport::OwnMounts() ||
            ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "skip";
        const bool saved = SaveSetting("PELKAM", "Setting", "OwnName", "新公司");
        return (saved ? QStringLiteral("saved|") : QStringLiteral("refused|")) + registry::LastError();
    });
    if (report == "skip") GTEST_SKIP() << "no read-only file system can be mounted here";
    EXPECT_TRUE(report.startsWith(QStringLiteral("refused|设置文件"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("（磁盘是只读的）"))) << report.toStdString();
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));
}
