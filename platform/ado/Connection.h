#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

#include "ado/Error.h"
#include "ado/JetSql.h"
#include "ado/Presence.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

// What the program does while a statement waits for another workstation's lock. The database layer knows
// no windows: the program installs these once. They are called on the statement's thread, inside the
// database call, so they must not use the database.
struct LockWaitHook {
    // The statement has waited waitedMs so far: from kLockWaitToldAfterMs on, every few dozen milliseconds.
    std::function<void(qint64 waitedMs)> waiting;
    // The wait that `waiting` was told of is over: the lock came, or the wait gave up.
    std::function<void()> over;
    // A read given outside a transaction waited the whole busy time-out in vain. True reads again from the
    // start (waiting as before); false lets it fail as busy. Called after SQLite let go of the statement,
    // so it may show a window, and statements may run meanwhile; it is not asked again while it answers.
    std::function<bool()> refused = {};
};
inline constexpr int kLockWaitToldAfterMs = 1000;

// The error text of a statement that waited the busy time-out for another workstation's write in vain.
QString BusyText();
// Installs the hook for every connection; returns the one it replaces.
LockWaitHook SetLockWaitHook(LockWaitHook hook);

// Called on a statement's thread every few thousand steps of the database engine while the statement runs,
// and at its end, so the program can keep its windows painted through a long read or write. As with LockWaitHook, it is
// called inside the database call, and a statement given on the connection meanwhile is refused.
using WorkingHook = void (*)();
// Installs it for every connection (null: none); returns the one it replaces.
WorkingHook SetWorkingHook(WorkingHook hook);

// One open database file. Jet SQL is accepted and translated (see JetSql.h); failures throw ado::Error.
class Connection {
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;
    // A write waits this many times as long as a read for another workstation's lock. A read given up is
    // asked about (重试/取消) and read again at will; a write given up loses the work of its transaction, a
    // run's or a collection's part-way. And a reader a commit waits for always ends: once a write is
    // pending no new reader starts, and the program's longest reads (a year's list) take several seconds.
    static constexpr int kWriteWaitFactor = 3;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether a connection marks the database as used by this workstation for as long as it is open (see
    // PresenceLock). The maintenance jobs' own connections and connections to scratch files do not.
    enum class Mark { Presence, None };

    // Opens an existing database file with its key and verifies the key at once. A key of 64 hex digits is
    // used as a raw key; any other text as a passphrase; an empty key opens an unencrypted file. The first
    // read waits up to busyTimeoutMs for another workstation's write, as every later statement does. The
    // file is put in rollback-journal mode whatever it says (workstations share it over network shares,
    // where a write-ahead log does not work).
    void Open(const QString& path, const QString& key, int busyTimeoutMs = kDefaultBusyTimeoutMs,
              Mark mark = Mark::Presence);
    // Creates a new, empty keyed database file; fails when the file exists.
    void Create(const QString& path, const QString& key);
    // Opens a file only to read it, as one that nobody changes meanwhile: no lock is taken and nothing is
    // created or written beside it (no journal, log or presence mark), so a file the user chose elsewhere
    // can be examined in place. Its journal mode is left as the file says.
    void OpenImmutable(const QString& path, const QString& key);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    QString Path() const { return path_; }

    // Runs one statement (Jet dialect); text after it is a syntax error. Returns the rows changed.
    int Execute(const QString& sql);
    // Runs SQLite SQL as it is, without the Jet translation (schema scripts, pragmas).
    void ExecuteNative(const QString& sql);

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // How long a read waits for another workstation's lock before it fails as busy; a write (a statement
    // that changes the database, a transaction's begin and end) waits WriteTimeout().
    void SetBusyTimeout(int milliseconds);
    int BusyTimeout() const { return busyTimeoutMs_; }
    int WriteTimeout() const { return busyTimeoutMs_ * kWriteWaitFactor; }
    // Ends the lock wait a statement was in (telling the hook when it was told of the wait). Statements of
    // this layer do it on their way out; a caller that runs SQLite on Handle() itself calls it afterwards.
    void LockWaitOver() const;
    // Gives the working hook its turn (it decides itself whether anything is due). Called while a statement
    // runs and at its end: a batch of many short statements, each under the engine's step count, is long
    // work too.
    void TellWorking() const;
    // Whether a read that failed with rc is to be read again: rc is another workstation's lock outside a
    // transaction of this connection, and the lock-wait hook's `refused` says so. Every read that a caller
    // would otherwise see fail on the lock passes here (Recordset::Open, Command's reads), so no caller
    // takes a lock for an empty result.
    bool ReadAgainAfterLock(int rc) const;
    // Refuses a statement given while the hook is being told of this connection's wait: SQLite is inside
    // a call on the connection then, and the program's window work must not enter the database.
    void RefuseInsideWait() const {
        if (telling_) Raise(Error(hr::Fail, BusyText()));
    }

    // True when the name no longer leads to the file this connection opened: another workstation's restore
    // or repair put a new file in its place (or removed it). The connection still reads the old file.
    bool FileReplaced() const;
    // Throws the error that says so when FileReplaced(). Statements check it whenever no transaction is
    // open, so nothing read from the old file is shown as current and nothing is written into it.
    void CheckFile() const;
    sqlite3* Handle() const { return db_; }

    // Sees every statement as the caller wrote it (before translation), for tests and diagnostics.
    void SetStatementObserver(std::function<void(const QString&)> observer) {
        observer_ = std::move(observer);
    }
    void Observe(const QString& sql) const {
        if (observer_) observer_(sql);
    }

    // The text of the failure rc of the last call on the handle: the file's own failures (disk full, a file
    // it may not write, one it cannot open) in the program's words, anything else as SQLite says it.
    QString Describe(int rc) const;
    // Throws the ado::Error that a SQLite result code stands for; message taken from the handle.
    [[noreturn]] void Throw(int rc) const;
    // Throws e after noting it as the connection's last error. Every failure of a statement, recordset or
    // command on this connection goes through here, so a caller whose record class clears errors (an empty
    // search result) can still tell a failure from nothing found, as ADO's Errors collection lets it.
    [[noreturn]] void Raise(Error e) const;
    // Notes a failure that did not pass through Raise (a stored value the reader cannot convert, a column it
    // does not find) for the same callers, without throwing.
    void Note(Error e) const {
        ++errorCount_;
        lastError_ = std::move(e);
    }
    // The statement in SQLite's dialect, its values taken out to be bound (see TranslateStatement); a Jet
    // text it cannot translate is raised as a syntax error.
    JetStatement Translate(const QString& sql) const;
    // Binds the values Translate took out of the statement's text to a statement prepared from it.
    void BindLiterals(sqlite3_stmt* stmt, const JetStatement& statement) const;
    // How many errors were raised on this connection so far, and the last of them.
    quint64 ErrorCount() const { return errorCount_; }
    const Error& LastError() const { return lastError_; }
    void Check(int rc) const {
        if (rc != 0 && rc != 100 && rc != 101) Throw(rc);
    }

private:
    enum class Access { Existing, Create, Immutable };
    void OpenImpl(const QString& path, const QString& key, Access access, int busyTimeoutMs, Mark mark);
    static int OnBusy(void* self, int count);
    static int OnProgress(void* self);
    friend class NoLockWait;
    friend class WriteWait;
    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
    int noWait_ = 0;
    mutable int writing_ = 0;  // a write is being run: its lock wait is WriteTimeout()
    // The lock wait in progress: since when, and whether the hook was told of it.
    QElapsedTimer waitClock_;
    mutable bool waitTold_ = false;
    mutable bool telling_ = false;
    mutable bool asking_ = false;  // the hook's `refused` is being asked
    QString path_;
    PresenceLock presence_;
    // The identity of the file opened.
    quint64 dev_ = 0;
    quint64 ino_ = 0;
    mutable quint64 errorCount_ = 0;
    // The last text Describe gave for a failure of the file, until an error is raised.
    mutable QString fileText_;
    mutable Error lastError_{0, QString()};
    std::function<void(const QString&)> observer_;
};

// Rolls back in its destructor unless committed; never throws from the destructor.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// Ends on every way out of a statement the lock wait it was in (Connection::LockWaitOver), and tells the
// working hook that a statement went by.
class LockWaitEnd {
public:
    explicit LockWaitEnd(const Connection& conn) : conn_(conn) { conn.RefuseInsideWait(); }
    ~LockWaitEnd() {
        conn_.LockWaitOver();
        conn_.TellWorking();
    }
    LockWaitEnd(const LockWaitEnd&) = delete;
    LockWaitEnd& operator=(const LockWaitEnd&) = delete;

private:
    const Connection& conn_;
};

// For its lifetime a statement on the connection that meets another workstation's lock waits as a write
// does (Connection::WriteTimeout) when `writes`. Every statement of this layer that changes the database or
// begins or ends a transaction runs under one, so no caller can write by another rule.
class WriteWait {
public:
    WriteWait(const Connection& conn, bool writes) : conn_(conn), writes_(writes) {
        if (writes_) ++conn_.writing_;
    }
    ~WriteWait() {
        if (writes_) --conn_.writing_;
    }
    WriteWait(const WriteWait&) = delete;
    WriteWait& operator=(const WriteWait&) = delete;

private:
    const Connection& conn_;
    const bool writes_;
};

// For its lifetime a statement on the connection that meets another workstation's lock fails at once
// instead of waiting: for a second try of work that has already waited its time.
class NoLockWait {
public:
    explicit NoLockWait(Connection& conn) : conn_(conn) { ++conn_.noWait_; }
    ~NoLockWait() { --conn_.noWait_; }
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;

private:
    Connection& conn_;
};

// The error text of a connection whose file another workstation replaced.
QString ReplacedFileText();

// The error text of a statement given to a connection that is not open.
QString ClosedConnectionText();

// The program's words for a failure of the database file itself: SQLite's full disk ("database or disk is
// full"), a file it may not write ("attempt to write a readonly database") and a file or journal it cannot
// open ("unable to open database file"), a damaged file ("database disk image is malformed") and a failed
// read or write of it ("disk I/O error"), with the system's reason (sysErrno, 0 when unknown) where there is
// one; a lock another workstation keeps beyond the wait is BusyText(). Empty for every other result code.
// The text names the file, never the key.
QString FileFailureText(int rc, const QString& path, int sysErrno);

// Maps a SQLite result code and message to the ADO error number the callers expect.
int32_t ErrorNumberFor(int rc, const QString& message);

// The error of a statement that failed with the SQLite result code rc (extended where known) and the text
// Connection::Describe gave for it; a clash with a stored key is marked as such (Error::KeyClash).
Error StatementError(int rc, const QString& message);

}  // namespace ado
