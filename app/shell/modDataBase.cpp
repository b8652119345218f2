#include "shell/modDataBase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Presence.h"
#include "mkdb/MakeDatabase.h"
#include "records/clsRpt.h"
#include "ui/Leftover.h"
#include "ui/ScratchFile.h"
#include "ui/SystemReason.h"

namespace {

// A failed step, carried out of the job to its one result.
struct Failure {
    QString description;
    bool inUse = false;
};

[[noreturn]] void Fail(const QString& description, bool inUse = false) {
    throw Failure{description, inUse};
}

int gLockWaitMs = 5000;

const QString kNotOurs = QStringLiteral("该文件不是本系统的数据库。");
const QString kInUse = QStringLiteral("有其他工作站正在使用本系统数据库，请在其他工作站退出本系统后再试。");

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// A failed open, read or write of a file, with the system's reason; call it right after the failure.
[[noreturn]] void FailFile(const QString& action, const QString& path) {
    const int err = errno;
    Fail(QStringLiteral("%1%2：%3。").arg(action, QDir::toNativeSeparators(path), ui::SystemReason(err)));
}

// Removes a job's scratch copy of the database on every way out unless released, by the rule for such
// copies: the job holds the database exclusively meanwhile.
class RemoveOnExit {
public:
    RemoveOnExit(QString path, QString database) : path_(std::move(path)), database_(std::move(database)) {}
    ~RemoveOnExit() {
        if (!path_.isEmpty()) ui::RemoveLeftover(path_, {ui::Leftover::JobCopy, {}, database_, true, false});
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    void Release() { path_.clear(); }

private:
    QString path_;
    QString database_;
};

bool IsBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Runs one statement on the raw handle; a lock not granted within the wait counts as "in use".
void Exec(ado::Connection& conn, const char* sql) {
    const ado::LockWaitEnd waitOver(conn);
    const int rc = sqlite3_exec(conn.Handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && IsBusy(rc)) Fail(kInUse, true);
    if (rc != SQLITE_OK) Fail(conn.Describe(rc));
}

bool IsLockedError(const ado::Error& e) {
    return e.Description == ado::BusyText();
}

// Opens the database with its key; the first read fails at once while another workstation writes, so
// opening is retried within the wait. A job's own connections leave no presence mark: the job holds the
// mark itself where it needs it.
void OpenWaiting(ado::Connection& conn, const QString& path, const QString& key) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            conn.Open(path, key, gLockWaitMs, ado::Connection::Mark::None);
            return;
        } catch (const ado::Error& e) {
            if (!IsLockedError(e) || clock.elapsed() >= gLockWaitMs) throw;
        }
        QThread::msleep(20);
    }
}

// Opens the database with its key for a maintenance step.
void OpenWithKey(ado::Connection& conn, const QString& path, const QString& key) {
    try {
        OpenWaiting(conn, path, key);
    } catch (const ado::Error& e) {
        if (IsLockedError(e)) Fail(kInUse, true);
        if (e.Number == ado::hr::BadPassword)
            Fail(QStringLiteral("%1无法用本系统的数据库密钥打开，或不是数据库文件。")
                     .arg(QFileInfo(path).fileName()));
        Fail(e.Description);
    }
}

// Takes the presence mark of the database file exclusively: no other workstation has the database open,
// idle or busy, until it is released. One that is just closing is waited for.
void TakeMarkExclusively(ado::PresenceLock& mark, const QString& file) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        switch (mark.TryExclusive(file)) {
            case ado::PresenceLock::Result::Locked:
                return;
            case ado::PresenceLock::Result::Unavailable:
                Fail(QStringLiteral("无法锁定数据库（%1不能建立或写入）。")
                         .arg(QDir::toNativeSeparators(ado::PresenceFileFor(file))));
            case ado::PresenceLock::Result::Held:
                if (clock.elapsed() >= gLockWaitMs) Fail(kInUse, true);
                break;
        }
        QThread::msleep(20);
    }
}

// The number of a pragma that answers with one number; -1 when it cannot be read (*read tells apart a
// number that is -1, when given).
qint64 PragmaNumber(ado::Connection& conn, const char* sql, bool* read = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    qint64 n = -1;
    const bool ok = sqlite3_prepare_v2(conn.Handle(), sql, -1, &stmt, nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW;
    if (ok) n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (read) *read = ok;
    return n;
}

// How many more pages read and written before the system is asked again to write out what is new.
constexpr qint64 kPagesPerWriteback = 4096;

// Holds a lock on an open database until released: a read lock stops other workstations from committing
// (so the file on disk stays one consistent state), an exclusive one stops them reading as well.
void Lock(ado::Connection& conn, bool exclusive) {
    if (exclusive) {
        Exec(conn, "BEGIN EXCLUSIVE");
    } else {
        Exec(conn, "BEGIN");
        Exec(conn, "SELECT count(*) FROM sqlite_master");
    }
}

void Unlock(ado::Connection& conn) {
    if (conn.IsOpen() && conn.InTransaction())
        sqlite3_exec(conn.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteAll(QFileDevice& out, const char* data, qint64 size) {
    if (out.write(data, size) != size) FailFile(QStringLiteral("无法写入"), out.fileName());
}

// Makes path a new empty file with the rights of the file `like` (the database): a copy of the database may
// be read by whom the database may be read, no more. Never wider than the owner's meanwhile. A file already
// under that name is never taken over.
void CreateLike(const QString& path, const QString& like) {
    struct stat st {};
    const mode_t mode = ::stat(Native(like).constData(), &st) == 0 ? (st.st_mode & 0777) : 0600;
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) FailFile(QStringLiteral("无法建立"), path);
    const int rc = ::fchmod(fd, mode);
    const int err = errno;
    ::close(fd);
    errno = err;
    if (rc != 0) FailFile(QStringLiteral("无法建立"), path);
}

// Copies the open database's file byte for byte, reading through the connection's own file handle: opening
// and closing a second handle on the file in this process would drop the locks SQLite holds on it.
void CopyOpenDatabase(ado::Connection& conn, QFileDevice& out) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(conn.Handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        Fail(QStringLiteral("数据库文件无法读取。"));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) Fail(QStringLiteral("数据库文件无法读取。"));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(buffer.size(), size - offset));
        const int rc = file->pMethods->xRead(file, buffer.data(), n, offset);
        if (rc != SQLITE_OK)
            Fail(QStringLiteral("数据库文件无法读取：%1")
                     .arg((rc & 0xFF) == SQLITE_IOERR ? ui::SystemReason(EIO)
                                                      : QString::fromUtf8(sqlite3_errstr(rc))));
        WriteAll(out, buffer.constData(), n);
        offset += n;
    }
}

// Flushes a written file to the disk before it is renamed into place.
void SyncFile(const QString& path) {
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FailFile(QStringLiteral("无法打开"), path);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    errno = err;
    if (rc != 0) FailFile(QStringLiteral("无法写入"), path);
}

// Makes a rename in the folder durable; a folder that cannot be synced (some network shares) is left as is.
void SyncFolder(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rename(2): replaces the target in one step; the target name always names a whole file.
void RenameOver(const QString& from, const QString& to) {
    if (::rename(Native(from).constData(), Native(to).constData()) != 0)
        FailFile(QStringLiteral("无法替换"), to);
}

// Told now and then while a long statement runs: how many pages it has read and written so far.
using PagesTold = std::function<void(qint64 pages)>;

// While alive, tells `told` how many pages the statements on conn have read and written so far (through
// every database they attach, a compaction's own scratch copy too), each time the count has grown by a
// few hundred: one statement that runs a minute on a large database shows that it moves. Told on the
// statement's thread, from inside SQLite: `told` must not use the connection.
class PageCounter {
public:
    PageCounter(ado::Connection& conn, PagesTold told) : conn_(conn), told_(std::move(told)) {
        if (told_) sqlite3_progress_handler(conn_.Handle(), kOpsPerLook, &PageCounter::Look, this);
    }
    ~PageCounter() {
        // The connection keeps giving its working hook a turn, as it did before.
        if (told_ && conn_.Handle()) sqlite3_progress_handler(conn_.Handle(), kOpsPerLook, &Working, &conn_);
    }
    PageCounter(const PageCounter&) = delete;
    PageCounter& operator=(const PageCounter&) = delete;

private:
    static constexpr int kOpsPerLook = 1000;
    static constexpr qint64 kPagesPerTell = 256;

    static int Working(void* conn) {
        static_cast<ado::Connection*>(conn)->TellWorking();
        return 0;
    }
    static int Look(void* self) {
        auto* me = static_cast<PageCounter*>(self);
        me->conn_.TellWorking();
        qint64 pages = 0;
        // Pages found in the cache count too: an integrity check visits each page once by its tree and
        // then again by each index, and with a cache that holds the file the second pass misses none.
        for (const int what :
             {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS, SQLITE_DBSTATUS_CACHE_WRITE}) {
            int now = 0, highest = 0;
            if (sqlite3_db_status(me->conn_.Handle(), what, &now, &highest, 0) == SQLITE_OK) pages += now;
        }
        if (pages < me->toldAt_ + kPagesPerTell) return 0;
        me->toldAt_ = pages;
        // An exception must not cross SQLite's frames.
        try {
            me->told_(pages);
        } catch (...) {
        }
        return 0;
    }

    ado::Connection& conn_;
    PagesTold told_;
    qint64 toldAt_ = 0;
};

// Has the system write a file out while it grows, so that the sync at its end waits for the last pages
// only, not for all of them at once. Through a read handle of its own, closed only after the file's
// database connection: closing any handle on a file drops every lock this process holds on it. Where the
// file system cannot do it, the sync at the end does it all.
class Writeback {
public:
    explicit Writeback(const QString& path) : fd_(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~Writeback() {
        if (fd_ >= 0) ::close(fd_);
    }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;
    void Start() {
        if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

private:
    int fd_;
};

// Writes the database in the file `from` (a copy of the database file `database`) anew into the empty file
// `into`, table by table and index by index, reading only `from`: the compacted database, under the same key
// and cipher settings (an attached database takes those of the connection's own), with every table, index,
// view, trigger and sequence, and the header's numbers. The pages go straight into `into` as they are made,
// so the count of pages keeps growing to the end; a VACUUM would build the database in a temporary file and
// copy it back over the file in one call that tells nothing for as long as that copy takes.
void CompactInto(const QString& from, const QString& into, const QString& database, const QString& key,
                 const PagesTold& told) {
    Writeback writeback(into);
    ado::Connection conn;
    OpenWithKey(conn, from, key);
    // A failure told in the program's words, naming the file it lies in: a damaged page lies in the
    // database (`from` is its copy byte for byte), a full disk or a failed write in the new file.
    // sqlcipher_export passes on only the text of the failure that stopped it: its code is the one whose
    // text that is.
    const auto fail = [&](int rc) {
        int code = rc & 0xFF;
        const char* text = sqlite3_errmsg(conn.Handle());
        for (const int known :
             {SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_FULL, SQLITE_IOERR, SQLITE_READONLY, SQLITE_CANTOPEN})
            if (code == SQLITE_ERROR && std::strcmp(text, sqlite3_errstr(known)) == 0) code = known;
        if (code == SQLITE_NOTADB) code = SQLITE_CORRUPT;
        const QString own = ado::FileFailureText(code, code == SQLITE_CORRUPT ? database : into,
                                                 sqlite3_system_errno(conn.Handle()));
        Fail(own.isEmpty() ? conn.Describe(rc) : own);
    };
    const auto run = [&](const QByteArray& sql) {
        const int rc = sqlite3_exec(conn.Handle(), sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    };
    sqlite3_stmt* attach = nullptr;
    int rc = sqlite3_prepare_v2(conn.Handle(), "ATTACH DATABASE ?1 AS compacted", -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = into.toUtf8();
        sqlite3_bind_text(attach, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK) fail(rc);
    // A scratch file: one that a failure leaves half written is discarded whole, so it needs no journal.
    run("PRAGMA compacted.journal_mode=OFF");
    // One transaction: the new file is synced once, at its end.
    run("BEGIN");
    // The numbers the file's header holds beside the schema stay as they were (auto_vacuum takes only
    // before the first table). Written from the numbers read.
    for (const char* pragma : {"auto_vacuum", "user_version", "application_id"}) {
        bool read = false;
        const qint64 n = PragmaNumber(conn, QByteArray("PRAGMA main.").append(pragma).constData(), &read);
        if (!read) fail(sqlite3_errcode(conn.Handle()));
        run(QByteArray("PRAGMA compacted.").append(pragma).append('=').append(QByteArray::number(n)));
    }
    {
        qint64 writtenAt = 0;
        const PageCounter counter(conn, [&](qint64 pages) {
            if (pages >= writtenAt + kPagesPerWriteback) {
                writtenAt = pages;
                writeback.Start();
            }
            if (told) told(pages);
        });
        run("SELECT sqlcipher_export('compacted')");
    }
    run("COMMIT");
    run("DETACH DATABASE compacted");
}

// Runs PRAGMA integrity_check; fails unless it says "ok".
void CheckIntegrity(ado::Connection& conn, const PagesTold& told = {}) {
    const PageCounter counter(conn, told);
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(conn.Handle(), "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (prepared != SQLITE_OK) Fail(conn.Describe(prepared));
    QString verdict;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The check could not run (a damaged page, a lock, the disk): its own words say why.
        const QString why = conn.Describe(rc);
        sqlite3_finalize(stmt);
        Fail(why);
    }
    sqlite3_finalize(stmt);
    if (verdict != QLatin1String("ok")) Fail(QStringLiteral("数据库文件已损坏：%1").arg(verdict));
}

// A file about to become the database must open with the key and pass the integrity check.
void Validate(const QString& path, const QString& key, const PagesTold& told = {}) {
    ado::Connection conn;
    OpenWithKey(conn, path, key);
    CheckIntegrity(conn, told);
    const mkdb::SchemaCheck schema = mkdb::CheckSchema(conn);
    if (schema.missing.contains(QStringLiteral("table T_User"))) Fail(kNotOurs);
}

// A backup to restore must also be one of this system's own databases: every table and view as the program
// defines them, and nothing the program does not make (a trigger in a backup would run on the next change).
// An index the program has added since the backup was made is built in the copy.
void ValidateBackup(const QString& path, const QString& key, const PagesTold& told = {}) {
    ado::Connection conn;
    OpenWithKey(conn, path, key);
    CheckIntegrity(conn, told);
    const mkdb::SchemaCheck schema = mkdb::CheckSchema(conn);
    if (!schema.Ours()) {
        QStringList what;
        if (!schema.foreign.isEmpty())
            what << QStringLiteral("含有本系统没有或定义不同的对象：%1")
                        .arg(schema.foreign.join(QStringLiteral("、")));
        if (!schema.missing.isEmpty())
            what << QStringLiteral("缺少对象：%1").arg(schema.missing.join(QStringLiteral("、")));
        Fail(QStringLiteral("该文件不是本系统的数据库：%1。").arg(what.join(QStringLiteral("；"))));
    }
    if (schema.missingIndexes.isEmpty()) return;
    try {
        ado::Transaction tx(conn);
        for (const QString& index : schema.missingIndexes) conn.ExecuteNative(index);
        tx.Commit();
    } catch (const ado::Error& e) {
        Fail(QStringLiteral("该文件的数据不符合本系统的索引：%1").arg(e.Description));
    }
}

// The file the database name stands for. A symbolic link (how workstations share one file) is followed to
// the file it points to: that file is replaced, and the link stays as it is.
QString DatabaseFile(const QString& dbPath) {
    QString path = QFileInfo(dbPath).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(path);
        if (!fi.isSymLink()) return path;
        path = fi.symLinkTarget();
    }
    Fail(QStringLiteral("%1的符号链接层数过多。").arg(QDir::toNativeSeparators(dbPath)));
}

// The files SQLite keeps beside a database file while it changes it.
const QString kCompanions[] = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Scratch files of a restore or repair, made beside the database file so that the final rename stays on
// one file system.
const QString kRestoreScratch = QStringLiteral("tmpResto.mdb");
const QString kRepairScratch = QStringLiteral("tmpKAO.mdb");
// The repair's copy of the database as it was, which it reads while it writes the compacted database
// into kRepairScratch.
const QString kRepairSource = QStringLiteral("tmpKAOsrc.mdb");

ui::Claim JobCopyClaim(const QString& file) {
    return {ui::Leftover::JobCopy, {}, file, true, false};
}

ui::Claim RecordClaim(const QString& file) {
    return {ui::Leftover::SecondNameRecord, {}, file, false, false};
}

// Whether anything is there under that name, a broken link included.
bool Exists(const QString& path) {
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Removes what an earlier restore or repair that was stopped half way left beside the database file: its
// copies under their exact names, a copy of the database that had not got its second name yet, records
// that no longer describe a file. Called with the database's presence mark held exclusively, so no other
// workstation's job is using them.
bool RemoveStaleScratch(const QString& file) {
    const QDir folder = QFileInfo(file).dir();
    const ui::Claim copies = JobCopyClaim(file);
    bool removed = false;
    for (const QString& name :
         folder.entryList({kRestoreScratch + QLatin1Char('*'), kRepairScratch + QLatin1Char('*'),
                           kRepairSource + QLatin1Char('*')},
                          QDir::Files | QDir::Hidden | QDir::System))
        removed = ui::RemoveLeftover(folder.filePath(name), copies) || removed;
    removed = ui::RemoveDeadScratch(folder.path(), {QFileInfo(file).fileName()}) > 0 || removed;
    for (const QString& name :
         folder.entryList({QLatin1Char('.') + QFileInfo(file).fileName() + QStringLiteral(".old*.id")},
                          QDir::Files | QDir::Hidden | QDir::System))
        removed = ui::RemoveLeftover(folder.filePath(name), RecordClaim(file)) || removed;
    return removed;
}

// How the database at dbPath stands before it is replaced.
enum class Live { Opened, Missing, Unreadable };

// Opens and locks the database that is about to be replaced. A missing file, or one that no longer opens
// with the key, has nothing to protect; a database another workstation holds is left alone.
Live LockForReplace(ado::Connection& conn, const QString& dbPath, const QString& key) {
    if (!QFileInfo(dbPath).isFile()) return Live::Missing;
    try {
        OpenWaiting(conn, dbPath, key);
    } catch (const ado::Error& e) {
        if (e.Number == ado::hr::BadPassword) return Live::Unreadable;
        if (IsLockedError(e)) Fail(kInUse, true);
        Fail(e.Description);
    }
    Lock(conn, true);
    return Live::Opened;
}

// The first of the database's second names that is free: nothing under it, its record or its journals'
// names. A name the program did not give stays the user's, whatever it holds.
QString FreeSecondName(const QString& dbPath) {
    for (int n = 1; n < 1000; ++n) {
        const QString name = ui::SecondNameOf(dbPath, n);
        bool journals = false;
        for (const QString& suffix : kCompanions) journals = journals || Exists(name + suffix);
        // A name that is only another name of the live database file (a job stopped before its swap) is
        // free once it goes; with journals of the database under it, the start brings them back first.
        if (!journals) ui::RemoveLeftover(name, {ui::Leftover::SecondName, {}, dbPath, false, false});
        // A record whose file has gone, or is no longer that file, no longer holds its name.
        ui::RemoveLeftover(ui::RecordOf(name), RecordClaim(dbPath));
        const bool taken = journals || Exists(name) || Exists(ui::RecordOf(name));
        if (!taken) return name;
    }
    Fail(QStringLiteral("数据库文件%1旁边找不到可用的备用名（%2）。")
             .arg(QDir::toNativeSeparators(dbPath), QFileInfo(ui::SecondNameOf(dbPath, 1)).fileName()));
}

// Copies a file that cannot be opened as a database byte for byte.
void CopyPlainFile(const QString& from, QFileDevice& out) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) FailFile(QStringLiteral("无法打开"), from);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) FailFile(QStringLiteral("无法读取"), from);
        if (n == 0) break;
        WriteAll(out, buffer.constData(), n);
    }
}

// Gives the database file its second name `old`, recorded beside it so that the program can tell it later
// from a file of the user's: a second link to the file, or where the file system has none, a copy written
// under a scratch name and given the second name once it is whole and recorded.
void KeepSecondName(const QString& dbPath, const QString& old, ado::Connection& live, Live state) {
    struct stat st {};
    if (::stat(Native(dbPath).constData(), &st) != 0) FailFile(QStringLiteral("无法读取"), dbPath);
    if (!ui::WriteRecord(old, st)) FailFile(QStringLiteral("无法建立"), ui::RecordOf(old));
    if (::link(Native(dbPath).constData(), Native(old).constData()) == 0) return;
    ui::RemoveLeftover(ui::RecordOf(old), RecordClaim(dbPath));
    const QString folder = QFileInfo(dbPath).absolutePath();
    ui::ScratchFile copy;
    if (!copy.MakeFile(folder, QFileInfo(dbPath).fileName(), &st))
        FailFile(QStringLiteral("无法建立"), folder);
    {
        // Unbuffered: every piece's write is checked, none waits in a buffer to fail unseen at close.
        QFile out;
        if (!out.open(copy.Fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            FailFile(QStringLiteral("无法建立"), copy.Path());
        if (state == Live::Opened)
            CopyOpenDatabase(live, out);
        else
            CopyPlainFile(dbPath, out);
    }
    struct stat made {};
    if (::fsync(copy.Fd()) != 0 || ::fstat(copy.Fd(), &made) != 0)
        FailFile(QStringLiteral("无法写入"), copy.Path());
    if (!ui::WriteRecord(old, made)) FailFile(QStringLiteral("无法建立"), ui::RecordOf(old));
    // Never over a file that has appeared under that name meanwhile.
    int rc = ::renameat2(AT_FDCWD, Native(copy.Path()).constData(), AT_FDCWD, Native(old).constData(),
                         RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL && !Exists(old))
        rc = ::rename(Native(copy.Path()).constData(), Native(old).constData());
    if (rc != 0) {
        const int err = errno;
        ui::RemoveLeftover(ui::RecordOf(old), RecordClaim(dbPath));
        errno = err;
        FailFile(QStringLiteral("无法建立"), old);
    }
    copy.Release();
}

// Puts the checked file newFile (in the database's folder) in place of the database. The old database keeps
// a second name (dbPath + ".old", or the next free one: a file the program did not give that name is never
// touched) until the new one has opened with the key at its final name; when it does not, the old one goes
// back. `live` holds the exclusive lock on the old database, or is not open.
void SwapIn(const QString& dbPath, const QString& key, const QString& newFile, ado::Connection& live,
            Live state) {
    const QString old = FreeSecondName(dbPath);
    // This job's own second name: the live file itself, or the file its record describes.
    const ui::Claim own{ui::Leftover::SecondName, {}, dbPath, false, true};
    if (state != Live::Missing) {
        // Other workstations may share the file under other accounts: the new file gets the old one's rights
        // and, where this account may give it, its group.
        QFile::setPermissions(newFile, QFile::permissions(dbPath));
        struct stat st {};
        if (::stat(Native(dbPath).constData(), &st) == 0 &&
            ::chown(Native(newFile).constData(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Not a member of that group: the file stays in this account's group.
        }
        KeepSecondName(dbPath, old, live, state);
    } else {
        // A database made anew is its owner's only, or its folder's group's too, as a new program folder's.
        const bool shared = mkdb::IsGroupShared(QFileInfo(dbPath).absolutePath());
        ::chmod(Native(newFile).constData(), static_cast<mode_t>(mkdb::SecretFileMode(shared)));
    }
    // The companions go back with the old file when it stays or comes back.
    const auto putBack = [&] {
        for (const QString& suffix : kCompanions)
            if (QFileInfo::exists(old + suffix)) QFile::rename(old + suffix, dbPath + suffix);
    };
    // A journal or write-ahead log left beside the old file belongs to it: the next opener would replay it
    // onto the new file. Under the second name it still pairs with the old database. The presence mark
    // keeps every other workstation out meanwhile, so none of them is in use.
    struct stat moved[std::size(kCompanions)] = {};
    bool wasMoved[std::size(kCompanions)] = {};
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
        const QString& suffix = kCompanions[i];
        const QString companion = dbPath + suffix;
        wasMoved[i] = ::lstat(Native(companion).constData(), &moved[i]) == 0 && S_ISREG(moved[i].st_mode);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, old + suffix)) {
            putBack();
            ui::RemoveLeftover(old, own);
            Fail(QStringLiteral("数据库的日志文件%1无法移开。").arg(QDir::toNativeSeparators(companion)));
        }
    }
    SyncFile(newFile);
    try {
        RenameOver(newFile, dbPath);
    } catch (const Failure&) {
        putBack();
        ui::RemoveLeftover(old, own);
        throw;
    }
    SyncFolder(QFileInfo(dbPath).absolutePath());
    Unlock(live);
    live.Close();
    try {
        ado::Connection check;
        OpenWithKey(check, dbPath, key);
    } catch (const Failure& f) {
        if (state != Live::Missing) {
            RenameOver(old, dbPath);
            putBack();
            ui::RemoveLeftover(ui::RecordOf(old), RecordClaim(dbPath));
        }
        SyncFolder(QFileInfo(dbPath).absolutePath());
        Fail(f.description);
    }
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
        ui::Claim journal = own;
        if (wasMoved[i]) journal.moved = &moved[i];
        ui::RemoveLeftover(old + kCompanions[i], journal);
    }
    ui::RemoveLeftover(old, own);
}

// The refusal of a file larger than the database it holds.
[[noreturn]] void FailPadded(qint64 fileBytes, qint64 databaseBytes) {
    Fail(QStringLiteral("该文件有%1字节，比其中的数据库（%2字节）大，不是本系统的备份文件。")
             .arg(fileBytes)
             .arg(databaseBytes));
}

// Opens a backup (or its copy) with the key; a failure is told in the program's words.
void OpenBackup(ado::Connection& conn, const QString& path, const QString& key) {
    try {
        conn.Open(path, key, ado::Connection::kDefaultBusyTimeoutMs, ado::Connection::Mark::None);
    } catch (const ado::Error& e) {
        if (e.Number == ado::hr::BadPassword)
            Fail(kNotOurs + QStringLiteral("它无法用本系统的数据库密钥打开。"));
        if (e.Description == ado::FileFailureText(SQLITE_CORRUPT, path, 0))
            Fail(QStringLiteral("该文件不是完整的数据库文件（已损坏或不完整）。"));
        Fail(QStringLiteral("该文件无法作为数据库打开：%1").arg(e.Description));
    }
}

// The bytes the database in an open file takes, from its own first page.
qint64 DatabaseBytes(ado::Connection& conn) {
    const qint64 pageSize = PragmaNumber(conn, "PRAGMA page_size");
    const qint64 pages = PragmaNumber(conn, "PRAGMA page_count");
    if (pageSize <= 0 || pages <= 0) Fail(kNotOurs);
    return pageSize * pages;
}

// The size of the database in the backup `source`, read from the file where it lies: opened read-only as
// an unchanging file, so nothing appears beside it. -1 when it cannot be read so; the copy is checked then.
qint64 ProbeBackup(const QString& source, const QString& key) {
    ado::Connection probe;
    try {
        probe.OpenImmutable(source, key);
    } catch (const ado::Error& e) {
        // A wrong key or no database at all is what the copy would show too: no need to copy it first.
        if (e.Number == ado::hr::BadPassword)
            Fail(kNotOurs + QStringLiteral("它无法用本系统的数据库密钥打开。"));
        return -1;
    }
    return DatabaseBytes(probe);
}

// Copies the backup `source` to `scratch` and checks that the file is no larger than the database it holds
// says (a file padded beyond its pages is refused). The page count lies in the encrypted first page: it is
// read from the source itself where that can be done without writing beside it, and then a file too large
// is refused before anything is copied; otherwise from the copy. Runs of zero bytes are skipped rather
// than written, so a padded file takes no room on the way.
void CopyBackup(const QString& source, const QString& scratch, const QString& key, const QString& dbFile) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) FailFile(QStringLiteral("无法打开"), source);
    const qint64 size = in.size();
    const qint64 bound = ProbeBackup(source, key);
    if (bound >= 0 && size > bound) FailPadded(size, bound);
    {
        CreateLike(scratch, dbFile);
        QFile out(scratch);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FailFile(QStringLiteral("无法建立"), scratch);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        const QByteArray zeros(buffer.size(), '\0');
        for (qint64 offset = 0;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0) FailFile(QStringLiteral("无法读取"), source);
            if (n == 0) break;
            // The file grew after it was measured: what was measured is not what would be copied.
            if (bound >= 0 && offset + n > bound) FailPadded(std::max(in.size(), offset + n), bound);
            if (std::memcmp(buffer.constData(), zeros.constData(), static_cast<size_t>(n)) == 0) {
                if (!out.seek(offset + n)) FailFile(QStringLiteral("无法写入"), scratch);
            } else {
                WriteAll(out, buffer.constData(), n);
            }
            offset += n;
        }
        if (!out.resize(size) || !out.flush()) FailFile(QStringLiteral("无法写入"), scratch);
    }
    // The copy is what becomes the database: its own count is checked as well.
    ado::Connection copy;
    OpenBackup(copy, scratch, key);
    const qint64 databaseBytes = DatabaseBytes(copy);
    if (size > databaseBytes) FailPadded(size, databaseBytes);
}

DbJobResult Failed(const Failure& f) {
    return DbJobResult{false, f.inUse, f.description, QString()};
}

template <class Job>
DbJobResult Run(Job&& job) {
    try {
        job();
        return DbJobResult{true, false, QString(), QString()};
    } catch (const Failure& f) {
        return Failed(f);
    } catch (const ado::Error& e) {
        return DbJobResult{false, false, e.Description, QString()};
    } catch (const std::exception& e) {
        return DbJobResult{false, false, QString::fromLocal8Bit(e.what()), QString()};
    }
}

}  // namespace

int SetMaintLockWait(int milliseconds) {
    const int before = gLockWaitMs;
    gLockWaitMs = milliseconds;
    return before;
}

int MaintLockWait() {
    return gLockWaitMs;
}

QString BackupFileName(const QString& fileName) {
    if (fileName.right(4).toUpper() == QLatin1String(".BAK")) return fileName;
    return fileName + QStringLiteral(".BAK");
}

QString JoinBackupPath(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return fileName;
    if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A name that does not exist yet: the same place when folder and name agree.
    const auto place = [](const QString& p) {
        const QFileInfo fi(p);
        const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
    };
    return place(a) == place(b);
}

DbJobResult BackupDatabase(const QString& dbPath, const QString& key, const QString& target) {
    DbJobResult r = Run([&] {
        if (IsSameFile(target, dbPath)) Fail(QStringLiteral("备份不能写在数据库文件本身上。"));
        if (QFileInfo(target).isDir()) Fail(QStringLiteral("%1是文件夹。").arg(target));
        ado::Connection live;
        OpenWithKey(live, dbPath, key);
        Lock(live, false);
        const bool fresh = !QFileInfo::exists(target);
        QSaveFile out(target);
        // Unbuffered: commit() does not see a buffered piece that failed to reach the disk, and would put
        // the cut copy in place of the last good backup.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            FailFile(QStringLiteral("无法建立"), target);
        // A new backup is readable by whom the database is; an existing one keeps its rights.
        if (fresh) out.setPermissions(QFile::permissions(dbPath));
        CopyOpenDatabase(live, out);
        if (!out.commit()) FailFile(QStringLiteral("无法写入"), target);
        Unlock(live);
    });
    // A backup only reads: the lock it met is another workstation's write, which ends soon. It never needs
    // the others to leave the program, as a restore or a repair does.
    if (r.inUse) r.description = ado::BusyText();
    return r;
}

DbJobResult RestoreDatabase(const QString& dbPath, const QString& key, const QString& source,
                            const JobStep& step) {
    const auto reached = [&](int n, const QString& what) {
        if (step) step(n, 4, what);
    };
    return Run([&] {
        const QFileInfo chosen(source);
        if (chosen.isDir()) Fail(QStringLiteral("%1是文件夹。").arg(QDir::toNativeSeparators(source)));
        if (!chosen.exists()) Fail(QStringLiteral("文件%1不存在。").arg(QDir::toNativeSeparators(source)));
        if (!chosen.isFile()) Fail(QStringLiteral("%1不是普通文件。").arg(QDir::toNativeSeparators(source)));
        const QString file = DatabaseFile(dbPath);
        if (IsSameFile(source, file)) Fail(QStringLiteral("要恢复的备份就是数据库文件本身。"));
        // No other workstation may hold the database, not even idle: it would go on with the replaced file.
        reached(1, QStringLiteral("锁定数据库"));
        ado::PresenceLock mark;
        TakeMarkExclusively(mark, file);
        ado::Connection live;
        const Live state = LockForReplace(live, file, key);
        const QDir folder = QFileInfo(file).dir();
        RemoveStaleScratch(file);
        const QString scratch = folder.filePath(kRestoreScratch);
        RemoveOnExit cleanup(scratch, file);
        reached(2, QStringLiteral("复制备份文件"));
        CopyBackup(source, scratch, key, file);
        reached(3, QStringLiteral("检查备份数据"));
        ValidateBackup(scratch, key, [&](qint64 pages) {
            reached(3, QStringLiteral("检查备份数据（已处理 %1 页）").arg(pages));
        });
        for (const QString& suffix : kCompanions) ui::RemoveLeftover(scratch + suffix, JobCopyClaim(file));
        reached(4, QStringLiteral("替换数据库"));
        SwapIn(file, key, scratch, live, state);
        cleanup.Release();
    });
}

namespace {

// A repair keeps its backup under a second name of its own, a scratch file of this kind locked for as long
// as the repair runs, so one killed half way leaves that name and nothing else of the user's is taken
// for it.
const QString kRepairCopyKind = QStringLiteral("bak");

// Removes the unfinished copies a repair left in folder. A copy that already had its backup name beside it
// (the same file under both) is that backup: while the repair had not replaced the database yet
// (repairUnfinished), it may be all that is left of the data as they were before, so it is named in *kept
// (when given); the backup itself always stays. True when any name was removed.
bool SweepRepairCopies(const QString& folder, bool repairUnfinished, QStringList* kept) {
    const QDir dir(folder);
    const auto tell = [&](const QString&, const struct stat& st) {
        if (st.st_nlink < 2 || !repairUnfinished || !kept) return;
        for (const QString& backup :
             dir.entryList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden | QDir::System)) {
            struct stat b {};
            if (::lstat(Native(dir.filePath(backup)).constData(), &b) == 0 && b.st_dev == st.st_dev &&
                b.st_ino == st.st_ino)
                *kept << dir.filePath(backup);
        }
    };
    return ui::RemoveDeadScratch(folder, {kRepairCopyKind}, tell) > 0;
}

// The second names a restore or repair gives the database file while it replaces it, left by one that was
// stopped. Still the database file itself (stopped before the replacement): the name goes, and the
// database's journals it had taken along come back. A database the program recorded under such a name
// (the database as it was before the replacement): kept, and its name returned. Any other file under such
// a name is the user's and is neither touched nor told.
QStringList SweepReplacedNames(const QString& file) {
    const QDir folder = QFileInfo(file).dir();
    const ui::Claim second{ui::Leftover::SecondName, {}, file, false, false};
    QStringList kept;
    for (const QString& name : folder.entryList({QFileInfo(file).fileName() + QStringLiteral(".old*")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        const QString old = folder.filePath(name);
        bool companion = false;
        for (const QString& suffix : kCompanions) companion = companion || name.endsWith(suffix);
        if (companion || !ui::IsMadeName(name, second)) continue;
        struct stat o {};
        struct stat f {};
        if (::lstat(Native(old).constData(), &o) != 0 || !S_ISREG(o.st_mode)) continue;
        if (::stat(Native(file).constData(), &f) == 0 && f.st_dev == o.st_dev && f.st_ino == o.st_ino) {
            for (const QString& suffix : kCompanions)
                if (QFileInfo::exists(old + suffix) && !QFileInfo::exists(file + suffix))
                    QFile::rename(old + suffix, file + suffix);
            ui::RemoveLeftover(old, second);
        } else if (ui::IsRecorded(old)) {
            kept << old;
        }
    }
    return kept;
}

}  // namespace

bool RemoveScratchLeftovers(const QString& dbPath, const QString& backupFolder, ScratchLeftovers* told) {
    const QString file = DatabaseFile(dbPath);
    if (!QFileInfo(file).isFile()) return false;
    ado::PresenceLock mark;
    // Held: another workstation has the database open or a job runs; its files are not ours to judge.
    if (mark.TryExclusive(file) != ado::PresenceLock::Result::Locked) return false;
    const QDir folder = QFileInfo(file).dir();
    // A repair makes its scratch copy before its backup and renames the copy onto the database at the end:
    // the copy still there means the repair stopped before it replaced the database.
    const bool repairUnfinished = QFileInfo::exists(folder.filePath(kRepairScratch));
    const QStringList replaced = SweepReplacedNames(file);
    if (told) told->replacedDatabases = replaced;
    const bool scratch = RemoveStaleScratch(file);
    const bool copies =
        !backupFolder.isEmpty() &&
        SweepRepairCopies(backupFolder, repairUnfinished, told ? &told->unfinishedBackups : nullptr);
    return scratch || copies;
}

QString DefaultBackupFileName(const QDate& day) {
    return QString::number(day.year()) + QString::number(day.month()) + QString::number(day.day()) +
           QStringLiteral(".bak");
}

namespace {

// Copies the locked database to a new backup file in folder, named as the backup dialog names today's
// backup; a name already taken gets a number ("2024512-2.bak"), so no earlier backup is replaced. The copy
// is complete and on the disk before it appears under its name. It keeps its first name, the scratch file
// *part, beside that one until the repair has ended.
QString KeepBackupCopy(ado::Connection& live, const QString& dbFile, const QString& folder,
                       ui::ScratchFile* part) {
    const QString base = DefaultBackupFileName(QDate::currentDate());
    // What a repair stopped half way left; the database lock keeps every other repair out meanwhile. (Its
    // backup, if it got one, stays; the next start of the program names it.)
    SweepRepairCopies(folder, false, nullptr);
    struct stat st {};
    if (::stat(Native(dbFile).constData(), &st) != 0) FailFile(QStringLiteral("无法读取"), dbFile);
    // A copy of the database may be read by whom the database may be read, no more.
    if (!part->MakeFile(folder, kRepairCopyKind, &st))
        FailFile(QStringLiteral("无法建立"), QDir(folder).filePath(base));
    {
        QFile out;
        if (!out.open(part->Fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            FailFile(QStringLiteral("无法建立"), part->Path());
        CopyOpenDatabase(live, out);
        if (!out.flush()) FailFile(QStringLiteral("无法写入"), part->Path());
    }
    SyncFile(part->Path());
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : base.chopped(4) + QStringLiteral("-%1.bak").arg(n);
        const QString target = QDir(folder).filePath(name);
        // link(2) never replaces an existing file.
        if (::link(Native(part->Path()).constData(), Native(target).constData()) == 0) {
            SyncFolder(folder);
            return target;
        }
        if (errno != EEXIST) FailFile(QStringLiteral("无法建立"), target);
    }
    Fail(QStringLiteral("在%1中找不到可用的备份文件名。").arg(folder));
}

}  // namespace

DbJobResult CompactDatabase(const QString& dbPath, const QString& key, const QString& backupFolder,
                            const JobStep& step) {
    const auto reached = [&](int n, const QString& what) {
        if (step) step(n, 6, what);
    };
    QString kept;
    ui::ScratchFile keptPart;
    DbJobResult result = Run([&] {
        const QString file = DatabaseFile(dbPath);
        reached(1, QStringLiteral("锁定数据库"));
        ado::PresenceLock mark;
        TakeMarkExclusively(mark, file);
        ado::Connection live;
        OpenWithKey(live, file, key);
        // Exclusive from the copy to the rename: a change committed in between would be lost.
        Lock(live, true);
        const QDir folder = QFileInfo(file).dir();
        RemoveStaleScratch(file);
        const QString scratch = folder.filePath(kRepairScratch);
        if (Exists(scratch)) Fail(QStringLiteral("%1无法删除。").arg(scratch));
        // Made before the backup: while it is there, a repair stopped on its way has not replaced the
        // database (the next start tells its backup only then).
        CreateLike(scratch, file);
        RemoveOnExit cleanup(scratch, file);
        reached(2, QStringLiteral("备份修复前的数据"));
        kept = KeepBackupCopy(live, file, backupFolder, &keptPart);
        {
            // The compaction reads a copy, as it was under the lock, never the database itself.
            reached(3, QStringLiteral("复制数据库"));
            const QString source = folder.filePath(kRepairSource);
            if (Exists(source)) Fail(QStringLiteral("%1无法删除。").arg(source));
            CreateLike(source, file);
            RemoveOnExit sourceCleanup(source, file);
            {
                QFile out(source);
                if (!out.open(QIODevice::WriteOnly)) FailFile(QStringLiteral("无法建立"), source);
                CopyOpenDatabase(live, out);
                if (!out.flush()) FailFile(QStringLiteral("无法写入"), source);
            }
            // The two longest steps: each one statement, counted in pages as it goes.
            reached(4, QStringLiteral("修复和压缩"));
            CompactInto(source, scratch, file, key, [&](qint64 pages) {
                reached(4, QStringLiteral("修复和压缩（已处理 %1 页）").arg(pages));
            });
        }
        reached(5, QStringLiteral("检查修复后的数据"));
        Validate(scratch, key, [&](qint64 pages) {
            reached(5, QStringLiteral("检查修复后的数据（已处理 %1 页）").arg(pages));
        });
        reached(6, QStringLiteral("替换数据库"));
        SwapIn(file, key, scratch, live, Live::Opened);
        cleanup.Release();
    });
    // The copy is kept only as the backup of a repair that went through; a failed one left the database as
    // it was. Only while it still is the copy this repair holds.
    if (!result.ok && !kept.isEmpty()) keptPart.RemoveLink(kept);
    // The repair has ended: its backup no longer needs the name that marks it as a repair's.
    keptPart.Remove();
    if (result.ok) result.backupPath = kept;
    return result;
}

QString DbDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// One clearing in one transaction: committed when the deletion reports success, rolled back otherwise.
template <class Clear>
DbJobResult ClearInTransaction(ado::Connection& conn, const TablesCleared& told, Clear&& clear) {
    // The clearing class keeps its errors to itself; the connection still notes the one that stopped it. A
    // failure of the file (full, not writable, locked elsewhere) is told in the program's words; the
    // database's own English texts of a damaged schema are not for the user.
    const quint64 before = conn.ErrorCount();
    try {
        ado::Transaction trans(conn);
        clsRpt rpt;
        rpt.HConnect(&conn);
        rpt.OnTableCleared(told);
        if (!clear(rpt)) {
            const bool told = conn.ErrorCount() != before && conn.LastError().InOwnWords();
            const QString why = told ? conn.LastError().Description : QString();
            return DbJobResult{false, false, why, QString()};
        }
        trans.Commit();
        return DbJobResult{true, false, QString(), QString()};
    } catch (const ado::Error& e) {
        return DbJobResult{false, false, e.Description, QString()};
    }
}

}  // namespace

DbJobResult ClearPeriod(ado::Connection& conn, const QDate& start, const QDate& end,
                        const TablesCleared& told, ClearingLeft* left) {
    if (left) *left = ClearingLeft{};
    if (!start.isValid() || !end.isValid())
        return DbJobResult{false, false, QStringLiteral("清除的起止日期无效。"), QString()};
    const QString s = DbDateText(start), e = DbDateText(end);
    return ClearInTransaction(conn, told, [&](clsRpt& rpt) {
        const bool ok = rpt.ClearWorkData(s, e, QString());
        if (ok && left) *left = ClearingLeft{rpt.Unread(), rpt.Reversed()};
        return ok;
    });
}

DbJobResult ClearAll(ado::Connection& conn, const QString& adminUserId, const TablesCleared& told) {
    return ClearInTransaction(conn, told,
                              [&](clsRpt& rpt) { return rpt.ClearAllData(adminUserId, QString()); });
}
