// Files the program finds beside its own: only the names it makes, proven its own and dead, ever go.
#include <fcntl.h>
#include <linux/loop.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "MaintTest.h"
#include "excel/Workbook.h"
#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "mkdb/MakeDatabase.h"
#include "registry/Registry.h"
#include "shell/frmMBet.h"
#include "shell/frmResto.h"
#include "shell/modDataBase.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "support/Child.h"
#include "support/FolderContents.h"
#include "support/MsgBoxRecorder.h"
#include "support/SettingsStore.h"
#include "support/SmallDisk.h"
#include "support/Syscalls.h"
#include "support/Widgets.h"
#include "ui/Leftover.h"
#include "ui/MsgBox.h"
#include "ui/ScratchFile.h"

using namespace mainttest;
using testsupport::EndHolder;
using testsupport::FolderContents;
using testsupport::Made;
using testsupport::TempDirVar;
using testsupport::requireChild;

namespace {

// A scratch file made as the program makes it, in a forked child: killed while it holds it (what a writer
// killed on its way leaves), or alive and holding it until EndHolder.
Made MakeScratch(const QString& folder, const QString& kind, bool alive, bool remember = false) {
    return testsupport::MadeInChild(
        [&] {
            // Held to the child's end: its own end would remove the file.
            auto* made = new ui::ScratchFile;
            if (!made->MakeFile(folder, kind, nullptr, remember)) return QString();
            (void)!::write(made->Fd(), "scratch", 7);
            return made->Path();
        },
        alive);
}

bool Exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

ino_t Inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class LeftoverTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder.Path("tmp")) && QDir().mkpath(folder.Path("exports")));
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        AddEmployee(*gConn, "001", "张三");
    }
    void TearDown() override {
        for (const Made& m : live) EndHolder(m.holder);
        ProgramFolderTest::TearDown();
    }

    // Files of the user's named like the program's, in every folder the program sweeps or writes in:
    // relative path → bytes. The restore's and repair's copies' own names, with their journals' names;
    // Pelkam.mdb.old, a second name the user gave the database file himself; Pelkam.mdb.old-2, the user's
    // own copy of the database, with its own data.
    std::map<QString, QByteArray> PutUsersFiles() {
        const QString today = DefaultBackupFileName(QDate::currentDate());
        const QString hex = "0123456789abcdef0123456789abcdef";
        std::map<QString, QByteArray> files;
        for (const QString& name : {QString("Data/tmpKAO.mdb.mine"),
                                    QString("Data/tmpResto.mdb.keep"),
                                    QString("Data/tmpResto.Ab12Cd"),
                                    QString("Data/tmpKAO.mdb2"),
                                    QString("Data/tmpKAOsrc.mdb.old"),
                                    QString("Data/tmpKAOsrc.mdbx"),
                                    QString("Data/2026121.bak.part"),
                                    "Data/" + today + ".part",
                                    QString("Data/.bak-notes.tmp"),
                                    "Data/.bak-" + hex.toUpper() + ".tmp",
                                    QString("Data/.Pelkam.mdb-1234.tmp"),
                                    QString("Data/Pelkam.mdb.older"),
                                    QString("Data/Pelkam.mdb.old-02"),
                                    QString("Data/.Pelkam.mdb.old.id"),
                                    QString("File/.ZUZA.ini.notes.tmp"),
                                    QString("File/.ZUZA.ini.1x2y.tmp"),
                                    QString("File/.ZUZA.ini-draft.tmp"),
                                    QString("exports/.xlsx-notes.tmp"),
                                    QString("tmp/.where-notes.tmp"),
                                    QString("tmp/.xlsx-1234.tmp"),
                                    QString("Data/tmpResto.mdb"),
                                    QString("Data/tmpResto.mdb-journal"),
                                    QString("Data/tmpKAO.mdb"),
                                    QString("Data/tmpKAO.mdb-journal"),
                                    QString("Data/tmpKAOsrc.mdb"),
                                    QString("Data/tmpKAOsrc.mdb-wal"),
                                    QString("Data/.Pelkam.mdb-notes.parts/tmpKAO.mdb")}) {
            files[name] = "mine: " + name.toUtf8();
            folder.WriteFile(name, files[name]);
        }
        // A second name of the database file (the same file), as the program would give it, but without its
        // record: the user's.
        const QString link = folder.Path("Data/Pelkam.mdb.old");
        EXPECT_EQ(::link(QFile::encodeName(folder.DbPath()).constData(), QFile::encodeName(link).constData()),
                  0);
        files["Data/Pelkam.mdb.old"] = ReadAll(link);
        usersLink = Inode(link);
        // A copy of the database kept before maintenance, then changed: its own content.
        const QString copy = folder.Path("Data/Pelkam.mdb.old-2");
        EXPECT_TRUE(QFile::copy(folder.DbPath(), copy));
        {
            ado::Connection c;
            c.Open(copy, testsupport::TestDbKey(), ado::Connection::kDefaultBusyTimeoutMs,
                   ado::Connection::Mark::None);
            AddEmployee(c, "900", "用户的副本");
        }
        files["Data/Pelkam.mdb.old-2"] = ReadAll(copy);
        return files;
    }
    void ExpectUsersFilesKept(const std::map<QString, QByteArray>& files) {
        for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(Exists(folder.Path(name))) << name.toStdString();
            EXPECT_EQ(ReadAll(folder.Path(name)), bytes) << name.toStdString();
        }
        EXPECT_EQ(Inode(folder.Path("Data/Pelkam.mdb.old")), usersLink) << "the user's second name";
    }

    // What a restore or repair killed on its way leaves beside the database (the job's folder with its
    // copies, a second name that is still the database file itself with its record, a copy not yet under
    // its second name, a record of a second name whose file is gone) and in the backup folder (a repair's
    // unfinished backup). The user's own second names hold ".old" and ".old-2".
    QStringList LeaveStoppedJobsFiles() {
        QStringList made = {
            LeaveStoppedJob(folder.DbPath(), {"tmpResto.mdb", "tmpResto.mdb-journal"}),
            LeaveStoppedJob(folder.DbPath(), {"tmpKAO.mdb", "tmpKAO.mdb-journal", "tmpKAOsrc.mdb"})};
        ui::FileIdentity st;
        EXPECT_TRUE(ui::IdentityOf(folder.DbPath(), &st));
        // As the swap gives it: the record first, then the second link.
        const QString second = ui::SecondNameOf(folder.DbPath(), 3);
        EXPECT_TRUE(ui::WriteRecord(second, st));
        EXPECT_EQ(
            ::link(QFile::encodeName(folder.DbPath()).constData(), QFile::encodeName(second).constData()), 0);
        made << second << ui::RecordOf(second);
        const QString gone = ui::SecondNameOf(folder.DbPath(), 4);
        EXPECT_TRUE(ui::WriteRecord(gone, st));
        made << ui::RecordOf(gone);
        made << MakeScratch(folder.Path("Data"), "bak", false).path;
        made << MakeScratch(folder.Path("Data"), "Pelkam.mdb", false).path;
        return made;
    }
    // An export and a printout killed while writing into the export folder.
    QStringList LeaveStoppedExports() {
        return {MakeScratch(folder.Path("exports"), "xlsx", false, true).path,
                MakeScratch(folder.Path("exports"), "printout", false, true).path};
    }
    QStringList LeaveStoppedSettingsSave() {
        return {MakeScratch(folder.Path("File"), "ZUZA.ini", false).path};
    }

    void Restart() {
        if (gConn) gConn->Close();
        boxes.Clear();
        ASSERT_TRUE(OpenDatabase());
    }
    // `told`: what the reopening of the database tells on the way, if anything.
    void Repair(const QString& told = QString()) {
        frmMBet repair;
        boxes.Clear();
        requireChild<QPushButton>(&repair, "cmdOK")->click();
        const QStringList prompts = Prompts();
        ASSERT_EQ(prompts.size(), told.isEmpty() ? 2 : 3) << prompts.join("\n").toStdString();
        if (!told.isEmpty()) {
            EXPECT_EQ(prompts.at(1), told);
        }
        EXPECT_TRUE(prompts.last().startsWith("数据修复与压缩成功！")) << prompts.last().toStdString();
    }
    void Restore(const QString& source, const QString& told = QString()) {
        frmResto resto;
        requireChild<QLineEdit>(&resto, "txtFileName")->setText(source);
        boxes.Clear();
        requireChild<QPushButton>(&resto, "cmdOK")->click();
        QStringList expected{"您确定要执行恢复？", "恢复成功！"};
        if (!told.isEmpty()) expected.insert(1, told);
        EXPECT_EQ(Prompts(), expected);
    }
    void SaveSettings() {
        ASSERT_TRUE(WriteIniString("OPTION", "LASTUSER", "管理员", folder.IniPath()));
        EXPECT_TRUE(ReadAll(folder.IniPath()).contains("LASTUSER=管理员"));
    }

    TempDirVar tmpdir{folder.Path("tmp")};
    testsupport::TempSettingsStore store;
    std::vector<Made> live;
    ino_t usersLink = 0;
};

// A user's copy of the database and files named like the program's scratch, beside the program's own
// leftovers of stopped jobs: a start, a settings save, a repair and a restore leave every user file byte
// for byte and remove every leftover, and the repair and the restore are done.
TEST_F(LeftoverTest, AStartASaveARepairAndARestoreRemoveOnlyTheProgramsOwnLeftovers) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    AddEmployee(*gConn, "002", "李四");
    const auto users = PutUsersFiles();
    const QStringList genuine = QStringList() << LeaveStoppedJobsFiles() << LeaveStoppedExports()
                                              << LeaveStoppedSettingsSave();
    for (const QString& g : genuine) ASSERT_TRUE(Exists(g)) << g.toStdString();

    Restart();
    // The user's own copy is no database the program kept: nothing to tell.
    EXPECT_EQ(Prompts(), QStringList{});
    SaveSettings();
    Repair();
    EXPECT_EQ(Employees(), (QStringList{"001", "002"}));
    Restore(folder.Path("b.bak"));
    EXPECT_EQ(Employees(), QStringList{"001"});
    Restart();
    EXPECT_EQ(Prompts(), QStringList{});

    ExpectUsersFilesKept(users);
    for (const QString& g : genuine) EXPECT_FALSE(Exists(g)) << g.toStdString();
    // No second name, record, folder or copy of the program's is left beside the database.
    QStringList data = QDir(folder.Path("Data"))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const auto& [name, bytes] : users) data.removeAll(name.section('/', 1, 1));
    data.removeAll("Pelkam.mdb");
    data.removeAll("Pelkam.mdb.lock");
    data.removeAll(DefaultBackupFileName(QDate::currentDate()));
    EXPECT_EQ(data, QStringList{});
    EXPECT_EQ(ended, 0);
}

// Every place that removes files, one row each: it removes the program's dead leftovers in the folders it
// sweeps, and keeps the users' look-alikes (byte for byte) and the scratch a running writer holds.
TEST_F(LeftoverTest, EveryCallerRemovesOnlyDeadLeftoversOfItsOwnNames) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    const auto users = PutUsersFiles();
    // Writers that go on running hold their scratch throughout; forked with the database closed, so that
    // they hold nothing of the program's but that.
    gConn->Close();
    for (const auto& [where, kind] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Data", "bak"},
                                                                    {"Data", "Pelkam.mdb"},
                                                                    {"File", "ZUZA.ini"},
                                                                    {"exports", "xlsx"},
                                                                    {"exports", "printout"},
                                                                    {"tmp", "xlsx"}}) {
        live.push_back(MakeScratch(folder.Path(where), kind, true, true));
        ASSERT_TRUE(Exists(live.back().path));
    }
    // A restore or repair of another workstation in the middle of its copy.
    live.push_back(testsupport::MadeInChild(
        [&] {
            auto* job = new dbjob::JobFolder(folder.DbPath());
            QFile copy(job->Path("tmpKAO.mdb"));
            return copy.open(QIODevice::WriteOnly) && copy.write("copy") == 4 ? job->Folder() : QString();
        },
        true));
    ASSERT_TRUE(Exists(live.back().path));
    ASSERT_TRUE(OpenDatabase());
    struct Caller {
        const char* what;
        std::function<QStringList()> leave;
        std::function<void()> run;
    };
    const Caller callers[] = {
        {"the start", [&] { return LeaveStoppedJobsFiles() << LeaveStoppedExports(); }, [&] { Restart(); }},
        {"a settings save", [&] { return LeaveStoppedSettingsSave(); }, [&] { SaveSettings(); }},
        {"a repair", [&] { return LeaveStoppedJobsFiles(); }, [&] { Repair(); }},
        {"a restore", [&] { return LeaveStoppedJobsFiles(); }, [&] { Restore(folder.Path("b.bak")); }},
        {"an export", [&] { return LeaveStoppedExports(); },
         [&] {
             excel::Workbook book;
             book.SetText(0, 0, "考勤");
             QString error;
             ASSERT_TRUE(book.Save(folder.Path("exports/out.xlsx"), &error)) << error.toStdString();
         }},
        {"a printout to a file", [&] { return LeaveStoppedExports(); },
         [&] {
             const auto pdf =
                 olvaster::OpenPdfFile(folder.Path("exports/out.pdf"), olvaster::PrinterRequest{});
             pdf->StartDoc(1, 0, 0);
             pdf->Print("考勤");
             pdf->EndDoc();
         }},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.what);
        const QStringList dead = c.leave();
        for (const QString& d : dead) ASSERT_TRUE(Exists(d)) << d.toStdString();
        c.run();
        for (const QString& d : dead) EXPECT_FALSE(Exists(d)) << d.toStdString();
        for (const Made& m : live) EXPECT_TRUE(Exists(m.path)) << m.path.toStdString();
        ExpectUsersFilesKept(users);
        // Whatever a row left that it does not sweep goes with the start, for the next row.
        Restart();
    }
    EXPECT_EQ(ended, 0);
}

// A restore or repair stopped after it replaced the database leaves the database as it was under a second
// name, with the record the program wrote of it. The start tells that one, once, and not a user's file under
// the same kind of name; the restore dialog offers it; the next repair and restore keep it and the user's
// files, and their reopening of the database tells nothing, whether the restore succeeds or fails.
TEST_F(LeftoverTest, ADatabaseAStoppedJobKeptIsToldOnceAndKeptAUsersCopyIsNeither) {
    const auto users = PutUsersFiles();
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    gConn->Close();
    // The state a swap leaves when stopped right after the new file took the database's name: the old
    // file under the first free second name (the user's files hold ".old" and ".old-2"), recorded, and a
    // new file.
    const QString db = folder.DbPath();
    const QString kept = ui::SecondNameOf(db, 3);
    ui::FileIdentity st;
    ASSERT_TRUE(ui::IdentityOf(db, &st));
    ASSERT_TRUE(ui::WriteRecord(kept, st));
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(kept).constData()), 0);
    ASSERT_TRUE(QFile::copy(db, folder.Path("Data/new.mdb")));
    ASSERT_EQ(::rename(QFile::encodeName(folder.Path("Data/new.mdb")).constData(),
                       QFile::encodeName(db).constData()),
              0);
    ASSERT_NE(Inode(kept), Inode(db));
    const QByteArray keptBytes = ReadAll(kept);
    const QString told =
        QStringLiteral(
            "上次的数据恢复或数据修复与压缩替换数据库后，替换前的数据库留在：\r\n\r\n%1\r\n\r\n"
            "如需要替换前的数据，可用[数据库恢复]恢复该文件；不需要时可删除该文件。")
            .arg(QDir::toNativeSeparators(kept));

    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{told});
    {
        // The restore dialog's second filter offers it; the first stays the backups'.
        frmResto resto;
        const QStringList filters = resto.cdgFile()->nameFilters();
        ASSERT_EQ(filters, (QStringList{"恢复文件 (*.bak *.BAK)", "替换前的数据库 (*.mdb.old *.mdb.old-*)"}));
        EXPECT_TRUE(QDir::match(QStringList{"*.mdb.old", "*.mdb.old-*"}, QFileInfo(kept).fileName()));
    }
    // Told once: the repair's and the restores' reopening of the database tell nothing of it, a failed
    // restore's neither, and it stays.
    Repair();
    folder.WriteFile("garbage.bak", QByteArray(8192, 'x'));
    {
        frmResto resto;
        requireChild<QLineEdit>(&resto, "txtFileName")->setText(folder.Path("garbage.bak"));
        boxes.Clear();
        requireChild<QPushButton>(&resto, "cmdOK")->click();
        ASSERT_EQ(Prompts().size(), 2) << Prompts().join("\n").toStdString();
        EXPECT_TRUE(Prompts()[1].startsWith("恢复未成功！")) << Prompts()[1].toStdString();
    }
    Restore(folder.Path("b.bak"));
    Restore(kept);
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_EQ(ReadAll(kept), keptBytes);
    ExpectUsersFilesKept(users);
    // Still the program's and still there, but told already.
    boxes.Clear();
    gConn->Close();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_TRUE(ui::IsRecorded(kept));

    // Once the user has copied another file over it (the same file, other bytes), it is no longer what the
    // program kept: not told, and kept.
    {
        QFile over(kept);
        ASSERT_TRUE(over.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(over.write(ReadAll(db)), QFileInfo(db).size());
    }
    boxes.Clear();
    gConn->Close();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(Exists(ui::RecordOf(kept)));
}

}  // namespace

namespace {

// What is under root now and was not before, or changed.
QStringList NewOrChanged(const std::map<QString, QByteArray>& before, const QString& root) {
    QStringList out;
    for (const auto& [name, bytes] : FolderContents(root)) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes) out << name;
    }
    return out;
}

}  // namespace

// A user's files and folders under exactly the names the program gives its job folders and scratch files
// (32 hex digits), holding what the program's writers would put there, but without the program's record
// in a lock file of its own: a start, a settings save, a repair and a restore keep every one byte for
// byte, and tell nothing of them.
TEST_F(LeftoverTest, ScratchNamesWithoutTheProgramsRecordAndLockAreTheUsersAndStay) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    const QString hex = "0123456789abcdef0123456789abcdef";
    const QString other = "fedcba9876543210fedcba9876543210";
    for (const QString& name : {"Data/.Pelkam.mdb-" + hex + ".parts/tmpKAO.mdb",
                                "Data/.Pelkam.mdb-" + hex + ".parts/tmpKAOsrc.mdb",
                                // A lock file that holds no record of the program's.
                                "Data/.Pelkam.mdb-" + other + ".parts/lock",
                                "Data/.Pelkam.mdb-" + other + ".parts/tmpResto.mdb",
                                "Data/.Pelkam.mdb-" + hex + ".tmp",
                                "Data/.bak-" + hex + ".tmp",
                                "Data/.bak-" + other + ".tmp",
                                "Data/.bak-" + other + ".lock",
                                "Data/.bak-" + hex.left(31) + "f.lock",
                                "File/.ZUZA.ini-" + hex + ".tmp",
                                "tmp/.xlsx-" + hex + ".parts/tmp.Ab3dE5fG7h",
                                "tmp/.where-" + hex + ".tmp",
                                "exports/.xlsx-" + hex + ".tmp"})
        folder.WriteFile(name, "mine: " + name.toUtf8());
    // A note of the user's in the form of the program's, naming the folder with his files.
    folder.WriteFile("tmp/.where-" + other + ".tmp", "Pelkam.mdb\n" + QFile::encodeName(folder.Path("Data")));
    ASSERT_TRUE(QDir().mkpath(folder.Path("Data/.Pelkam.mdb-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.parts")));
    ASSERT_TRUE(QDir().mkpath(folder.Path("tmp/.xlsx-bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.parts")));
    const auto users = FolderContents(folder.Root());
    const auto kept = [&] {
        const auto now = FolderContents(folder.Root());
        for (const auto& [name, bytes] : users) {
            if (!name.startsWith("/Data/.") && !name.startsWith("/File/.") && !name.startsWith("/tmp/") &&
                !name.startsWith("/exports/"))
                continue;
            const auto it = now.find(name);
            EXPECT_TRUE(it != now.end()) << name.toStdString();
            if (it != now.end()) {
                EXPECT_EQ(it->second, bytes) << name.toStdString();
            }
        }
    };

    Restart();
    EXPECT_EQ(Prompts(), QStringList{});
    kept();
    SaveSettings();
    kept();
    Repair();
    kept();
    Restore(folder.Path("b.bak"));
    kept();
    Restart();
    EXPECT_EQ(Prompts(), QStringList{});
    kept();
    EXPECT_EQ(ended, 0);
}

// A backup killed at the rename that gives its copy the backup's name (over an older backup of that
// name), into the database's folder or any other: the older backup stays as it was, and the next start
// removes everything the killed backup left there and in the temporary folder, and tells nothing.
TEST_F(LeftoverTest, ABackupKilledAtItsRenameLeavesNothingTheNextStartDoesNotRemove) {
    gConn->Close();
    for (const char* where : {"Data", "exports"}) {
        SCOPED_TRACE(where);
        const QString target = folder.Path(QString(where) + "/old.bak");
        folder.WriteFile(QString(where) + "/old.bak", "an older backup");
        const auto before = FolderContents(folder.Root());
        const QString ended = testsupport::InChild([&]() -> QString {
            if (!testsupport::FilterSyscalls(false, true)) return "skip";
            const DbJobResult r = BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), target);
            return r.ok ? "done" : r.description;
        });
        if (ended == "skip") GTEST_SKIP() << "the kernel here cannot stop a process at its rename";
        ASSERT_EQ(ended, QStringLiteral("child ended with status %1").arg(SIGKILL));
        EXPECT_EQ(ReadAll(target), "an older backup");
        // The whole copy under its scratch name, and what goes with it, were left.
        const QStringList left = NewOrChanged(before, folder.Root());
        EXPECT_FALSE(left.filter(QRegularExpression("^/" + QString(where) + "/\\.bak-[0-9a-f]{32}\\.tmp$")).isEmpty())
            << left.join(", ").toStdString();
        EXPECT_FALSE(left.filter(QRegularExpression("^/tmp/\\.where-[0-9a-f]{32}\\.tmp$")).isEmpty())
            << left.join(", ").toStdString();

        boxes.Clear();
        ASSERT_TRUE(OpenDatabase());
        EXPECT_EQ(Prompts(), QStringList{});
        gConn->Close();
        EXPECT_EQ(NewOrChanged(before, folder.Root()), QStringList{});
        EXPECT_EQ(ReadAll(target), "an older backup");
    }
}

// A restore killed after the database file got its second name and before the new file took its place,
// then the program folder copied elsewhere (cp -r, as a folder is saved and put back): in the copy the
// program's records no longer describe their files. The start there keeps the database's second name and
// the job's folder byte for byte and names them in one message, once; the start in the original folder
// finds its own leftovers as they were recorded, removes them and says nothing.
TEST_F(LeftoverTest, ARecordThatNoLongerDescribesItsFileNamesTheKeptCopyOnce) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    AddEmployee(*gConn, "002", "李四");
    gConn->Close();
    const QString ended = testsupport::InChild([&]() -> QString {
        if (!testsupport::FilterSyscalls(false, true)) return "skip";
        const DbJobResult r = RestoreDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak"));
        return r.ok ? "done" : r.description;
    });
    if (ended == "skip") GTEST_SKIP() << "the kernel here cannot stop a process at its rename";
    ASSERT_EQ(ended, QStringLiteral("child ended with status %1").arg(SIGKILL));
    ASSERT_TRUE(Exists(folder.Path("Data/Pelkam.mdb.old")));
    ASSERT_EQ(JobFolders(folder).size(), 1);

    // Beside the program folder (the temporary folder the program uses lies inside it).
    QTemporaryDir elsewhere(QFileInfo(folder.Root()).absolutePath() + "/elsewhere-XXXXXX");
    const QString copy = elsewhere.filePath("kaoqin");
    ASSERT_EQ(QProcess::execute("/bin/cp", {"-r", folder.Root(), copy}), 0);
    const auto copied = FolderContents(copy);
    const QString second = copy + "/Data/Pelkam.mdb.old";
    const QString job = copy + "/Data/" + QFileInfo(JobFolders(folder).first()).fileName();
    ASSERT_TRUE(copied.count("/Data/Pelkam.mdb.old") && copied.count(job.mid(copy.size()) + "/"));

    SetAppPath(copy);
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    ASSERT_EQ(Prompts().size(), 1) << Prompts().join("\n").toStdString();
    EXPECT_TRUE(Prompts()[0].startsWith("以下文件是本系统以前的数据恢复、数据修复与压缩或备份留下的"))
        << Prompts()[0].toStdString();
    EXPECT_TRUE(Prompts()[0].contains("\r\n" + second + "\r\n")) << Prompts()[0].toStdString();
    EXPECT_TRUE(Prompts()[0].contains("\r\n" + job + "\r\n")) << Prompts()[0].toStdString();
    EXPECT_EQ(Employees(), (QStringList{"001", "002"}));
    gConn->Close();
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    gConn->Close();
    for (const QString& name : {QString("/Data/Pelkam.mdb.old"), job.mid(copy.size()) + "/tmpResto.mdb"}) {
        EXPECT_EQ(ReadAll(copy + name), copied.at(name)) << name.toStdString();
    }

    SetAppPath(folder.Root());
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(Employees(), (QStringList{"001", "002"}));
    EXPECT_FALSE(Exists(folder.Path("Data/Pelkam.mdb.old")));
    EXPECT_EQ(JobFolders(folder), QStringList{});
}

// A save of the settings file (as a first printout saves its layout, or 选项) and a save of the user's own
// store (公司信息), each killed at the rename that would put its new copy in place (the copy of the settings
// file holds the database key): the next start removes what each left, and says nothing; the user's files
// under the names those saves give, without the program's record, stay byte for byte, and so do both
// settings.
TEST_F(LeftoverTest, SettingsSavesKilledBeforeTheirRenameLeaveNothingTheNextStartKeeps) {
    // Both saved once as they are before: the settings file's lock file is there from then on.
    ASSERT_TRUE(ini::WriteString(IniFilePath(), "OPTION", "LASTUSER", "张三"));
    ASSERT_TRUE(registry::SaveSettings(kProfileStoreApp, "Setting", {{"OwnName", "远大公司"}}));
    const QString storeFolder = QFileInfo(registry::StoreFile(kProfileStoreApp)).absolutePath();
    const QString hex = "0123456789abcdef0123456789abcdef";
    for (const QString& name : {"File/.ZUZA.ini-" + hex + ".tmp", "File/.ZUZA.ini-" + hex + ".lock"})
        folder.WriteFile(name, "mine: " + name.toUtf8());
    ASSERT_TRUE(QDir().mkpath(storeFolder + "/.PELKAM.conf-" + hex + ".parts"));
    {
        QFile mine(storeFolder + "/.PELKAM.conf-" + hex + ".parts/PELKAM.conf");
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        ASSERT_EQ(mine.write("mine"), 4);
    }
    gConn->Close();
    const auto before = FolderContents(folder.Root());
    const auto storeBefore = FolderContents(storeFolder);

    struct Save {
        const char* what;
        std::function<bool()> save;
        QString where;
    };
    const Save saves[] = {
        {"the settings file", [] { return ini::WriteString(IniFilePath(), "OPTION", "LASTUSER", "管理员"); },
         "^/File/\\.ZUZA\\.ini-[0-9a-f]{32}\\.(tmp|lock)$"},
        {"the user's store",
         [] {
             return registry::SaveSettings(kProfileStoreApp, "Setting", {{"OwnName", "新公司"}});
         },
         "^/\\.PELKAM\\.conf-[0-9a-f]{32}\\.parts/"},
    };
    for (const Save& s : saves) {
        SCOPED_TRACE(s.what);
        const QString ended = testsupport::InChild([&]() -> QString {
            if (!testsupport::FilterSyscalls(false, true)) return "skip";
            return s.save() ? "saved" : "refused";
        });
        if (ended == "skip") GTEST_SKIP() << "the kernel here cannot stop a process at its rename";
        ASSERT_EQ(ended, QStringLiteral("child ended with status %1").arg(SIGKILL));
    }
    const QStringList left = QStringList()
                             << NewOrChanged(before, folder.Root()) << NewOrChanged(storeBefore, storeFolder);
    for (const Save& s : saves)
        EXPECT_FALSE(left.filter(QRegularExpression(s.where)).isEmpty())
            << s.what << ": " << left.join(", ").toStdString();

    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    gConn->Close();
    EXPECT_EQ(NewOrChanged(before, folder.Root()), QStringList{});
    EXPECT_EQ(FolderContents(folder.Root()).size(), before.size());
    EXPECT_EQ(FolderContents(storeFolder), storeBefore);
    EXPECT_EQ(registry::GetSetting(kProfileStoreApp, "Setting", "OwnName"), "远大公司");
    EXPECT_EQ(ini::ReadString(IniFilePath(), "OPTION", "LASTUSER"), "张三");
}

// A backup into another folder (a USB stick) killed at its rename, and at the next start that folder is
// away (the stick taken out): the start keeps its note of where to look, on the disk, and says nothing; at
// the start after, the folder back, what the backup left there goes. Killed again there, its note lost
// with the temporary folder's files: the next backup into that folder removes it. The user's files there,
// one under the very name form of the backup's copy, stay byte for byte.
TEST_F(LeftoverTest, ABackupKilledIntoAFolderThatIsAwayIsSweptOnceTheFolderIsBack) {
    const QString hex = "0123456789abcdef0123456789abcdef";
    for (const QString& name : {QString("stick/old.bak"), "stick/.bak-" + hex + ".tmp"})
        folder.WriteFile(name, "mine: " + name.toUtf8());
    gConn->Close();
    const QString stick = folder.Path("stick"), away = folder.Path("stick-away");
    const auto killBackup = [&] {
        const QString ended = testsupport::InChild([&]() -> QString {
            if (!testsupport::FilterSyscalls(false, true)) return "skip";
            const DbJobResult r =
                BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), stick + "/new.bak");
            return r.ok ? "done" : r.description;
        });
        if (ended == "skip") return false;
        EXPECT_EQ(ended, QStringLiteral("child ended with status %1").arg(SIGKILL));
        return true;
    };
    const QRegularExpression copyLeft("^/stick/\\.bak-[0-9a-f]{32}\\.tmp$"),
        noteLeft("^/tmp/\\.where-[0-9a-f]{32}\\.tmp$");
    const auto before = FolderContents(folder.Root());
    if (!killBackup()) GTEST_SKIP() << "the kernel here cannot stop a process at its rename";
    QStringList left = NewOrChanged(before, folder.Root());
    ASSERT_FALSE(left.filter(copyLeft).isEmpty()) << left.join(", ").toStdString();
    ASSERT_FALSE(left.filter(noteLeft).isEmpty()) << left.join(", ").toStdString();

    ASSERT_TRUE(QDir().rename(stick, away));
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    gConn->Close();
    left = NewOrChanged(before, folder.Root());
    EXPECT_FALSE(left.filter(noteLeft).isEmpty()) << "the note went while its folder was away";
    ASSERT_TRUE(QDir().rename(away, stick));
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    gConn->Close();
    EXPECT_EQ(NewOrChanged(before, folder.Root()), QStringList{});
    EXPECT_EQ(FolderContents(folder.Root()).size(), before.size());

    ASSERT_TRUE(killBackup());
    for (const QString& name : QDir(folder.Path("tmp")).entryList({".where-*"}, QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(folder.Path("tmp/" + name)));
    left = NewOrChanged(before, folder.Root());
    ASSERT_FALSE(left.filter(copyLeft).isEmpty()) << left.join(", ").toStdString();
    const DbJobResult r = BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), stick + "/new.bak");
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    EXPECT_EQ(NewOrChanged(before, folder.Root()), QStringList{"/stick/new.bak"});
    EXPECT_EQ(FolderContents(folder.Root()).size(), before.size() + 1);
}

namespace {

// A loop device over the image file for the calling process (in a forked child with mounts of its own): it
// lets go of the image by itself once nothing holds it any more, the child and its mounts gone. fd -1 when
// none can be had here (not the superuser).
struct LoopDevice {
    int fd = -1;
    QByteArray name;
};

LoopDevice AttachLoop(const QString& image) {
    LoopDevice loop;
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int file = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
    for (int attempt = 0; control >= 0 && file >= 0 && attempt < 20; ++attempt) {
        const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (n < 0) break;
        const QByteArray name = "/dev/loop" + QByteArray::number(n);
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) break;
        if (::ioctl(fd, LOOP_SET_FD, file) == 0) {
            struct loop_info64 info {};
            info.lo_flags = LO_FLAGS_AUTOCLEAR;
            (void)::ioctl(fd, LOOP_SET_STATUS64, &info);
            loop = {fd, name};
            break;
        }
        // Another process took that one meanwhile.
        ::close(fd);
    }
    if (control >= 0) ::close(control);
    if (file >= 0) ::close(file);
    return loop;
}

}  // namespace

// A repair, a restore, a backup, an export and a settings save killed on their way, in a program folder on
// a disk that is then mounted again through another device: the same files, another device number, as a
// second mount of the file system or another workstation's mount of the folder shows them. The start there
// finds the program's records of them good, removes everything they left, and says nothing; the user's
// look-alikes beside them stay byte for byte.
TEST_F(LeftoverTest, WhatKilledWritersLeftIsRemovedFromAnotherMountOfTheirFolder) {
    gConn->Close();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString image = work.filePath("disk.img"), mnt = work.filePath("mnt");
    ASSERT_TRUE(QDir().mkpath(mnt));
    {
        QFile disk(image);
        ASSERT_TRUE(disk.open(QIODevice::WriteOnly) && disk.resize(64 << 20));
    }
    // Inodes of 256 bytes: room for the time each file was made.
    if (QProcess::execute("mkfs.ext4", {"-q", "-F", "-I", "256", image}) != 0)
        GTEST_SKIP() << "no ext4 file system can be made here (mkfs.ext4)";
    const QString hex = "0123456789abcdef0123456789abcdef";
    const QStringList users = {"Data/.Pelkam.mdb-" + hex + ".parts/tmpKAO.mdb", "Data/.bak-" + hex + ".tmp",
                               "Data/Pelkam.mdb.old-2", "File/.ZUZA.ini-" + hex + ".tmp",
                               "exports/.xlsx-" + hex + ".tmp"};

    const QString report = testsupport::InChild([&]() -> QString {
        if (!testsupport::OwnMounts()) return "skip: no mounts of its own can be made here";
        const LoopDevice first = AttachLoop(image), second = AttachLoop(image);
        if (first.fd < 0 || second.fd < 0) return "skip: no loop device can be had here (not the superuser)";
        const QByteArray target = QFile::encodeName(mnt);
        const auto mount = [&](const LoopDevice& d) {
            return ::mount(d.name.constData(), target.constData(), "ext4", 0, nullptr) == 0;
        };
        if (!mount(first)) return "skip: an ext4 file system cannot be mounted here";
        for (const char* sub : {"Data", "File", "exports"})
            if (!QDir().mkpath(mnt + "/" + sub)) return "no folder";
        const QString db = mnt + "/Data/Pelkam.mdb";
        if (!QFile::copy(folder.DbPath(), db) || !QFile::copy(folder.IniPath(), mnt + "/File/ZUZA.ini"))
            return "no program folder";
        QStringList dead = {
            LeaveStoppedJob(db, {"tmpKAO.mdb", "tmpKAOsrc.mdb"}), LeaveStoppedJob(db, {"tmpResto.mdb"}),
            MakeScratch(mnt + "/Data", "bak", false).path, MakeScratch(mnt + "/File", "ZUZA.ini", false).path,
            MakeScratch(mnt + "/exports", "xlsx", false, true).path};
        // A restore stopped before its swap: the database file under its second name, with its record.
        const QString old = ui::SecondNameOf(db, 1);
        ui::FileIdentity id;
        if (!ui::IdentityOf(db, &id) || !ui::WriteRecord(old, id) ||
            ::link(QFile::encodeName(db).constData(), QFile::encodeName(old).constData()) != 0)
            return "no second name";
        dead << old << ui::RecordOf(old);
        for (const QString& d : dead)
            if (d.isEmpty() || !Exists(d)) return "not made: " + d;
        for (const QString& name : users) {
            if (!QDir().mkpath(QFileInfo(mnt + "/" + name).absolutePath())) return "no folder";
            QFile f(mnt + "/" + name);
            if (!f.open(QIODevice::WriteOnly) || f.write("mine: " + name.toUtf8()) < 0) return "no user file";
        }
        struct stat was {
        }, now{};
        if (::stat(target.constData(), &was) != 0 || ::umount(target.constData()) != 0 || !mount(second) ||
            ::stat(target.constData(), &now) != 0)
            return "not mounted again";
        if (was.st_dev == now.st_dev) return "the second mount has the same device number";

        SetAppPath(mnt);
        boxes.Clear();
        QStringList out;
        if (!OpenDatabase()) out << "not opened";
        gConn->Close();
        if (!Prompts().isEmpty()) out << "told: " + Prompts().join("\n");
        for (const QString& d : dead)
            if (Exists(d)) out << "left: " + d.mid(mnt.size());
        for (const QString& name : users)
            if (ReadAll(mnt + "/" + name) != "mine: " + name.toUtf8()) out << "the user's changed: " + name;
        (void)::umount(target.constData());
        return out.join("\n");
    });
    if (report.startsWith("skip: ")) GTEST_SKIP() << report.mid(6).toStdString();
    EXPECT_EQ(report, QString());
}

// A file system in user space keeps a file removed while it is open under a hidden name in its folder
// until it is closed (bindfs over Data/, as an exFAT or a network disk mounted through such a driver):
// a restore, a repair, and the start's sweep of a stopped job each leave no job folder behind, nor
// anything hidden.
TEST_F(LeftoverTest, JobFoldersGoWithTheirLocksOnAFileSystemInUserSpace) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    gConn->Close();
    const QString data = folder.Path("Data"), real = folder.Path("Data-real");
    ASSERT_TRUE(QDir().rename(data, real) && QDir().mkpath(data));
    // Back where the fixture has it, whatever happens.
    const struct Back {
        QString data, real;
        ~Back() {
            QDir().rmdir(data);
            QDir().rename(real, data);
        }
    } back{data, real};

    const QString report = testsupport::InChild([&]() -> QString {
        if (!testsupport::OwnMounts()) return "skip: no mounts of its own can be made here";
        const QByteArray from = QFile::encodeName(real), to = QFile::encodeName(data);
        const pid_t fs = ::fork();
        if (fs == 0) {
            // bindfs returns once it has mounted, leaving its server running until the unmount.
            ::execlp("bindfs", "bindfs", from.constData(), to.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct statfs mounted {};
        if (fs < 0 || ::waitpid(fs, &status, 0) != fs || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            ::statfs(to.constData(), &mounted) != 0 || mounted.f_type != 0x65735546)
            return "skip: no file system in user space can be mounted here (bindfs)";
        QStringList out;
        const auto look = [&](const QString& after) {
            for (const QString& name :
                 QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                if (name.startsWith(".Pelkam.mdb-") || name.startsWith(".fuse_hidden"))
                    out << after + ": " + name;
        };
        const DbJobResult restore =
            RestoreDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak"));
        if (!restore.ok) out << "restore: " + restore.description;
        look("the restore");
        const DbJobResult repair = CompactDatabase(folder.DbPath(), testsupport::TestDbKey(), data);
        if (!repair.ok) out << "repair: " + repair.description;
        look("the repair");
        const QString stopped = LeaveStoppedJob(folder.DbPath(), {"tmpKAO.mdb", "tmpKAOsrc.mdb"});
        if (!QFileInfo(stopped).isDir()) out << "no stopped job";
        boxes.Clear();
        if (!OpenDatabase()) out << "not opened";
        gConn->Close();
        look("the start");
        (void)::umount2(to.constData(), MNT_DETACH);
        return out.join("\n");
    });
    if (report.startsWith("skip: ")) GTEST_SKIP() << report.mid(6).toStdString();
    EXPECT_EQ(report, QString());
}
