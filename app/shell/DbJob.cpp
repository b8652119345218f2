#include "shell/DbJob.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ado/Presence.h"
#include "mkdb/MakeDatabase.h"
#include "ui/SystemReason.h"

namespace {

int gLockWaitMs = 5000;

// How many engine steps between two looks at how far a long statement has got.
constexpr int kOpsPerLook = 1000;
// How much its count grows before it is told again.
constexpr qint64 kCountPerTell = 256;

}  // namespace

int SetMaintLockWait(int milliseconds) {
    const int before = gLockWaitMs;
    gLockWaitMs = milliseconds;
    return before;
}

int MaintLockWait() {
    return gLockWaitMs;
}

namespace dbjob {

[[noreturn]] void Fail(const QString& description, bool inUse) {
    throw Failure{description, inUse};
}

const QString kNotOurs = QStringLiteral("该文件不是本系统的数据库。");

const QString kBackupCopyKind = QStringLiteral("bak");

const QString kInUse = QStringLiteral("有其他工作站正在使用本系统数据库，请在其他工作站退出本系统后再试。");

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void FailFile(const QString& action, const QString& path) {
    const int err = errno;
    Fail(QStringLiteral("%1%2：%3。").arg(action, QDir::toNativeSeparators(path), ui::SystemReason(err)));
}

namespace {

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

}  // namespace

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
qint64 PragmaNumber(ado::Connection& conn, const char* sql, bool* read) {
    sqlite3_stmt* stmt = nullptr;
    qint64 n = -1;
    const bool ok = sqlite3_prepare_v2(conn.Handle(), sql, -1, &stmt, nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW;
    if (ok) n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (read) *read = ok;
    return n;
}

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

void WriteAll(QFileDevice& out, const QString& path, const char* data, qint64 size) {
    if (out.write(data, size) != size) FailFile(QStringLiteral("无法写入"), path);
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
void CopyOpenDatabase(ado::Connection& conn, QFileDevice& out, const QString& path, const Copied& told) {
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
        WriteAll(out, path, buffer.constData(), n);
        offset += n;
        if (told) told(offset, size);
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

WorkCounter::WorkCounter(ado::Connection& conn, std::function<qint64()> count, CountTold told)
    : conn_(conn), count_(std::move(count)), told_(std::move(told)) {
    if (told_) sqlite3_progress_handler(conn_.Handle(), kOpsPerLook, &WorkCounter::Look, this);
}

WorkCounter::~WorkCounter() {
    // The connection keeps giving its working hook a turn, as it did before.
    if (told_ && conn_.Handle()) sqlite3_progress_handler(conn_.Handle(), kOpsPerLook, &Working, &conn_);
}

int WorkCounter::Working(void* conn) {
    static_cast<ado::Connection*>(conn)->TellWorking();
    return 0;
}

int WorkCounter::Look(void* self) {
    auto* me = static_cast<WorkCounter*>(self);
    me->conn_.TellWorking();
    // An exception must not cross SQLite's frames.
    try {
        const qint64 now = me->count_();
        if (now < me->toldAt_ + kCountPerTell) return 0;
        me->toldAt_ = now;
        me->told_(now);
    } catch (...) {
    }
    return 0;
}

std::function<qint64()> PageReads(ado::Connection& conn) {
    return [&conn] {
        qint64 reads = 0;
        for (const int what : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
            int now = 0, highest = 0;
            if (sqlite3_db_status(conn.Handle(), what, &now, &highest, 0) == SQLITE_OK) reads += now;
        }
        return reads;
    };
}

std::function<qint64()> FilePages(const QString& path, qint64 pageSize) {
    return [name = Native(path), pageSize]() -> qint64 {
        struct stat st {};
        if (pageSize <= 0 || ::stat(name.constData(), &st) != 0) return 0;
        return static_cast<qint64>(st.st_size) / pageSize;
    };
}

// Runs PRAGMA integrity_check; fails unless it says "ok".
void CheckIntegrity(ado::Connection& conn, const CountTold& told) {
    const WorkCounter counter(conn, PageReads(conn), told);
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
void Validate(const QString& path, const QString& key, const CountTold& told) {
    ado::Connection conn;
    OpenWithKey(conn, path, key);
    CheckIntegrity(conn, told);
    const mkdb::SchemaCheck schema = mkdb::CheckSchema(conn);
    if (schema.missing.contains(QStringLiteral("table T_User"))) Fail(kNotOurs);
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
const QString kCompanions[3] = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Whether anything is there under that name, a broken link included.
bool Exists(const QString& path) {
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Copies a file that cannot be opened as a database byte for byte.
void CopyPlainFile(const QString& from, QFileDevice& out, const QString& path) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) FailFile(QStringLiteral("无法打开"), from);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) FailFile(QStringLiteral("无法读取"), from);
        if (n == 0) break;
        WriteAll(out, path, buffer.constData(), n);
    }
}

QString CopiedText(qint64 done, qint64 total) {
    const qint64 percent = total <= 0 ? 100 : std::min<qint64>(100, done * 100 / total);
    return QStringLiteral("（已复制 %1%）").arg(percent);
}

QString PagesWrittenText(qint64 pages) {
    return QStringLiteral("（已写入 %1 页）").arg(pages);
}

QString PageReadsText(qint64 reads) {
    return QStringLiteral("（读页 %1 次）").arg(reads);
}

JobFolder::JobFolder(const QString& dbFile) {
    const QString folder = QFileInfo(dbFile).absolutePath();
    if (!folder_.MakeFolder(folder, QFileInfo(dbFile).fileName())) {
        const int err = errno;
        Fail(QStringLiteral("无法在%1中建立临时文件夹：%2。")
                 .arg(QDir::toNativeSeparators(folder), ui::SystemReason(err)));
    }
}

QString JobFolder::Path(const QString& name) const {
    return QDir(folder_.Path()).filePath(name);
}

DbJobResult Failed(const Failure& f) {
    return DbJobResult{false, f.inUse, f.description, QString()};
}

}  // namespace dbjob
