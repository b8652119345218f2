#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ui/ScratchFile.h"

class QFileDevice;

namespace ado {
class PresenceLock;
}

// What a maintenance job (backup, restore, repair, clearing) ends with.
struct DbJobResult {
    bool ok = false;
    // The database stayed locked by another workstation for longer than the wait.
    bool inUse = false;
    // The system's description of what failed (never holds the key).
    QString description;
    // The backup a repair kept of the database as it was before.
    QString backupPath;
};

// Told as a job reaches each of its steps: the step's number, how many there are, and what it does. Called
// on the job's thread.
using JobStep = std::function<void(int n, int total, const QString& what)>;

// How long a maintenance step waits for another workstation to let go of the database (5 s; tests shorten
// it). Returns the wait before.
int SetMaintLockWait(int milliseconds);
int MaintLockWait();

// The steps the jobs that copy and replace the database file share. A step that fails throws Failure; Run
// makes it the job's one result. Nothing here shows a window.
namespace dbjob {

// A failed step, carried out of the job to its one result.
struct Failure {
    QString description;
    bool inUse = false;
};

[[noreturn]] void Fail(const QString& description, bool inUse = false);
// A failed open, read or write of a file, with the system's reason; call it right after the failure.
[[noreturn]] void FailFile(const QString& action, const QString& path);

extern const QString kNotOurs;
// A backup, and a repair's backup, is written under a scratch name of this kind (".bak-<hex>.tmp") locked
// for as long as its job runs, so one killed half way leaves that name and nothing else of the user's is
// taken for it.
extern const QString kBackupCopyKind;
extern const QString kInUse;

QByteArray Native(const QString& path);
// Whether anything is there under that name, a broken link included.
bool Exists(const QString& path);

// The files SQLite keeps beside a database file while it changes it.
extern const QString kCompanions[3];

bool IsLockedError(const ado::Error& e);
// Opens the database with its key; the first read fails at once while another workstation writes, so
// opening is retried within the wait. A job's own connections leave no presence mark: the job holds the
// mark itself where it needs it.
void OpenWaiting(ado::Connection& conn, const QString& path, const QString& key);
// Opens the database with its key for a maintenance step.
void OpenWithKey(ado::Connection& conn, const QString& path, const QString& key);
// Takes the presence mark of the database file exclusively: no other workstation has the database open,
// idle or busy, until it is released. One that is just closing is waited for.
void TakeMarkExclusively(ado::PresenceLock& mark, const QString& file);
// The number of a pragma that answers with one number; -1 when it cannot be read (*read tells apart a
// number that is -1, when given).
qint64 PragmaNumber(ado::Connection& conn, const char* sql, bool* read = nullptr);
// Holds a lock on an open database until released: a read lock stops other workstations from committing
// (so the file on disk stays one consistent state), an exclusive one stops them reading as well.
void Lock(ado::Connection& conn, bool exclusive);
void Unlock(ado::Connection& conn);

// The file the database name stands for. A symbolic link (how workstations share one file) is followed to
// the file it points to: that file is replaced, and the link stays as it is.
QString DatabaseFile(const QString& dbPath);

// Writes to out, the file `path` (named in a failure: a file written through a descriptor has no name).
void WriteAll(QFileDevice& out, const QString& path, const char* data, qint64 size);
// Makes path a new empty file with the rights of the file `like` (the database): a copy of the database may
// be read by whom the database may be read, no more. Never wider than the owner's meanwhile. A file already
// under that name is never taken over.
void CreateLike(const QString& path, const QString& like);
// Told as a copy goes: the bytes copied so far and how many there are in all.
using Copied = std::function<void(qint64 done, qint64 total)>;
// Copies the open database's file byte for byte, reading through the connection's own file handle: opening
// and closing a second handle on the file in this process would drop the locks SQLite holds on it.
void CopyOpenDatabase(ado::Connection& conn, QFileDevice& out, const QString& path, const Copied& told = {});
// Copies a file that cannot be opened as a database byte for byte.
void CopyPlainFile(const QString& from, QFileDevice& out, const QString& path);
// What a step that copies shows of its count: "（已复制 n%）", n only ever growing to 100 at the end.
QString CopiedText(qint64 done, qint64 total);
// What a step that writes a new database file shows of its count: "（已写入 n 页）", the pages the file holds
// so far.
QString PagesWrittenText(qint64 pages);
// What a step that reads through a database shows of its count: "（读页 n 次）", every read of a page so far;
// a check reads many pages more than once. Both short enough for the wait window's line with the largest
// counts a database gives.
QString PageReadsText(qint64 reads);
// Flushes a written file to the disk before it is renamed into place.
void SyncFile(const QString& path);
// Makes a rename in the folder durable; a folder that cannot be synced (some network shares) is left as is.
void SyncFolder(const QString& folder);
// rename(2): replaces the target in one step; the target name always names a whole file.
void RenameOver(const QString& from, const QString& to);

// Told now and then while a long statement runs: how far it has got, by a count that only grows.
using CountTold = std::function<void(qint64 count)>;

// While alive, looks every thousand engine steps of the statements on conn at how far they have got, by
// `count`, and tells `told` each time the count has grown by a few hundred: one statement that runs a
// minute on a large database shows that it moves. Looked at and told on the statement's thread, from
// inside SQLite: neither may use the connection.
class WorkCounter {
public:
    WorkCounter(ado::Connection& conn, std::function<qint64()> count, CountTold told);
    ~WorkCounter();
    WorkCounter(const WorkCounter&) = delete;
    WorkCounter& operator=(const WorkCounter&) = delete;

private:
    static int Working(void* conn);
    static int Look(void* self);

    ado::Connection& conn_;
    std::function<qint64()> count_;
    CountTold told_;
    qint64 toldAt_ = 0;
};

// Every read of a page the statements on conn have made so far, from the cache or from the file, through
// every database they attach.
std::function<qint64()> PageReads(ado::Connection& conn);
// The pages the file at path holds so far, of pageSize bytes each.
std::function<qint64()> FilePages(const QString& path, qint64 pageSize);

// Runs PRAGMA integrity_check; fails unless it says "ok".
// While it runs, told every read of a page so far.
void CheckIntegrity(ado::Connection& conn, const CountTold& told = {});
// A file about to become the database must open with the key and pass the integrity check.
void Validate(const QString& path, const QString& key, const CountTold& told = {});

// The folder a restore or repair makes its copies of the database in, beside the database file so that the
// copy that replaces it is renamed on one file system. It is named and locked as the program's scratch
// (".<database>-<32 hex>.parts", its lock file inside holding the program's record of it): nothing outside
// it is ever taken for a job's copy, and one that a job killed half way left is known by its record and
// its free lock and swept with what it holds. Removed, with what is
// left in it, when the object goes.
class JobFolder {
public:
    explicit JobFolder(const QString& dbFile);
    // The file of that name inside it.
    QString Path(const QString& name) const;
    const QString& Folder() const { return folder_.Path(); }

private:
    ui::ScratchFile folder_;
};

DbJobResult Failed(const Failure& f);

// Runs a job to its one result: done, or what stopped it.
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

}  // namespace dbjob
