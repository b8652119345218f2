// The restore and the repair on a file system without hard links: the kernel answers link(2) as such a file
// system does, in a forked child that runs the job.
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "MaintTest.h"
#include "shell/modDataBase.h"
#include "support/Child.h"
#include "support/FileSizeLimit.h"
#include "support/Syscalls.h"
#include "ui/Leftover.h"

using namespace mainttest;

namespace {

class NoLinksTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        AddEmployee(*gConn, "001", "张三");
        ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
        AddEmployee(*gConn, "002", "李四");
        gConn->Close();
    }
    // Runs a job in a child where links are refused (and, when kill, the child dies at the job's rename
    // over the database): "done|<backup>", the job's failure, or how the child ended.
    QString InChildWithoutLinks(bool kill, const std::function<DbJobResult()>& job, int linkErrno = EPERM) {
        return testsupport::InChild([&]() -> QString {
            if (!testsupport::FilterSyscalls(true, kill, linkErrno)) return "skip";
            const DbJobResult r = job();
            return r.ok ? "done|" + r.backupPath : r.description;
        });
    }
    DbJobResult RepairJob() {
        return CompactDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("Data"));
    }
    DbJobResult RestoreJob() {
        return RestoreDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak"));
    }
    QStringList Observed(const QString& sql) {
        ado::Connection observer;
        observer.Open(folder.DbPath(), testsupport::TestDbKey());
        return Column(observer, sql);
    }
    ino_t Inode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

// Without hard links the repair keeps its backup and the database's second name by copying and goes
// through, and so does the restore; neither leaves a file of its own behind, nor anything to tell.
TEST_F(NoLinksTest, RepairAndRestoreGoThroughByCopying) {
    const QByteArray before = FileHash(folder.DbPath());
    const QString repaired = InChildWithoutLinks(false, [&] { return RepairJob(); });
    if (repaired == "skip") GTEST_SKIP() << "the kernel here cannot refuse link(2)";
    ASSERT_TRUE(repaired.startsWith("done|")) << repaired.toStdString();
    const QString backup = repaired.mid(5);
    EXPECT_EQ(backup, folder.Path("Data/" + DefaultBackupFileName(QDate::currentDate())));
    EXPECT_EQ(FileHash(backup), before) << "the backup is the database as it was";
    EXPECT_EQ(Observed("select F_EmpID from T_Emp order by F_EmpID"), (QStringList{"001", "002"}));
    EXPECT_EQ(Observed("pragma integrity_check"), QStringList{"ok"});
    EXPECT_EQ(Leftovers(folder), QStringList{QFileInfo(backup).fileName()});

    const QString restored = InChildWithoutLinks(false, [&] { return RestoreJob(); });
    ASSERT_TRUE(restored.startsWith("done|")) << restored.toStdString();
    EXPECT_EQ(Observed("select F_EmpID from T_Emp order by F_EmpID"), QStringList{"001"});
    EXPECT_EQ(FileHash(folder.DbPath()), FileHash(folder.Path("b.bak")));
    EXPECT_EQ(Leftovers(folder), QStringList{QFileInfo(backup).fileName()});

    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(ended, 0);
}

// However the file system words its refusal of a hard link (a share of a disk without them may answer
// "permission denied" or "not supported"), the repair keeps its backup and the database's second name by
// copying and goes through.
TEST_F(NoLinksTest, ARepairGoesThroughByCopyingHoweverTheLinkIsRefused) {
    const QString today = folder.Path("Data/" + DefaultBackupFileName(QDate::currentDate()));
    for (const int refusal : {EACCES, EOPNOTSUPP, ENOSYS, EMLINK}) {
        SCOPED_TRACE(std::strerror(refusal));
        const QByteArray before = FileHash(folder.DbPath());
        const QString repaired = InChildWithoutLinks(
            false, [&] { return RepairJob(); }, refusal);
        if (repaired == "skip") GTEST_SKIP() << "the kernel here cannot refuse link(2)";
        ASSERT_EQ(repaired, "done|" + today);
        EXPECT_EQ(FileHash(today), before) << "the backup is the database as it was";
        EXPECT_EQ(Observed("select F_EmpID from T_Emp order by F_EmpID"), (QStringList{"001", "002"}));
        EXPECT_EQ(Leftovers(folder), QStringList{QFileInfo(today).fileName()});
        ASSERT_TRUE(QFile::remove(today));
    }
    EXPECT_EQ(ended, 0);
}

// Without hard links, a repair or restore stopped as it was about to put its copy in place of the database
// (killed at that rename) has replaced nothing: the database is the very file it was, its copy kept under
// the second name is no database the program kept and goes at the next start without a word of a
// replacement. The backup the repair had made is named, as after any repair that did not finish.
TEST_F(NoLinksTest, AJobStoppedBeforeItsSwapIsNeverToldAsAReplacement) {
    const QString unfinished = QStringLiteral(
        "上次的数据修复与压缩没有完成。修复前的数据备份在：\r\n\r\n%1\r\n\r\n"
        "如需要修复前的数据，可用[数据库恢复]恢复该备份；不需要时可删除该文件。");
    const QString today = DefaultBackupFileName(QDate::currentDate());
    struct Case {
        const char* what;
        bool repair;
    };
    for (const Case& c : {Case{"repair", true}, Case{"restore", false}}) {
        SCOPED_TRACE(c.what);
        const ino_t live = Inode(folder.DbPath());
        const QByteArray before = FileHash(folder.DbPath());
        const QString report =
            InChildWithoutLinks(true, [&] { return c.repair ? RepairJob() : RestoreJob(); });
        if (report == "skip") GTEST_SKIP() << "the kernel here cannot refuse link(2)";
        ASSERT_EQ(report, QStringLiteral("child ended with status %1").arg(SIGKILL));
        // Stopped where it was meant to be: the database as it was, its copy under the second name.
        ASSERT_EQ(Inode(folder.DbPath()), live);
        ASSERT_EQ(FileHash(folder.DbPath()), before);
        const QString old = folder.DbPath() + ".old";
        ASSERT_TRUE(ui::IsRecorded(old));
        ASSERT_NE(Inode(old), live) << "a copy, not a second link";
        EXPECT_EQ(FileHash(old), before);

        boxes.Clear();
        ASSERT_TRUE(OpenDatabase());
        if (c.repair) {
            EXPECT_EQ(Prompts(),
                      QStringList{unfinished.arg(QDir::toNativeSeparators(folder.Path("Data/" + today)))});
        } else {
            EXPECT_EQ(Prompts(), QStringList{});
        }
        EXPECT_EQ(Inode(folder.DbPath()), live);
        EXPECT_EQ(Column(*gConn, "select F_EmpID from T_Emp order by F_EmpID"), (QStringList{"001", "002"}));
        gConn->Close();
        // Its copies, its folder, its second name with its record and its note of the backup have gone; the
        // backup stays.
        EXPECT_EQ(Leftovers(folder), c.repair ? QStringList{today} : QStringList{});
        if (c.repair) {
            EXPECT_EQ(FileHash(folder.Path("Data/" + today)), before);
        }
        // Nothing more to tell at the next start.
        boxes.Clear();
        ASSERT_TRUE(OpenDatabase());
        EXPECT_EQ(Prompts(), QStringList{});
        gConn->Close();
        if (c.repair) {
            ASSERT_TRUE(QFile::remove(folder.Path("Data/" + today)));
        }
    }
    EXPECT_EQ(ended, 0);
}

// A disk that fills up while a repair writes its backup, or while a restore on a file system without hard
// links copies the database to its second name (both written through the descriptor of a scratch file):
// the failure names the file being written, and the database stays as it was with nothing left beside it.
TEST_F(NoLinksTest, AWriteThatFailsNamesTheFileItWrites) {
    // The database grows beyond the backup, so that a limit lets the restore's copy of the backup through
    // and stops its copy of the database.
    {
        ado::Connection c;
        c.Open(folder.DbPath(), testsupport::TestDbKey(), ado::Connection::kDefaultBusyTimeoutMs,
               ado::Connection::Mark::None);
        ado::Transaction trans(c);
        for (int i = 0; i < 4000; ++i)
            AddEmployee(c, QStringLiteral("E%1").arg(i, 5, 10, QChar('0')), QStringLiteral("员工%1").arg(i));
        trans.Commit();
    }
    const qint64 dbSize = QFileInfo(folder.DbPath()).size(), backupSize = QFileInfo(folder.Path("b.bak")).size();
    ASSERT_GT(dbSize, backupSize + 128 * 1024);
    struct Case {
        const char* what;
        QString named;
        bool noLinks;
        rlim_t limit;
        std::function<DbJobResult()> job;
    };
    const Case cases[] = {
        {"the repair's backup", folder.Path("Data/" + DefaultBackupFileName(QDate::currentDate())), false,
         static_cast<rlim_t>(dbSize / 2), [&] { return RepairJob(); }},
        {"the restore's second name of the database", folder.DbPath() + ".old", true,
         static_cast<rlim_t>((backupSize + dbSize) / 2), [&] { return RestoreJob(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = FileHash(folder.DbPath());
        const QString report = testsupport::InChild([&]() -> QString {
            if (c.noLinks && !testsupport::FilterSyscalls(true, false)) return "skip";
            QString out = "limit not set";
            testsupport::WithFileSizeLimit(c.limit, [&] {
                const DbJobResult r = c.job();
                out = r.ok ? "done" : r.description;
            });
            return out;
        });
        if (report == "skip") GTEST_SKIP() << "the kernel here cannot refuse link(2)";
        EXPECT_EQ(report, QStringLiteral("无法写入%1：文件超过了系统允许的大小。").arg(c.named));
        EXPECT_EQ(FileHash(folder.DbPath()), before);
        EXPECT_EQ(Leftovers(folder), QStringList{});
    }
    EXPECT_EQ(ended, 0);
}

}  // namespace
