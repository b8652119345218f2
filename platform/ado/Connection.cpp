#include "ado/Connection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>

#include "ado/JetFunctions.h"
#include "ado/JetSql.h"
#include "ado/OpenRefusal.h"
#include "ui/SystemReason.h"

namespace ado {

namespace {

bool IsRawKey(const QString& key) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(key).hasMatch();
}

// The journal mode a statement reports, in lower case; empty when it fails.
QString JournalMode(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower();
    sqlite3_finalize(stmt);
    return mode;
}

bool FileId(const QString& path, quint64* dev, quint64* ino) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

// The URI that opens path read-only as an unchanging file. The path is percent-encoded: '?', '#' and '%'
// would otherwise end it or be decoded; the empty authority ("file:///") keeps a path that begins with
// two slashes from being read as a host.
QByteArray ImmutableUri(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QByteArray("file://") + QUrl::toPercentEncoding(absolute, "/") + "?immutable=1";
}

std::mutex& HookLock() {
    static std::mutex m;
    return m;
}

LockWaitHook& Hook() {
    static LockWaitHook hook;
    return hook;
}

LockWaitHook CurrentHook() {
    const std::lock_guard<std::mutex> lock(HookLock());
    return Hook();
}

}  // namespace

namespace {
std::atomic<WorkingHook>& Working() {
    static std::atomic<WorkingHook> hook{nullptr};
    return hook;
}
// Steps of the engine between two calls of the working hook: a dozen rows of a plain read, a few rows of a
// deletion. A step that reads an index page from the file costs far more than most, so a count of steps is a
// poor clock: at 20,000 steps a deletion of a few hundred rows from a table with five indexes gave the hook
// one turn in 100 ms and more, and the wait window went unpainted that long on top of its own interval. The
// hook returns at once when there is nothing to do.
constexpr int kStepsPerProgress = 1000;
}  // namespace

WorkingHook SetWorkingHook(WorkingHook hook) {
    return Working().exchange(hook);
}

LockWaitHook SetLockWaitHook(LockWaitHook hook) {
    const std::lock_guard<std::mutex> lock(HookLock());
    LockWaitHook before = std::move(Hook());
    Hook() = std::move(hook);
    return before;
}

QString ReplacedFileText() {
    return QStringLiteral("数据库已被其他工作站恢复或修复，请重新登录。");
}

QString BusyText() {
    return QStringLiteral("数据库正被其他工作站使用，请稍后再试。");
}

QString MarkHeldText() {
    return QStringLiteral("其他工作站正在恢复或修复数据库，请稍后再试。");
}

QString ClosedConnectionText() {
    return QStringLiteral("数据库连接已关闭，不能执行此操作。");
}

QString FileFailureText(int rc, const QString& path, int sysErrno) {
    const QString file = QDir::toNativeSeparators(path);
    switch (rc & 0xFF) {
        case SQLITE_FULL:
            return QStringLiteral("磁盘空间不足，数据没有写入数据库文件%1。").arg(file);
        case SQLITE_READONLY: {
            // SQLite opens a file it may not write read-only and says so only at the first write: ask the
            // system why the file cannot be written.
            int err = sysErrno;
            if (err == 0 && !path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) err = errno;
            const QString reason =
                err != 0 ? ui::SystemReason(err, ui::FileUse::Write) : QStringLiteral("文件是只读的");
            return QStringLiteral("无法写入数据库文件%1：%2。").arg(file, reason);
        }
        case SQLITE_CANTOPEN: {
            // At a write to a file that may be read and written this is the journal beside it: the folder
            // must take a new file.
            const QString folder = QFileInfo(path).absolutePath();
            if (!path.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 &&
                ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
                const int err = errno;
                return QStringLiteral("无法在文件夹%1中建立数据库的日志文件：%2。")
                    .arg(QDir::toNativeSeparators(folder), ui::SystemReason(err, ui::FileUse::Write));
            }
            const QString reason = sysErrno != 0 ? ui::SystemReason(sysErrno) : QStringLiteral("文件无法打开");
            return QStringLiteral("无法打开数据库文件%1：%2。").arg(file, reason);
        }
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return BusyText();
        case SQLITE_CORRUPT:
            return QStringLiteral("数据库文件%1已损坏，其中的数据无法读取。").arg(file);
        case SQLITE_IOERR:
            // The system's reason where SQLite kept one (a file-size limit, a network share gone).
            return QStringLiteral("读写数据库文件%1时出错：%2。")
                .arg(file, ui::SystemReason(sysErrno != 0 ? sysErrno : EIO));
        default:
            return QString();
    }
}

int32_t ErrorNumberFor(int rc, const QString& message) {
    const int primary = rc & 0xFF;
    switch (primary) {
        case SQLITE_CONSTRAINT:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_NOTADB:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_CORRUPT:
        case SQLITE_PERM:
            return hr::Fail;
        default:
            break;
    }
    // The errors of the program's own functions and SQLite's type errors keep their own numbers: only a
    // real lock or failure of the file is the general failure the callers read as "in use".
    if (primary == SQLITE_MISMATCH || message == QLatin1String(kTypeMismatchText)) return hr::DataTypeMismatch;
    if (primary == SQLITE_TOOBIG || message == QLatin1String(kOverflowText))
        return hr::Overflow;
    if (message == QLatin1String(kInvalidUseOfNullText)) return hr::InvalidUseOfNull;
    if (message == QLatin1String(kInvalidCallText)) return hr::InvalidCall;
    const QString m = message.toLower();
    if (m.contains(QLatin1String("no such column"))) return hr::NoSuchColumn;
    if (m.contains(QLatin1String("no such table")) || m.contains(QLatin1String("no such view"))) return hr::NoSuchTable;
    if (m.contains(QLatin1String("syntax error")) || m.contains(QLatin1String("unrecognized token")) ||
        m.contains(QLatin1String("incomplete input")) || m.contains(QLatin1String("no such function")) ||
        m.contains(QLatin1String("wrong number of arguments")) || m.startsWith(QLatin1String("near ")))
        return hr::SyntaxError;
    return hr::Fail;
}

namespace {

// The handle's extended result code for the failure rc (which the handle may give only as its primary
// code); rc itself when the handle's last failure is another one.
int ExtendedCode(sqlite3* db, int rc) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    return (extended & 0xFF) == (rc & 0xFF) ? extended : rc;
}

}  // namespace

Error StatementError(int rc, const QString& message) {
    Error e(ErrorNumberFor(rc, message), message);
    e.KeyClash =
        rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_ROWID;
    return e;
}

Connection::Connection() = default;

Connection::~Connection() { Close(); }

void Connection::Open(const QString& path, const QString& key, int busyTimeoutMs, Mark mark) {
    OpenImpl(path, key, Access::Existing, busyTimeoutMs, mark);
}

void Connection::OpenImmutable(const QString& path, const QString& key) {
    OpenImpl(path, key, Access::Immutable, kDefaultBusyTimeoutMs, Mark::None);
}

void Connection::Create(const QString& path, const QString& key) {
    if (QFileInfo::exists(path)) throw Error(hr::Fail, QStringLiteral("The database file already exists."));
    OpenImpl(path, key, Access::Create, kDefaultBusyTimeoutMs, Mark::None);
}

void Connection::OpenImpl(const QString& path, const QString& key, Access access, int busyTimeoutMs, Mark mark) {
    Close();
    const bool create = access == Access::Create;
    if (!create && !QFileInfo(path).isFile())
        throw Error(hr::Fail, QStringLiteral("找不到数据库文件%1。").arg(path));
    if (mark == Mark::Presence) {
        // A restore or repair elsewhere holds the mark exclusively while it replaces the file: wait for it
        // as for a writer. Where no mark can be kept (a read-only folder) the file is used without one.
        // Waited for as for a lock (OnBusy), so a long wait shows the lock-wait window too.
        busyTimeoutMs_ = busyTimeoutMs;
        for (int count = 0; presence_.TryShared(path) == PresenceLock::Result::Held; ++count)
            if (!OnBusy(this, count)) throw Error(hr::Fail, MarkHeldText());
        LockWaitOver();
    }
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    QByteArray name = path.toUtf8();
    if (access == Access::Immutable) {
        // Only a URI carries "immutable": the file is read as it is, without locks, journal or log.
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
        name = ImmutableUri(path);
    }
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = db ? FileFailureText(rc, path, sqlite3_system_errno(db)) : QString();
        if (msg.isEmpty())
            msg = QStringLiteral("无法打开数据库文件%1：%2").arg(
                path, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("内存不足"));
        sqlite3_close(db);
        presence_.Release();
        throw Error(hr::Fail, msg);
    }
    if (!key.isEmpty()) {
        // A random 256-bit key is handed over raw; anything else is a passphrase.
        const QByteArray k = IsRawKey(key) ? QByteArray("x'") + key.toLatin1() + "'" : key.toUtf8();
        rc = sqlite3_key(db, k.constData(), k.size());
        if (rc != SQLITE_OK) {
            sqlite3_close(db);
            presence_.Release();
            throw Error(hr::Fail, QStringLiteral("The database engine cannot use a key."));
        }
    }
    // Another workstation may be writing: wait for it at this first read as at every other.
    busyTimeoutMs_ = busyTimeoutMs;
    sqlite3_busy_handler(db, &Connection::OnBusy, this);
    sqlite3_progress_handler(db, kStepsPerProgress, &Connection::OnProgress, this);
    // A wrong key only shows at the first read, so read now.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    LockWaitOver();
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xFF;
        QString msg = FileFailureText(rc, path, sqlite3_system_errno(db));
        if (msg.isEmpty()) msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        presence_.Release();
        if (primary == SQLITE_NOTADB)
            throw Error(hr::BadPassword, QStringLiteral("数据库密钥不对，或该文件不是数据库。"));
        throw Error(ErrorNumberFor(rc, msg), msg);
    }
    // A file left in write-ahead-log mode is taken back to the rollback journal: its log is checkpointed
    // into the file and removed. That needs the file to itself, so while another program uses it in that
    // mode it is not opened at all. A file opened as immutable is never written.
    if (access != Access::Immutable && JournalMode(db, "PRAGMA journal_mode=DELETE") != QLatin1String("delete")) {
        sqlite3_close(db);
        presence_.Release();
        throw Error(hr::Fail, QStringLiteral("数据库文件正被其他程序以预写日志（WAL）方式使用，无法打开。"));
    }
    if (!FileId(path, &dev_, &ino_)) dev_ = ino_ = 0;
    db_ = db;
    path_ = path;
    sqlite3_exec(db_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    // Every page read is decrypted: a run or a list reads its rows' pages again and again, and SQLite's
    // default of 2 MB keeps too few of them.
    sqlite3_exec(db_, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    RegisterJetFunctions(db_);
}

void Connection::Close() {
    LockWaitOver();
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    presence_.Release();
}

bool Connection::FileReplaced() const {
    if (!db_) return false;
    quint64 dev = 0, ino = 0;
    if (!FileId(path_, &dev, &ino)) return true;
    return dev != dev_ || ino != ino_;
}

void Connection::CheckFile() const {
    if (!FileReplaced()) return;
    Raise(Error(hr::Fail, ReplacedFileText(), true));
}

JetStatement Connection::Translate(const QString& sql) const {
    try {
        return TranslateStatement(sql, db_ ? sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999);
    } catch (const Error& e) {
        Raise(e);
    }
}

void Connection::BindLiterals(sqlite3_stmt* stmt, const JetStatement& statement) const {
    int number = statement.firstLiteral;
    for (const Literal& v : statement.literals) {
        const int rc =
            v.blob ? sqlite3_bind_blob(stmt, number, v.bytes.constData(), v.bytes.size(), SQLITE_TRANSIENT)
                   : sqlite3_bind_text(stmt, number, v.bytes.constData(), v.bytes.size(), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            Throw(rc);
        }
        ++number;
    }
}

void Connection::Raise(Error e) const {
    // A text Describe gave for a failure of the file is such a failure wherever it is raised.
    if (!fileText_.isEmpty() && e.Description == fileText_ && !e.File) e = Error(e.Number, e.Description, true);
    fileText_.clear();
    ++errorCount_;
    lastError_ = e;
    throw e;
}

// The handle's message for a failure; a write refused because the file was replaced beneath the connection
// says so in the program's words.
QString Connection::Describe(int rc) const {
    if (!db_) return ClosedConnectionText();
    const int extended = sqlite3_extended_errcode(db_);
    if (extended == SQLITE_READONLY_DBMOVED || ((rc & 0xFF) == SQLITE_READONLY && FileReplaced()))
        return fileText_ = ReplacedFileText();
    const int code = extended ? extended : rc;
    const QString own = FileFailureText(code, path_, sqlite3_system_errno(db_));
    if (own.isEmpty()) return QString::fromUtf8(sqlite3_errmsg(db_));
    // A lock held elsewhere is no failure of the file.
    if ((code & 0xFF) != SQLITE_BUSY && (code & 0xFF) != SQLITE_LOCKED) fileText_ = own;
    return own;
}

void Connection::Throw(int rc) const {
    const QString msg = Describe(rc);
    Raise(StatementError(ExtendedCode(db_, rc), msg));
}

int Connection::Execute(const QString& sql) {
    if (!db_) Raise(Error(hr::NotOpen, ClosedConnectionText()));
    const LockWaitEnd waitOver(*this);
    if (!InTransaction()) CheckFile();
    Observe(sql);
    const JetStatement statement = Translate(sql);
    const QByteArray& text = statement.text;
    const char* end = text.constData() + text.size();
    sqlite3_stmt* stmt = nullptr;
    const char* next = nullptr;
    int rc = sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, &next);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        Throw(rc);
    }
    if (!stmt) Raise(Error(hr::SyntaxError, QStringLiteral("Invalid SQL statement.")));
    // One command per call, as the provider runs it: text after the first statement is refused before
    // anything runs, so a value pasted into a statement can never smuggle in a second one.
    while (next && next < end && (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n' || *next == ';')) ++next;
    if (next && next < end) {
        sqlite3_finalize(stmt);
        Raise(Error(hr::SyntaxError, QStringLiteral("Characters found after end of SQL statement.")));
    }
    BindLiterals(stmt, statement);
    const WriteWait writing(*this, sqlite3_stmt_readonly(stmt) == 0);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString msg = Describe(rc);
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_finalize(stmt);
        Raise(StatementError(code, msg));
    }
    const int changes = sqlite3_changes(db_);
    sqlite3_finalize(stmt);
    return changes;
}

void Connection::ExecuteNative(const QString& sql) {
    if (!db_) Raise(Error(hr::NotOpen, ClosedConnectionText()));
    if (!InTransaction()) CheckFile();
    const LockWaitEnd waitOver(*this);
    // Transactions' begins and ends, savepoints, the schema: each waits as a write.
    const WriteWait writing(*this, true);
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        // The file's own failures and a replaced file in the program's words, as for every statement.
        const QString described = Describe(rc);
        if (described == ReplacedFileText() || !FileFailureText(rc, path_, 0).isEmpty()) msg = described;
        const int code = ExtendedCode(db_, rc);
        sqlite3_free(err);
        Raise(StatementError(code, msg));
    }
}

void Connection::BeginTrans() { ExecuteNative(QStringLiteral("BEGIN IMMEDIATE")); }
void Connection::CommitTrans() { ExecuteNative(QStringLiteral("COMMIT")); }
void Connection::RollbackTrans() { ExecuteNative(QStringLiteral("ROLLBACK")); }
bool Connection::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void Connection::SetBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
}

// SQLite's own busy time-out, with the program told while the wait lasts. Returns 0 to give up.
int Connection::OnBusy(void* self, int count) {
    auto* conn = static_cast<Connection*>(self);
    if (count == 0) conn->waitClock_.start();
    const qint64 waited = conn->waitClock_.elapsed();
    const qint64 left = (conn->writing_ > 0 ? conn->WriteTimeout() : conn->busyTimeoutMs_) - waited;
    if (conn->noWait_ > 0 || left <= 0) {
        conn->LockWaitOver();
        return 0;
    }
    if (conn->waitTold_ || waited >= kLockWaitToldAfterMs) {
        const LockWaitHook hook = CurrentHook();
        if (hook.waiting) {
            conn->waitTold_ = true;
            conn->telling_ = true;
            // An exception must not cross SQLite's frames.
            try {
                hook.waiting(waited);
            } catch (...) {
            }
            conn->telling_ = false;
        }
    }
    // Short sleeps first, as SQLite's own handler does; never longer than the windows may go unpainted.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 40};
    const qint64 step = count < static_cast<int>(std::size(kSteps)) ? kSteps[count] : 40;
    QThread::msleep(static_cast<unsigned long>(std::min(step, left)));
    return 1;
}

int Connection::OnProgress(void* self) {
    static_cast<Connection*>(self)->TellWorking();
    return 0;
}

void Connection::TellWorking() const {
    const WorkingHook hook = Working().load(std::memory_order_relaxed);
    if (!hook || telling_) return;
    telling_ = true;
    // An exception must not cross SQLite's frames.
    try {
        hook();
    } catch (...) {
    }
    telling_ = false;
}

bool Connection::ReadAgainAfterLock(int rc) const {
    const int primary = rc & 0xFF;
    if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || !db_ || InTransaction() || noWait_ > 0 ||
        asking_ || telling_)
        return false;
    LockWaitOver();
    const LockWaitHook hook = CurrentHook();
    if (!hook.refused) return false;
    asking_ = true;
    bool again = false;
    try {
        again = hook.refused();
    } catch (...) {
    }
    asking_ = false;
    return again;
}

void Connection::LockWaitOver() const {
    if (!waitTold_) return;
    waitTold_ = false;
    const LockWaitHook hook = CurrentHook();
    if (!hook.over) return;
    telling_ = true;
    try {
        hook.over();
    } catch (...) {
    }
    telling_ = false;
}

Transaction::Transaction(Connection& conn) : conn_(conn) { conn_.BeginTrans(); }

Transaction::~Transaction() {
    if (done_) return;
    try {
        if (conn_.InTransaction()) conn_.RollbackTrans();
    } catch (...) {
    }
}

void Transaction::Commit() {
    conn_.CommitTrans();
    done_ = true;
}

}  // namespace ado
