#pragma once

#include <QString>
#include <QStringList>

#include "shell/DbJob.h"

// Compacts the database: under an exclusive lock, a copy is kept as a backup file in backupFolder (named
// as the backup dialog names today's backup, never over an existing file; reported in backupPath), a
// second copy (tmpKAOsrc.mdb in the job's own folder beside the database) is read table by table into the
// empty tmpKAO.mdb beside it, which is checked and then renamed over the database as a restore does. The
// database is never deleted first. Every step tells from its start how far it has come: the copies their
// share copied, the compaction and the check their pages. When dbPath is a symbolic link, the file it
// points to is replaced and the link stays. What an earlier restore or repair stopped half way left is
// removed first.
DbJobResult CompactDatabase(const QString& dbPath, const QString& key, const QString& backupFolder,
                            const JobStep& step = {});

namespace dbjob {

// Removes the unfinished copies a repair left in folder. The backup such a repair had already made (its
// copy under the backup's name as well, or where the file system has no second names, the backup its note
// names) is kept; while the repair had not replaced the database yet (repairUnfinished) it may be all that
// is left of the data as they were before, so it is named in *kept (when given). A backup's scratch copy
// (a backup killed on its way) goes the same way. A scratch copy recorded by the program but no longer the
// one recorded is kept, and named in *stranded (when given) the first time it is found. True when any name
// was removed.
bool SweepRepairCopies(const QString& folder, bool repairUnfinished, QStringList* kept,
                       QStringList* stranded = nullptr);

}  // namespace dbjob
