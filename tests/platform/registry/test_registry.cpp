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
#include <QTemporaryDir>

#include "registry/Registry.h"
#include "support/Child.h"
#include "support/SettingsStore.h"
#include "support/SmallDisk.h"
#include "support/Syscalls.h"
#include "ui/ScratchFile.h"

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

// A save killed half way (at the rename that puts QSettings' new file in place, in a forked child) leaves
// its own locked folder beside the store and nothing else; the next save removes it, and neither the
// user's files named like the save's nor the folder of a save another process is still making. The store
// holds what it held, then what the next save wrote.
TEST_F(RegistryTest, ASaveKilledHalfWayLeavesNothingOnceTheNextSaveHasRun) {
    ASSERT_TRUE(SaveSetting("PELKAM", "Setting", "OwnName", "远大公司"));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
            .fileName();
    const QDir dir(QFileInfo(file).absolutePath());
    const auto entries = [&] {
        return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
    };
    // The user's: an older save's name form, a folder named like the save's, and a save's folder (exactly
    // so named, its writer gone) the user put a file of his own into.
    const QString hex = "0123456789abcdef0123456789abcdef";
    const QStringList mine = {".PELKAM.conf.AbCdEf", ".PELKAM.conf-notes.parts/PELKAM.conf",
                              ".PELKAM.conf-" + hex + ".parts/notes.txt"};
    for (const QString& name : mine) {
        ASSERT_TRUE(dir.mkpath(QFileInfo(dir.filePath(name)).path()));
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("mine: " + name.toUtf8()), 6 + name.toUtf8().size());
    }
    // A save of another program of this user, in the middle of its write.
    const testsupport::Made live = testsupport::MadeInChild(
        [&] {
            auto* work = new ui::ScratchFile;
            return work->MakeFolder(dir.path(), QFileInfo(file).fileName()) ? work->Path() : QString();
        },
        true);
    // Ended on every way out: an orphan holding the test's output open would keep it from ending.
    const struct Ender {
        pid_t pid;
        ~Ender() { testsupport::EndHolder(pid); }
    } ender{live.holder};
    ASSERT_TRUE(QFileInfo(live.path).isDir());
    const QStringList before = entries();

    const QString report = testsupport::InChild([&]() -> QString {
        if (!testsupport::FilterSyscalls(false, true)) return "skip";
        return registry::SaveSettings("PELKAM", "Setting", {{"OwnName", "新公司"}, {"OwnPhone", "1"}})
                   ? "saved"
                   : "refused";
    });
    if (report == "skip") GTEST_SKIP() << "the kernel here cannot stop a process at its rename";
    ASSERT_EQ(report, QStringLiteral("child ended with status %1").arg(SIGKILL));
    QStringList left = entries();
    for (const QString& name : before) left.removeAll(name);
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    // What QSettings had made of the copy: the copy, its lock, its new file not yet renamed.
    EXPECT_GE(QDir(dir.filePath(left[0])).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << QDir(dir.filePath(left[0])).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));

    ASSERT_TRUE(SaveSetting("PELKAM", "Setting", "OwnPhone", "2"));
    EXPECT_EQ(entries(), before);
    for (const QString& name : mine) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), "mine: " + name.toUtf8());
    }
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnPhone"), QStringLiteral("2"));
}

// A store that is a symbolic link to a file kept elsewhere (a folder of the user's own settings) stays a
// link after a save: the file it leads to holds the new value beside the old one, and nothing is left
// beside either.
TEST_F(RegistryTest, AStoreThatIsALinkIsSavedThroughIt) {
    ASSERT_TRUE(SaveSetting("PELKAM", "Setting", "OwnName", "远大公司"));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
            .fileName();
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("PELKAM.conf");
    ASSERT_TRUE(QFile::rename(file, real));
    ASSERT_TRUE(QFile::link(real, file));
    const auto entries = [](const QString& dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
    };
    const QStringList here = entries(QFileInfo(file).absolutePath()), there = entries(elsewhere.path());

    ASSERT_TRUE(SaveSetting("PELKAM", "Setting", "OwnPhone", "010-1234")) << registry::LastError().toStdString();
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), real);
    const QSettings stored(real, QSettings::IniFormat);
    EXPECT_EQ(stored.value("Setting/OwnName").toString(), QStringLiteral("远大公司"));
    EXPECT_EQ(stored.value("Setting/OwnPhone").toString(), QStringLiteral("010-1234"));
    EXPECT_EQ(GetSetting("PELKAM", "Setting", "OwnPhone"), QStringLiteral("010-1234"));
    EXPECT_EQ(entries(QFileInfo(file).absolutePath()), here);
    EXPECT_EQ(entries(elsewhere.path()), there);
}
