#pragma once

#include <QString>
#include <QStringList>

#include "shell/DbJob.h"

// How a restore or repair puts a checked file in place of the database, keeps the old one under a second
// name meanwhile, and how what such a job stopped half way left beside the database is found again.
namespace dbjob {

// The names of a job's copies of the database, inside its JobFolder: a restore's copy of the backup; a
// repair's compacted database, and its copy of the database as it was, which the compaction reads.
extern const QString kRestoreScratch;
extern const QString kRepairScratch;
extern const QString kRepairSource;

// How the database at dbPath stands before it is replaced.
enum class Live { Opened, Missing, Unreadable };

// Opens and locks the database that is about to be replaced. A missing file, or one that no longer opens
// with the key, has nothing to protect; a database another workstation holds is left alone.
Live LockForReplace(ado::Connection& conn, const QString& dbPath, const QString& key);

// Puts the checked file newFile (in the database's folder) in place of the database. The old database keeps
// a second name (dbPath + ".old", or the next free one: a file the program did not give that name is never
// touched) until the new one has opened with the key at its final name; when it does not, the old one goes
// back. `live` holds the exclusive lock on the old database, or is not open.
void SwapIn(const QString& dbPath, const QString& key, const QString& newFile, ado::Connection& live,
            Live state);

// Removes what an earlier restore or repair that was stopped half way left beside the database file: its
// job folder, a copy of the database that had not got its second name yet, records that no longer describe
// a file. Called with the database's presence mark held exclusively, so no other workstation's job is
// using them. *repairUnfinished (when given) tells whether a repair's folder still held its compacted copy:
// that repair stopped before it replaced the database. A job's folder or copy that the program recorded but
// that is no longer the one recorded (the folder was copied or moved) is kept, and named in *stranded (when
// given) the first time it is found. True when anything was removed.
bool RemoveStaleScratch(const QString& file, bool* repairUnfinished = nullptr, QStringList* stranded = nullptr);

// The second names a restore or repair gives the database file while it replaces it, left by one that was
// stopped. The live database itself under such a name, or a copy of it that was never swapped in (stopped
// before the replacement): the name goes, and the database's journals it had taken along come back. A
// database the program recorded under such a name (the database as it was before the replacement): kept,
// and named in the list the first time it is found (marked told on its record, so that it is named once).
// A file the program recorded under such a name that is no longer the file recorded (the folder was copied
// or moved): kept, and named in *stranded the first time it is found. Any other file under such a name is
// the user's and is neither touched nor told.
QStringList SweepReplacedNames(const QString& file, QStringList* stranded);

}  // namespace dbjob
