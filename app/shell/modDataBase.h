#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace ado {
class Connection;
}

// The work behind the database maintenance dialogs: backup, restore, repair and compact, clearing. Nothing
// here shows a window; each step reports what failed and leaves the database as it was. The caller closes
// gConn before a backup, restore or compaction and reopens it afterwards.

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
// Told after each table a clearing has done: how many of how many.
using TablesCleared = std::function<void(int done, int total)>;

// How long a maintenance step waits for another workstation to let go of the database (5 s; tests shorten
// it). Returns the wait before.
int SetMaintLockWait(int milliseconds);
int MaintLockWait();

// The backup file name as stored: ".BAK" is appended unless the name already ends in ".bak" (any case).
QString BackupFileName(const QString& fileName);
// Folder and file name joined with exactly one separator between them.
QString JoinBackupPath(const QString& folder, const QString& fileName);
// True when both names lead to the same file (for a name that does not exist yet: the same place).
bool IsSameFile(const QString& a, const QString& b);

// Copies the database byte for byte to target, under a read lock so that no other workstation commits
// halfway through. The copy is written beside the target and renamed over it at the end, so a failed
// backup leaves an older backup of that name intact. Refuses the database itself as target.
DbJobResult BackupDatabase(const QString& dbPath, const QString& key, const QString& target);

// Restore and repair replace the database file. When dbPath is a symbolic link (workstations sharing one
// file), the file it points to is replaced and the link stays. Each first removes the scratch files a job
// stopped half way left beside that file.

// Puts the backup `source` in place of the database: with the database locked, the file is copied beside
// it (tmpResto.mdb), must open with the key, pass the integrity check and hold exactly this system's
// tables and views and nothing the system does not make (indexes the system added since are built), and
// is then renamed over it. The old database is kept under a second name (".old", or ".old-2" and on when a
// file the program did not give that name is there) until the new one has opened, and put back when it
// does not. Any failure before the rename leaves the database untouched.
DbJobResult RestoreDatabase(const QString& dbPath, const QString& key, const QString& source,
                            const JobStep& step = {});

// Compacts the database: under an exclusive lock, a copy is kept as a backup file in backupFolder (named
// as the backup dialog names today's backup, never over an existing file; reported in backupPath), a
// second copy (tmpKAOsrc.mdb beside the database) is read table by table into the empty tmpKAO.mdb beside
// it, which is checked and then renamed over the database as a restore does. The database is never
// deleted first. The compaction tells its pages as it goes, to its end.
DbJobResult CompactDatabase(const QString& dbPath, const QString& key, const QString& backupFolder,
                            const JobStep& step = {});

// What the start-up sweep found that the user must hear of.
struct ScratchLeftovers {
    // The backups that repairs stopped before they replaced the database had made of the data before.
    QStringList unfinishedBackups;
    // The databases as they were before a restore or repair replaced them, left under their second names
    // (".old", ".old-2"...) by jobs stopped after the replacement: only files the program recorded giving
    // that name, never a user's own copy of the same name.
    QStringList replacedDatabases;
};

// Removes the scratch copies (tmpResto.mdb, tmpKAO.mdb, tmpKAOsrc.mdb and their journals) that a restore or
// repair killed half way left beside the database file, the second name such a job gave the database file
// while it is still the database file itself, and the unfinished copies of such a repair in backupFolder
// (only the scratch files a repair makes, whose lock is free), when no workstation has the database open:
// the presence mark is taken exclusively for the moment, so a job running elsewhere keeps its files. Every
// removal follows ui::RemoveLeftover's rule. A backup made by a repair that was stopped before it replaced
// the database is kept and named in told->unfinishedBackups; a database the program kept under a second
// name is kept and named in told->replacedDatabases (when told is given). True when any file was removed.
bool RemoveScratchLeftovers(const QString& dbPath, const QString& backupFolder = QString(),
                            ScratchLeftovers* told = nullptr);

// The backup dialog's name for a backup made on `day`: year, month and day without leading zeros, ".bak".
QString DefaultBackupFileName(const QDate& day);

// The date form of the work tables ("yyyy-mm-dd").
QString DbDateText(const QDate& date);

// The rows a clearing of a period left that may lie in it, one line each: those whose date could not be
// read as a day of the tables' form (clsRpt::Unread), and the register rows whose end lies before their
// start (clsRpt::Reversed).
struct ClearingLeft {
    QStringList unread;
    QStringList reversed;
};

// Deletes the work data of the period (both days included) in one transaction on conn: either every
// deletion is committed or none. What it left that may lie in the period goes to *left.
DbJobResult ClearPeriod(ado::Connection& conn, const QDate& start, const QDate& end,
                        const TablesCleared& told = {}, ClearingLeft* left = nullptr);
// Deletes all work and reference data but the roster plans and layout numbers, and every login but
// adminUserId, in one transaction.
DbJobResult ClearAll(ado::Connection& conn, const QString& adminUserId, const TablesCleared& told = {});
