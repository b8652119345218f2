// The maintenance work on real database files: backup, restore, compaction, clearing.
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "MaintTest.h"
#include "shell/modDataBase.h"

using namespace mainttest;
using testsupport::TestDbKey;

namespace {

class JobTest : public testsupport::DbTest {
protected:
    QString Db() const { return folder->DbPath(); }
    QString Backup(const QString& name = QStringLiteral("b.BAK")) const { return folder->Path(name); }
    QStringList Employees() {
        if (!conn.IsOpen()) conn.Open(Db(), TestDbKey());
        return Column(conn, QStringLiteral("select F_EmpID from T_Emp order by F_EmpID"));
    }
};

TEST(BackupNames, FileNameGetsBakUnlessItEndsSo) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"abc", "abc.BAK"},
                 {"abc.bak", "abc.bak"},
                 {"ABC.Bak", "ABC.Bak"},
                 {"x.bak.txt", "x.bak.txt.BAK"},
                 {"20240512.bak", "20240512.bak"}};
    for (const auto& c : cases)
        EXPECT_EQ(BackupFileName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
}

TEST(BackupNames, FolderAndNameJoinWithOneSeparator) {
    EXPECT_EQ(JoinBackupPath("/srv/backup", "x.bak"), "/srv/backup/x.bak");
    EXPECT_EQ(JoinBackupPath("/srv/backup/", "x.bak"), "/srv/backup/x.bak");
    EXPECT_EQ(JoinBackupPath("/", "x.bak"), "/x.bak");
}

TEST_F(JobTest, BackUpChangeRestoreGivesBackTheOldData) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    ASSERT_EQ(::chmod(Db().toLocal8Bit().constData(), 0664), 0);

    const DbJobResult backup = BackupDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(backup.ok) << backup.description.toStdString();
    EXPECT_EQ(FileHash(Backup()), FileHash(Db())) << "a backup is a byte copy";
    EXPECT_EQ(QFileInfo(Backup()).permissions(), QFileInfo(Db()).permissions())
        << "readable as the database is";

    conn.Open(Db(), TestDbKey());
    conn.Execute("delete from T_Emp");
    AddEmployee(conn, "002", "李四");
    conn.Close();

    const DbJobResult restore = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(restore.ok) << restore.description.toStdString();
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_EQ(FileHash(Db()), FileHash(Backup()));
    EXPECT_EQ(Leftovers(*folder), QStringList()) << "no temporary file and no .old file stays behind";
    EXPECT_EQ(QFileInfo(Db()).permissions(), QFileInfo(Backup()).permissions() | QFile::WriteGroup)
        << "the restored file keeps the database's access rights";
}

TEST_F(JobTest, RestoreRefusesWhatIsNoDatabaseOfOursAndLeavesTheDatabaseAlone) {
    AddEmployee(conn, "001", "张三");
    // A database of the right kind, but under another key.
    const QString otherKey = QString(64, QLatin1Char('f'));
    {
        ado::Connection other;
        other.Create(folder->Path("otherkey.bak"), otherKey);
        other.ExecuteNative("CREATE TABLE T_User(F_ID INTEGER)");
    }
    // Opens with the key, but is not one of this system's databases.
    {
        ado::Connection foreign;
        foreign.Create(folder->Path("foreign.bak"), TestDbKey());
        foreign.ExecuteNative("CREATE TABLE Something(F_ID INTEGER)");
    }
    conn.Close();
    // A real backup cut short.
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup("whole.bak")).ok);
    const QByteArray whole = ReadAll(Backup("whole.bak"));
    folder->WriteFile("cut.bak", whole.left(whole.size() / 2));
    folder->WriteFile("garbage.bak", QByteArray(8192, 'x'));
    folder->WriteFile("empty.bak", QByteArray());

    const QByteArray before = FileHash(Db());
    for (const char* name :
         {"garbage.bak", "empty.bak", "otherkey.bak", "foreign.bak", "cut.bak", "missing.bak"}) {
        SCOPED_TRACE(name);
        const DbJobResult r = RestoreDatabase(Db(), TestDbKey(), folder->Path(name));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.description.isEmpty());
        EXPECT_FALSE(r.description.contains(TestDbKey()));
        EXPECT_EQ(FileHash(Db()), before);
        EXPECT_EQ(Leftovers(*folder), QStringList());
    }
    EXPECT_EQ(Employees(), QStringList{"001"});
}

TEST_F(JobTest, RestoreRepairsADatabaseThatNoLongerOpensOrIsGone) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    conn.Open(Db(), TestDbKey());
    conn.Execute("delete from T_Emp");
    AddEmployee(conn, "002", "李四");
    // A crash in the middle of a large change leaves a hot journal beside the database.
    conn.ExecuteNative("PRAGMA cache_size=10");
    conn.BeginTrans();
    conn.Execute("delete from T_Emp");
    for (int i = 0; i < 3000; ++i)
        AddEmployee(conn, QStringLiteral("E%1").arg(i), QString(18, QLatin1Char('x')));
    const QByteArray journal = ReadAll(folder->Path("Data/Pelkam.mdb-journal"));
    conn.RollbackTrans();
    conn.Close();
    ASSERT_GT(journal.size(), 4096);

    folder->WriteFile("Data/Pelkam.mdb", QByteArray(4096, 'z'));
    DbJobResult r = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    EXPECT_EQ(Employees(), QStringList{"001"});
    conn.Close();

    // The database is gone but its journal is left: that journal must not be rolled into the restored file.
    QFile::remove(Db());
    folder->WriteFile("Data/Pelkam.mdb-journal", journal);
    r = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_EQ(Column(conn, "PRAGMA integrity_check").value(0), "ok");
    EXPECT_EQ(Leftovers(*folder), QStringList());
    // Made anew, the database is its owner's only, as a new program folder's is.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(Db()).permissions() & others, QFile::Permissions());
}

TEST_F(JobTest, BackupRefusesTheDatabaseItselfAsTarget) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    ASSERT_EQ(::link(Db().toLocal8Bit().constData(), folder->Path("hard.bak").toLocal8Bit().constData()), 0);
    const QByteArray before = FileHash(Db());
    for (const QString& target : {Db(), folder->Path("Data/../Data/Pelkam.mdb"),
                                  folder->Path("Data//Pelkam.mdb"), folder->Path("hard.bak")}) {
        SCOPED_TRACE(target.toStdString());
        const DbJobResult r = BackupDatabase(Db(), TestDbKey(), target);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(FileHash(Db()), before);
    }
    EXPECT_EQ(Employees(), QStringList{"001"});
}

TEST_F(JobTest, BackupReplacesAnOlderBackupAndFailsCleanlyWhereItCannotWrite) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    folder->WriteFile("b.BAK", "an older backup");
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    EXPECT_EQ(FileHash(Backup()), FileHash(Db()));

    const DbJobResult missing = BackupDatabase(Db(), TestDbKey(), folder->Path("no/such/folder/x.BAK"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.inUse);
    EXPECT_FALSE(missing.description.isEmpty());
    const DbJobResult onFolder = BackupDatabase(Db(), TestDbKey(), folder->Path("Pic"));
    EXPECT_FALSE(onFolder.ok);
    EXPECT_EQ(QDir(folder->Root()).entryList(QDir::Files), QStringList{"b.BAK"});
    EXPECT_EQ(Employees(), QStringList{"001"});
}

TEST_F(JobTest, DatabaseLockedByAnotherWorkstationIsReportedInUse) {
    struct ShortWait {
        int before = SetMaintLockWait(300);
        ~ShortWait() { SetMaintLockWait(before); }
    } shortWait;
    const QString data = folder->Path("Data");
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup("other.bak")).ok);
    const QByteArray before = FileHash(Db());

    // Another workstation writing: nothing can be read.
    conn.ExecuteNative("BEGIN EXCLUSIVE");
    const DbJobResult backup = BackupDatabase(Db(), TestDbKey(), Backup());
    EXPECT_FALSE(backup.ok);
    EXPECT_TRUE(backup.inUse) << backup.description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Backup()));
    const DbJobResult repair = CompactDatabase(Db(), TestDbKey(), data);
    EXPECT_TRUE(repair.inUse) << repair.description.toStdString();
    const DbJobResult restore = RestoreDatabase(Db(), TestDbKey(), Backup("other.bak"));
    EXPECT_FALSE(restore.ok);
    EXPECT_TRUE(restore.inUse) << restore.description.toStdString();
    conn.ExecuteNative("ROLLBACK");

    // Another workstation reading: a backup may go on, a replacement of the file may not.
    conn.ExecuteNative("BEGIN");
    Column(conn, "select count(*) from T_User");
    EXPECT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    const DbJobResult repairWhileRead = CompactDatabase(Db(), TestDbKey(), data);
    EXPECT_FALSE(repairWhileRead.ok);
    EXPECT_TRUE(repairWhileRead.inUse) << repairWhileRead.description.toStdString();
    const DbJobResult restoreWhileRead = RestoreDatabase(Db(), TestDbKey(), Backup());
    EXPECT_FALSE(restoreWhileRead.ok);
    EXPECT_TRUE(restoreWhileRead.inUse) << restoreWhileRead.description.toStdString();
    conn.ExecuteNative("ROLLBACK");

    EXPECT_EQ(FileHash(Db()), before);
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

TEST_F(JobTest, RepairShrinksTheDatabaseAfterMassDeletesAndKeepsTheData) {
    AddEmployee(conn, "001", "张三");
    conn.BeginTrans();
    for (int i = 0; i < 20000; ++i)
        conn.Execute(
            QStringLiteral("insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
                           "values('2024-01-01','08:00:00',%1,'op','a note long enough to fill pages')")
                .arg(i));
    conn.CommitTrans();
    conn.Execute("delete from T_Log where F_RecCnt >= 10");
    conn.Close();
    const qint64 before = QFileInfo(Db()).size();
    const QByteArray uncompacted = FileHash(Db());
    // The folder and copies an earlier repair stopped half way left go before this one makes its own.
    const QString stopped = LeaveStoppedJob(Db(), {"tmpKAO.mdb", "tmpKAOsrc.mdb"});
    ASSERT_TRUE(QFileInfo(stopped).isDir());
    // Today's backup made earlier with the backup dialog is kept.
    const QString today = DefaultBackupFileName(QDate::currentDate());
    folder->WriteFile("Data/" + today, "made with the backup dialog");

    const DbJobResult r = CompactDatabase(Db(), TestDbKey(), folder->Path("Data"));
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    const qint64 after = QFileInfo(Db()).size();
    EXPECT_LT(after * 5, before) << before << " -> " << after;
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_EQ(Column(conn, "select count(*) from T_Log").value(0), "10");
    EXPECT_EQ(Column(conn, "select count(*) from T_User where F_UserID='管理员'").value(0), "1");
    // The copy taken before compacting stays as a backup under a free name of the same form.
    const QString kept = today.chopped(4) + "-2.bak";
    EXPECT_EQ(r.backupPath, folder->Path("Data/" + kept));
    EXPECT_EQ(FileHash(r.backupPath), uncompacted);
    EXPECT_EQ(ReadAll(folder->Path("Data/" + today)), "made with the backup dialog");
    EXPECT_EQ(Leftovers(*folder), (QStringList{kept, today})) << "the scratch file became the database";
    EXPECT_FALSE(QFileInfo::exists(stopped));
    // Tables, indexes and views all came along.
    EXPECT_EQ(
        Column(conn, "select count(*) from sqlite_master where name in ('UX_KQ_EmpDate','Q_KQ')").value(0),
        "2");
}

// Every table's rows, and every object of the schema with its definition, as another connection reads them.
struct Contents {
    QStringList schema;  // type, name, table and definition of each object
    QStringList rows;    // "table count" for each table
    QStringList header;  // the numbers the file's header holds beside the schema
    QStringList sequences;
};

Contents ReadContents(const QString& db) {
    ado::Connection reader;
    reader.Open(db, TestDbKey(), ado::Connection::kDefaultBusyTimeoutMs, ado::Connection::Mark::None);
    Contents c;
    c.schema = Column(reader,
                      "select type||' '||name||' '||tbl_name||' '||ifnull(sql,'') from sqlite_master "
                      "order by type, name");
    for (const QString& table :
         Column(reader, "select name from sqlite_master where type='table' order by name"))
        c.rows << table + ' ' + Column(reader, "select count(*) from [" + table + "]").value(0);
    for (const char* pragma : {"user_version", "application_id", "auto_vacuum", "page_size"})
        c.header << Column(reader, QStringLiteral("pragma %1").arg(pragma)).value(0);
    c.sequences = Column(reader, "select name||' '||seq from sqlite_sequence order by name");
    return c;
}

// The compaction writes the compacted database straight into its scratch file and tells its count of pages
// as it goes, up to the end of its step; nothing runs at the end that tells nothing for long. (A VACUUM
// copied the rebuilt database back over the file in one call at the end that told nothing, for about half
// of the step.) The database it makes opens only with the key, passes the check, holds every row, index,
// view and sequence and the header's numbers, and is smaller.
TEST_F(JobTest, RepairTellsItsCompactionToTheEndAndKeepsEverythingButTheFreeSpace) {
    AddEmployee(conn, "001", "张三");
    // About 60 MB, two thirds of it deleted again: one statement in one transaction. The filling connection
    // writes as fast as it can (nothing to recover if the test stops).
    conn.ExecuteNative("PRAGMA secure_delete=OFF");
    conn.ExecuteNative("PRAGMA synchronous=OFF");
    conn.ExecuteNative("PRAGMA journal_mode=MEMORY");
    conn.ExecuteNative(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<59999) "
        "INSERT INTO T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
        "SELECT date('2024-01-01','+'||(i%366)||' days'),printf('%02d:%02d:00',i%24,i%60),i,'op',"
        "hex(randomblob(400)) FROM n");
    conn.ExecuteNative(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<29999) "
        "INSERT INTO T_KQ(F_EmpID,F_Date,F_KQType) "
        "SELECT printf('%04d',i%100),date('2024-01-01','+'||(i/100)||' days'),'正常' FROM n");
    conn.ExecuteNative("delete from T_Log where F_RecCnt >= 20000");
    conn.ExecuteNative("PRAGMA user_version=20241");
    conn.ExecuteNative("PRAGMA application_id=-7");
    conn.Close();
    const Contents before = ReadContents(Db());
    const qint64 bytesBefore = QFileInfo(Db()).size();
    ASSERT_GT(bytesBefore, 50 << 20);

    struct Told {
        qint64 ms;
        int step;
        QString what;
    };
    QList<Told> told;
    QElapsedTimer clock;
    clock.start();
    const DbJobResult r =
        CompactDatabase(Db(), TestDbKey(), folder->Path("Data"), [&](int n, int, const QString& what) {
            told << Told{clock.elapsed(), n, what};
        });
    ASSERT_TRUE(r.ok) << r.description.toStdString();

    // The step's counts: rising, from its start to its end, never standing still for long.
    const QRegularExpression count(QStringLiteral("^修复和压缩（已写入 (\\d+) 页）$"));
    qint64 start = -1, end = -1, moved = -1, still = 0, pages = 0;
    int counts = 0;
    for (const Told& t : told) {
        if (t.step == 4 && t.what == QStringLiteral("修复和压缩")) start = moved = t.ms;
        if (t.step == 5 && end < 0) end = t.ms;
        const QRegularExpressionMatch m = count.match(t.what);
        if (t.step != 4 || !m.hasMatch()) continue;
        EXPECT_GT(m.captured(1).toLongLong(), pages);
        pages = m.captured(1).toLongLong();
        still = std::max(still, t.ms - moved);
        moved = t.ms;
        ++counts;
    }
    ASSERT_GE(start, 0);
    ASSERT_GT(end, start);
    ASSERT_GE(counts, 10);
    const qint64 stillAtEnd = end - moved;
    still = std::max(still, stillAtEnd);
    EXPECT_LE(still * 3, end - start) << "the count stood still for " << still << " ms of the " << end - start
                                      << " ms step, the last " << stillAtEnd << " ms at its end";

    // The repaired database, as another connection reads it.
    const Contents after = ReadContents(Db());
    EXPECT_EQ(after.schema, before.schema);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.header, before.header);
    EXPECT_EQ(after.sequences, before.sequences);
    EXPECT_EQ(after.header.value(0), "20241");
    EXPECT_TRUE(after.rows.contains("T_Log 20000") && after.rows.contains("T_KQ 30000"))
        << after.rows.join(", ").toStdString();
    EXPECT_LT(QFileInfo(Db()).size() * 2, bytesBefore) << "not compacted";
    {
        ado::Connection check;
        check.Open(Db(), TestDbKey());
        EXPECT_EQ(Column(check, "pragma integrity_check"), QStringList{"ok"});
        EXPECT_EQ(Column(check, "select count(*) from Q_KQ where year(F_Date)=2024").value(0), "30000");
    }
    // Encrypted as before: no plain header, and no other key opens it.
    QFile file(Db());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.read(16), QByteArray("SQLite format 3", 16));
    ado::Connection wrong;
    EXPECT_THROW(wrong.Open(Db(), QString(64, 'e')), ado::Error);
    EXPECT_EQ(Leftovers(*folder), QStringList{QFileInfo(r.backupPath).fileName()});
}

// A page that no longer reads (damaged on the disk) stops the compaction: the repair fails with the reason,
// the database stays as it was, and none of its copies is left.
TEST_F(JobTest, RepairOfADamagedPageFailsAtTheCompactionAndLeavesNothing) {
    conn.ExecuteNative(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<4999) "
        "INSERT INTO T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
        "SELECT '2024-01-01','08:00:00',i,'op',hex(randomblob(200)) FROM n");
    conn.Close();
    {
        QFile file(Db());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 page = 1024;
        ASSERT_TRUE(file.seek(file.size() / 2 / page * page));
        ASSERT_EQ(file.write(QByteArray(page, 'x')), page);
    }
    const QByteArray before = FileHash(Db());
    int lastStep = 0;
    const DbJobResult r = CompactDatabase(Db(), TestDbKey(), folder->Path("Data"),
                                          [&](int n, int, const QString&) { lastStep = n; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(lastStep, 4);
    EXPECT_EQ(r.description, QStringLiteral("数据库文件%1已损坏，其中的数据无法读取。")
                                 .arg(QDir::toNativeSeparators(QFileInfo(Db()).absoluteFilePath())));
    EXPECT_EQ(FileHash(Db()), before);
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

TEST_F(JobTest, FailedRepairLeavesTheDatabaseUntouched) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    const QByteArray before = FileHash(Db());
    // No place for the backup copy: nothing is compacted.
    const DbJobResult r = CompactDatabase(Db(), TestDbKey(), folder->Path("Data/no/such/folder"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.description.isEmpty());
    EXPECT_EQ(FileHash(Db()), before);
    // And a database that does not open with the key is not touched either.
    const DbJobResult wrongKey = CompactDatabase(Db(), QString(64, 'e'), folder->Path("Data"));
    EXPECT_FALSE(wrongKey.ok);
    EXPECT_EQ(FileHash(Db()), before);
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

// The names the restore and the repair give their copies, held beside the database by a folder or a file of
// the user's: nothing of the user's is taken for a copy, moved or removed, and both jobs go through.
TEST_F(JobTest, AFolderOrFileOfTheUsersUnderAJobsCopyNameStaysAndTheJobsGoThrough) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    conn.Open(Db(), TestDbKey());
    AddEmployee(conn, "002", "李四");
    conn.Close();
    const struct {
        const char* name;
        bool folder;
    } held[] = {{"tmpResto.mdb", true},          {"tmpKAO.mdb", true},         {"tmpKAOsrc.mdb", false},
                {"tmpResto.mdb-journal", false}, {"tmpKAO.mdb-journal", true}, {"tmpKAOsrc.mdb-wal", false}};
    QStringList mine;
    for (const auto& h : held) {
        const QString name = QString::fromLatin1(h.name);
        mine << name;
        if (h.folder)
            folder->WriteFile("Data/" + name + "/mine.txt", "mine: " + name.toUtf8());
        else
            folder->WriteFile("Data/" + name, "mine: " + name.toUtf8());
    }
    const auto expectMineKept = [&] {
        for (const auto& h : held) {
            const QString path = folder->Path("Data/" + QString::fromLatin1(h.name));
            EXPECT_EQ(QFileInfo(path).isDir(), h.folder) << h.name;
            EXPECT_EQ(ReadAll(h.folder ? path + "/mine.txt" : path), "mine: " + QByteArray(h.name)) << h.name;
            if (h.folder) {
                EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          QStringList{"mine.txt"})
                    << h.name;
            }
        }
    };

    const DbJobResult restore = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(restore.ok) << restore.description.toStdString();
    EXPECT_EQ(Employees(), QStringList{"001"});
    conn.Close();
    expectMineKept();
    const DbJobResult repair = CompactDatabase(Db(), TestDbKey(), folder->Path("Data"));
    ASSERT_TRUE(repair.ok) << repair.description.toStdString();
    EXPECT_EQ(Employees(), QStringList{"001"});
    expectMineKept();
    mine << QFileInfo(repair.backupPath).fileName();
    mine.sort();
    QStringList left = Leftovers(*folder);
    left.sort();
    EXPECT_EQ(left, mine);
}

// Workstations share one database file through a link at Data/Pelkam.mdb: restore and repair must replace
// the shared file, not the link.
TEST_F(JobTest, RestoreAndRepairThroughALinkKeepTheLinkAndChangeTheSharedFile) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    QDir(folder->Root()).mkpath("shared");
    const QString shared = folder->Path("shared/Pelkam.mdb");
    ASSERT_TRUE(QFile::rename(Db(), shared));
    ASSERT_EQ(::symlink("../shared/Pelkam.mdb", Db().toLocal8Bit().constData()), 0);
    const auto sharedLeftovers = [&] {
        QStringList names = QDir(folder->Path("shared")).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("Pelkam.mdb");
        names.removeAll("Pelkam.mdb.lock");  // the presence mark lies beside the file the link leads to
        return names;
    };
    // What another workstation sees: the shared file, opened by its own name.
    const auto seenByOthers = [&] {
        ado::Connection other;
        other.Open(shared, TestDbKey());
        return Column(other, "select F_EmpID from T_Emp order by F_EmpID");
    };

    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    conn.Open(Db(), TestDbKey());
    conn.Execute("delete from T_Emp");
    AddEmployee(conn, "002", "李四");
    conn.Close();
    EXPECT_FALSE(RestoreDatabase(Db(), TestDbKey(), shared).ok) << "the database is no backup of itself";

    const DbJobResult restore = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(restore.ok) << restore.description.toStdString();
    EXPECT_TRUE(QFileInfo(Db()).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(Db()), shared);
    EXPECT_EQ(seenByOthers(), QStringList{"001"});
    EXPECT_EQ(FileHash(shared), FileHash(Backup()));
    EXPECT_EQ(sharedLeftovers(), QStringList());

    conn.Open(Db(), TestDbKey());
    conn.BeginTrans();
    for (int i = 0; i < 3000; ++i)
        AddEmployee(conn, QStringLiteral("E%1").arg(i), QString(18, QLatin1Char('x')));
    conn.CommitTrans();
    conn.Execute("delete from T_Emp where F_EmpID like 'E%'");
    AddEmployee(conn, "003", "王五");
    conn.Close();
    const qint64 before = QFileInfo(shared).size();
    const DbJobResult repair = CompactDatabase(Db(), TestDbKey(), folder->Path("Data"));
    ASSERT_TRUE(repair.ok) << repair.description.toStdString();
    EXPECT_TRUE(QFileInfo(Db()).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(Db()), shared);
    EXPECT_LT(QFileInfo(shared).size(), before);
    EXPECT_EQ(seenByOthers(), (QStringList{"001", "003"}));
    EXPECT_EQ(sharedLeftovers(), QStringList());
    EXPECT_EQ(QFileInfo(repair.backupPath).absolutePath(), folder->Path("Data"));
}

// A backup is restored only when it is one of this system's own databases. A trigger riding along in a
// backup would run on the next change: the one here empties the swipes and employees on the next log row.
TEST_F(JobTest, RestoreRefusesABackupThatIsNotExactlyThisSystemsDatabase) {
    AddEmployee(conn, "001", "张三");
    conn.Execute("insert into T_Trans(F_EmpID,F_Date,F_Time) values('001','2024-01-02','08:00')");
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup("good.bak")).ok);
    const struct {
        const char* name;
        const char* change;  // applied to a copy of a good backup; empty: a database holding only T_User
        const char* named;   // what the refusal names
    } cases[] = {
        {"trigger.bak",
         "CREATE TRIGGER T_Log_Clean AFTER INSERT ON T_Log BEGIN DELETE FROM T_Trans; DELETE FROM T_Emp; END",
         "trigger T_Log_Clean"},
        {"onlyuser.bak", "", "table T_Emp"},
        {"extratable.bak", "CREATE TABLE T_Extra(F_ID INTEGER)", "table T_Extra"},
        {"extraindex.bak", "CREATE INDEX IX_Emp_Name ON T_Emp(F_Name)", "index IX_Emp_Name"},
        {"otherview.bak", "DROP VIEW Q_KQ; CREATE VIEW Q_KQ AS SELECT * FROM T_KQ WHERE 0", "view Q_KQ"},
        {"othertable.bak", "ALTER TABLE T_Emp ADD COLUMN F_More TEXT", "table T_Emp"},
    };
    for (const auto& c : cases) {
        const QString path = Backup(QString::fromUtf8(c.name));
        ado::Connection b;
        if (*c.change) {
            ASSERT_TRUE(QFile::copy(Backup("good.bak"), path));
            b.Open(path, TestDbKey());
            b.ExecuteNative(QString::fromUtf8(c.change));
        } else {
            b.Create(path, TestDbKey());
            conn.Open(Db(), TestDbKey());
            b.ExecuteNative(Column(conn, "select sql from sqlite_master where name='T_User'").value(0));
            conn.Close();
        }
        b.Close();
    }
    const QByteArray before = FileHash(Db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DbJobResult r = RestoreDatabase(Db(), TestDbKey(), Backup(QString::fromUtf8(c.name)));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.description.contains(QString::fromUtf8(c.named))) << r.description.toStdString();
        EXPECT_TRUE(r.description.startsWith("该文件不是本系统的数据库")) << r.description.toStdString();
        EXPECT_EQ(FileHash(Db()), before);
        EXPECT_EQ(Leftovers(*folder), QStringList());
    }
    conn.Open(Db(), TestDbKey());
    conn.Execute("insert into T_Log(F_Date) values('2024-01-03')");
    EXPECT_EQ(Column(conn, "select count(*) from T_Trans").value(0), "1");
    EXPECT_EQ(Employees(), QStringList{"001"});
}

// A backup made before the program added an index is still the program's own database: it is restored and
// the index is built. One whose rows break a unique index the program now has is refused.
TEST_F(JobTest, RestoreBuildsAnIndexTheBackupPredatesAndRefusesDataThatBreaksIt) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup("old.bak")).ok);
    ASSERT_TRUE(QFile::copy(Backup("old.bak"), Backup("dup.bak")));
    {
        ado::Connection b;
        b.Open(Backup("old.bak"), TestDbKey());
        b.ExecuteNative("DROP INDEX IX_Trans_List");
        b.Open(Backup("dup.bak"), TestDbKey());
        b.ExecuteNative("DROP INDEX UX_User_Login");
        b.ExecuteNative("INSERT INTO T_User(F_ID,F_UserID) VALUES (7,'管理员')");
    }
    const QByteArray before = FileHash(Db());
    const DbJobResult dup = RestoreDatabase(Db(), TestDbKey(), Backup("dup.bak"));
    EXPECT_FALSE(dup.ok);
    EXPECT_TRUE(dup.description.contains("UNIQUE")) << dup.description.toStdString();
    EXPECT_EQ(FileHash(Db()), before);

    const DbJobResult old = RestoreDatabase(Db(), TestDbKey(), Backup("old.bak"));
    ASSERT_TRUE(old.ok) << old.description.toStdString();
    conn.Open(Db(), TestDbKey());
    EXPECT_EQ(Column(conn, "select sql from sqlite_master where name='IX_Trans_List'").value(0),
              "CREATE INDEX IX_Trans_List  ON T_Trans(F_Date, F_EmpID, F_Time)");
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

// A restore or repair stopped half way (the machine went off) leaves its folder with its copies in it; the
// next one clears what such a job left before it starts, and only that: the user's files under the copies'
// names, names like the folder's, and a stopped job's folder the user put a file into are not its own.
TEST_F(JobTest, RestoreAndRepairRemoveTheFoldersAStoppedJobLeft) {
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    const auto leaveStopped = [&] {
        return QStringList{LeaveStoppedJob(Db(), {"tmpResto.mdb", "tmpResto.mdb-journal"}),
                           LeaveStoppedJob(Db(), {"tmpKAO.mdb", "tmpKAO.mdb-journal", "tmpKAOsrc.mdb"}),
                           LeaveStoppedJob(Db(), {})};
    };
    const QStringList notOurs = {
        "2020101.bak.part",   "tmpResto.Ab12Cd",    "tmpKAO.mdb.mine",
        "tmpKAOsrc.mdb.mine", "tmpResto.mdb",       "tmpKAO.mdb",
        "tmpKAOsrc.mdb",      "tmpKAO.mdb-journal", ".Pelkam.mdb-notes.parts/tmpKAO.mdb"};
    for (const QString& name : notOurs) folder->WriteFile("Data/" + name, QByteArray(4096, 'u'));
    // A stopped job's folder the user has put a file of his own into.
    const QString used = LeaveStoppedJob(Db(), {"tmpKAO.mdb"});
    folder->WriteFile("Data/" + QFileInfo(used).fileName() + "/notes.txt", "mine");
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    QStringList expected;
    for (const QString& name : notOurs) expected << name.section('/', 0, 0);
    expected << QFileInfo(used).fileName();
    expected.removeDuplicates();
    for (const QString& stopped : leaveStopped()) ASSERT_TRUE(QFileInfo(stopped).isDir());
    ASSERT_TRUE(RestoreDatabase(Db(), TestDbKey(), Backup()).ok);
    EXPECT_EQ(sorted(Leftovers(*folder)), sorted(expected));
    leaveStopped();
    const DbJobResult repair = CompactDatabase(Db(), TestDbKey(), folder->Path("Data"));
    ASSERT_TRUE(repair.ok) << repair.description.toStdString();
    EXPECT_EQ(sorted(Leftovers(*folder)),
              sorted(QStringList(expected) << QFileInfo(repair.backupPath).fileName()));
    for (const QString& name : notOurs)
        EXPECT_EQ(ReadAll(folder->Path("Data/" + name)), QByteArray(4096, 'u'));
    EXPECT_EQ(ReadAll(used + "/notes.txt"), "mine");
}

const QString kInUseText = QStringLiteral("有其他工作站正在使用本系统数据库，请在其他工作站退出本系统后再试。");

// The journal mode the file itself is in, read over a plain SQLite handle that changes nothing.
QString FileJournalMode(const QString& path) {
    sqlite3* db = nullptr;
    QString mode;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const QByteArray key = "x'" + TestDbKey().toLatin1() + "'";
        sqlite3_key(db, key.constData(), key.size());
        sqlite3_stmt* stmt = nullptr;
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return mode;
}

// Another workstation that is merely logged in, doing nothing, holds the database: restore and repair are
// refused with the reason, and the file stays as it was; once it has gone, they run.
TEST_F(JobTest, RestoreAndRepairAreRefusedWhileAnotherWorkstationIsConnectedEvenIdle) {
    struct ShortWait {
        int before = SetMaintLockWait(300);
        ~ShortWait() { SetMaintLockWait(before); }
    } shortWait;
    AddEmployee(conn, "001", "张三");
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok) << "a backup may run beside it";
    AddEmployee(conn, "002", "李四");
    const QByteArray before = FileHash(Db());

    const DbJobResult restore = RestoreDatabase(Db(), TestDbKey(), Backup());
    EXPECT_FALSE(restore.ok);
    EXPECT_TRUE(restore.inUse);
    EXPECT_EQ(restore.description, kInUseText);
    const DbJobResult repair = CompactDatabase(Db(), TestDbKey(), folder->Path("Data"));
    EXPECT_FALSE(repair.ok);
    EXPECT_TRUE(repair.inUse);
    EXPECT_EQ(repair.description, kInUseText);
    EXPECT_EQ(FileHash(Db()), before);
    EXPECT_EQ(Leftovers(*folder), QStringList());
    EXPECT_EQ(Employees(), (QStringList{"001", "002"})) << "the idle workstation goes on with its file";

    conn.Close();
    const DbJobResult again = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(again.ok) << again.description.toStdString();
    EXPECT_EQ(Employees(), QStringList{"001"});
}

// A program that keeps no presence mark (an older one, or one on a folder where no mark can be made) in
// the middle of a write: every job says in the program's words that the database is in use; the backup,
// which runs beside other workstations, asks to try later rather than for them to leave.
TEST_F(JobTest, AWriterWithoutAPresenceMarkIsReportedInUseInChinese) {
    struct ShortWait {
        int before = SetMaintLockWait(300);
        ~ShortWait() { SetMaintLockWait(before); }
    } shortWait;
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup("other.bak")).ok);
    conn.Close();
    ado::Connection writer;
    writer.Open(Db(), TestDbKey(), 5000, ado::Connection::Mark::None);
    writer.ExecuteNative("BEGIN EXCLUSIVE");
    const QByteArray before = FileHash(Db());
    const DbJobResult results[] = {BackupDatabase(Db(), TestDbKey(), Backup()),
                                   CompactDatabase(Db(), TestDbKey(), folder->Path("Data")),
                                   RestoreDatabase(Db(), TestDbKey(), Backup("other.bak"))};
    const QString said[] = {ado::BusyText(), kInUseText, kInUseText};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(results[i].ok);
        EXPECT_TRUE(results[i].inUse);
        EXPECT_EQ(results[i].description, said[i]);
    }
    writer.ExecuteNative("ROLLBACK");
    EXPECT_EQ(FileHash(Db()), before);
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

// A workstation writing swipes while another restores: the restore is refused and not one swipe is lost.
TEST_F(JobTest, RestoreWhileAnotherWorkstationWritesIsRefusedAndLosesNothing) {
    struct ShortWait {
        int before = SetMaintLockWait(300);
        ~ShortWait() { SetMaintLockWait(before); }
    } shortWait;
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    std::atomic<int> written{0};
    std::atomic<bool> failed{false};
    std::thread writer([&] {
        try {
            ado::Connection other;
            other.Open(Db(), TestDbKey());
            for (int i = 0; i < 300; ++i) {
                other.Execute(QStringLiteral("insert into T_Trans(F_CardID,F_Date,F_Time) values('%1','2024-05-01','08:00')")
                                  .arg(i));
                ++written;
            }
        } catch (...) {
            failed = true;
        }
    });
    while (written < 5 && !failed) std::this_thread::yield();
    const DbJobResult restore = RestoreDatabase(Db(), TestDbKey(), Backup());
    writer.join();
    ASSERT_FALSE(failed);
    EXPECT_FALSE(restore.ok);
    EXPECT_EQ(restore.description, kInUseText);
    conn.Open(Db(), TestDbKey());
    EXPECT_EQ(Column(conn, "select count(*) from T_Trans"), QStringList{"300"});
    EXPECT_EQ(Column(conn, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

// A backup switched to write-ahead-log mode is restored as a rollback-journal database: nothing is left
// beside it for another opener to replay.
TEST_F(JobTest, BackupInWalModeIsRestoredInRollbackJournalMode) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    {
        ado::Connection backup;
        backup.Open(Backup(), TestDbKey(), 5000, ado::Connection::Mark::None);
        backup.ExecuteNative("PRAGMA journal_mode=WAL");
    }
    ASSERT_EQ(FileJournalMode(Backup()), "wal");
    conn.Open(Db(), TestDbKey());
    AddEmployee(conn, "002", "李四");
    conn.Close();

    const DbJobResult r = RestoreDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    EXPECT_EQ(FileJournalMode(Db()), "delete");
    EXPECT_EQ(Leftovers(*folder), QStringList());
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_EQ(Column(conn, "PRAGMA integrity_check"), QStringList{"ok"});
}

// A workstation that stopped before its write-ahead log was folded into the file left committed rows only
// in the log: the backup holds every one of them.
TEST_F(JobTest, BackupHoldsRowsThatWereOnlyInALeftoverLog) {
    conn.Close();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        try {
            auto* other = new ado::Connection;  // never closed: the process ends beneath it
            other->Open(Db(), TestDbKey(), 5000, ado::Connection::Mark::None);
            other->ExecuteNative("PRAGMA journal_mode=WAL");
            other->ExecuteNative("PRAGMA wal_autocheckpoint=0");
            for (int i = 0; i < 15; ++i)
                AddEmployee(*other, QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), "x");
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);  // gone without closing: the rows stay in the log
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_GT(QFileInfo(folder->Path("Data/Pelkam.mdb-wal")).size(), 0);

    const DbJobResult r = BackupDatabase(Db(), TestDbKey(), Backup());
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    ado::Connection backup;
    backup.Open(Backup(), TestDbKey(), 5000, ado::Connection::Mark::None);
    EXPECT_EQ(Column(backup, "select count(*) from T_Emp"), QStringList{"15"});
    EXPECT_EQ(FileJournalMode(Db()), "delete");
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

// A good backup padded to 3 GiB (sparse, so the test takes no room) is refused and leaves nothing behind.
TEST_F(JobTest, BackupPaddedBeyondItsPagesIsRefused) {
    conn.Close();
    ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), Backup()).ok);
    const qint64 databaseBytes = QFileInfo(Backup()).size();
    {
        QFile padded(Backup());
        ASSERT_TRUE(padded.open(QIODevice::ReadWrite));
        ASSERT_TRUE(padded.resize(qint64(3) << 30));
    }
    const QByteArray before = FileHash(Db());
    const DbJobResult r = RestoreDatabase(Db(), TestDbKey(), Backup());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.description, QStringLiteral("该文件有%1字节，比其中的数据库（%2字节）大，不是本系统的备份文件。")
                                 .arg(qint64(3) << 30)
                                 .arg(databaseBytes));
    EXPECT_EQ(FileHash(Db()), before);
    EXPECT_EQ(Leftovers(*folder), QStringList());
}

// Every entry of a folder with its size and time of change: what a step may have left or altered there.
QStringList FolderState(const QString& path) {
    QStringList state;
    for (const QFileInfo& fi : QDir(path).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        state << QStringLiteral("%1 %2 %3").arg(fi.fileName()).arg(fi.size()).arg(
                     fi.lastModified().toMSecsSinceEpoch());
    return state;
}

// Names of the files created or written in a folder while it is watched.
class WriteWatch {
public:
    explicit WriteWatch(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MODIFY);
    }
    ~WriteWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    QStringList Written() {
        QStringList names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && !names.contains(QString::fromLocal8Bit(e->name)))
                    names << QString::fromLocal8Bit(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

// A good backup followed by 64 MiB of non-zero bytes is refused before any of it is copied into the
// database's folder, in either journal mode; the chosen file is read where it lies, and nothing appears or
// changes beside it, whether it is refused or restored.
TEST_F(JobTest, PaddedBackupIsRefusedBeforeCopyingAndNothingIsWrittenBesideTheChosenFile) {
    AddEmployee(conn, "001", "张三");
    conn.Close();
    const QString chosenFolder = folder->Path("chosen");
    ASSERT_TRUE(QDir().mkpath(chosenFolder));
    const struct {
        const char* name;
        bool wal;
        bool padded;
    } cases[] = {
        {"journal.bak", false, true},
        {"wal.bak", true, true},
        {"good-journal.bak", false, false},
        {"good-wal.bak", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = chosenFolder + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(BackupDatabase(Db(), TestDbKey(), source).ok);
        if (c.wal) {
            ado::Connection backup;
            backup.Open(source, TestDbKey(), 5000, ado::Connection::Mark::None);
            backup.ExecuteNative("PRAGMA journal_mode=WAL");
        }
        ASSERT_EQ(FileJournalMode(source), c.wal ? "wal" : "delete");
        const qint64 databaseBytes = QFileInfo(source).size();
        if (c.padded) {
            QFile padded(source);
            ASSERT_TRUE(padded.open(QIODevice::Append));
            const QByteArray chunk(1 << 20, '\xAB');
            for (int i = 0; i < 64; ++i) ASSERT_EQ(padded.write(chunk), chunk.size());
        }
        const qint64 fileBytes = QFileInfo(source).size();
        const QStringList besideBefore = FolderState(chosenFolder);
        const QByteArray before = FileHash(Db());
        WriteWatch watch(folder->Path("Data"));
        ASSERT_TRUE(watch.Ok());

        const DbJobResult r = RestoreDatabase(Db(), TestDbKey(), source);

        EXPECT_EQ(FolderState(chosenFolder), besideBefore);
        EXPECT_EQ(Leftovers(*folder), QStringList());
        QStringList written = watch.Written();
        // The database's own files and its presence mark are the only ones a restore touches in place.
        written.removeIf([](const QString& name) { return name.startsWith(QLatin1String("Pelkam.mdb")); });
        if (c.padded) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.description,
                      QStringLiteral("该文件有%1字节，比其中的数据库（%2字节）大，不是本系统的备份文件。")
                          .arg(fileBytes)
                          .arg(databaseBytes));
            EXPECT_EQ(written, QStringList()) << "nothing was copied into the database's folder";
            EXPECT_EQ(FileHash(Db()), before);
        } else {
            EXPECT_TRUE(r.ok) << r.description.toStdString();
            EXPECT_EQ(FileJournalMode(Db()), "delete");
            EXPECT_EQ(Employees(), QStringList{"001"});
            conn.Close();
        }
    }
}

// What restore says about a file it cannot use, in the program's words.
TEST_F(JobTest, RestoreNamesWhatIsWrongWithTheChosenFileInChinese) {
    conn.Close();
    folder->WriteFile("garbage.bak", QByteArray(8192, 'x'));
    folder->WriteFile("empty.bak", QByteArray());
    const struct {
        QString source;
        QString text;
    } cases[] = {
        {folder->Path("Data"), QStringLiteral("%1是文件夹。").arg(folder->Path("Data"))},
        {folder->Path("missing.bak"), QStringLiteral("文件%1不存在。").arg(folder->Path("missing.bak"))},
        {folder->Path("garbage.bak"), QStringLiteral("该文件不是本系统的数据库。它无法用本系统的数据库密钥打开。")},
        {folder->Path("empty.bak"), QStringLiteral("该文件不是本系统的数据库。")},
    };
    const QByteArray before = FileHash(Db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const DbJobResult r = RestoreDatabase(Db(), TestDbKey(), c.source);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.description, c.text);
        EXPECT_EQ(FileHash(Db()), before);
        EXPECT_EQ(Leftovers(*folder), QStringList());
    }
}

// Work rows on both sides of each edge of March 2024.
void FillWorkTables(ado::Connection& conn) {
    int id = 0;
    for (const char* d : {"2024-02-29", "2024-03-01", "2024-03-15", "2024-03-31", "2024-04-01"}) {
        ++id;
        conn.Execute(QStringLiteral("insert into T_KQ(F_EmpID,F_Date) values('001','%1')").arg(d));
        conn.Execute(
            QStringLiteral("insert into T_WQ(F_ID,F_EmpID,F_Date) values(%1,'001','%2')").arg(id).arg(d));
        conn.Execute(
            QStringLiteral("insert into T_Trans(F_EmpID,F_Date,F_Time) values('001','%1','08:00')").arg(d));
        conn.Execute(QStringLiteral("insert into T_TransLost(F_LoadDate) values('%1')").arg(d));
    }
    // Leave: only rows lying wholly inside the period go.
    const char* leave[][2] = {{"2024-02-28", "2024-03-02"},
                              {"2024-03-01", "2024-03-03"},
                              {"2024-03-30", "2024-03-31"},
                              {"2024-03-31", "2024-04-02"}};
    for (int i = 0; i < 4; ++i)
        conn.Execute(
            QStringLiteral("insert into T_BJ(F_ID,F_EmpID,F_DateFr,F_DateTo) values(%1,'001','%2','%3')")
                .arg(i + 1)
                .arg(leave[i][0], leave[i][1]));
    for (int m : {2, 3, 4})
        conn.Execute(
            QStringLiteral("insert into T_MTJ(F_Year,F_Month,F_EmpID) values(2024,%1,'001')").arg(m));
    conn.Execute(
        "insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
        "values('2023-01-01','08:00:00',1,'a','b')");
}

TEST_F(JobTest, ClearingAPeriodRemovesExactlyThatPeriod) {
    FillWorkTables(conn);
    AddEmployee(conn, "001", "张三");
    const DbJobResult r = ClearPeriod(conn, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    EXPECT_FALSE(conn.InTransaction());
    const QStringList outside{"2024-02-29", "2024-04-01"};
    EXPECT_EQ(Column(conn, "select F_Date from T_KQ order by F_Date"), outside);
    EXPECT_EQ(Column(conn, "select F_Date from T_WQ order by F_Date"), outside);
    EXPECT_EQ(Column(conn, "select F_Date from T_Trans order by F_Date"), outside);
    EXPECT_EQ(Column(conn, "select F_DateFr from T_BJ order by F_DateFr"),
              (QStringList{"2024-02-28", "2024-03-31"}));
    EXPECT_EQ(Column(conn, "select F_Month from T_MTJ order by F_Month"), (QStringList{"2", "4"}));
    EXPECT_EQ(Column(conn, "select count(*) from T_Log").value(0), "0");
    EXPECT_EQ(Employees(), QStringList{"001"}) << "reference data stays";
}

TEST_F(JobTest, ClearingIsOneTransactionThatRollsBackWhole) {
    FillWorkTables(conn);
    // A table the clearing needs is gone: the deletions before it must come back.
    conn.ExecuteNative("DROP VIEW Q_Trans");
    conn.ExecuteNative("DROP TABLE T_Trans");
    const DbJobResult r = ClearPeriod(conn, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(Column(conn, "select count(*) from T_KQ").value(0), "5");
    EXPECT_EQ(Column(conn, "select count(*) from T_BJ").value(0), "4");
    EXPECT_EQ(Column(conn, "select count(*) from T_MTJ").value(0), "3");
}

TEST_F(JobTest, ClearingEverythingKeepsTheAdministratorPlansAndLayouts) {
    FillWorkTables(conn);
    AddEmployee(conn, "001", "张三");
    conn.Execute("insert into T_User(F_ID,F_UserID,F_Name) values(2,'clerk','clerk')");
    conn.Execute("insert into T_PBSet(F_Name) values('plan')");
    const QString layouts = Column(conn, "select count(*) from T_Prn").value(0);
    const DbJobResult r = ClearAll(conn, QStringLiteral("管理员"));
    ASSERT_TRUE(r.ok) << r.description.toStdString();
    EXPECT_EQ(Column(conn, "select F_UserID from T_User"), QStringList{"管理员"});
    EXPECT_EQ(Column(conn, "select F_Name from T_PBSet"), QStringList{"plan"});
    EXPECT_EQ(Column(conn, "select count(*) from T_Prn").value(0), layouts);
    EXPECT_EQ(Column(conn, "select count(*) from T_KQ").value(0), "0");
    EXPECT_EQ(Employees(), QStringList());
}

}  // namespace
