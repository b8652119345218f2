#pragma once

#include <QString>

#include "shell/DbJob.h"

// Puts the backup `source` in place of the database: with the database locked, the file is copied beside
// it (tmpResto.mdb in the job's own folder), must open with the key, pass the integrity check and hold
// exactly this system's tables and views and nothing the system does not make (indexes the system added
// since are built), and is then renamed over it. The old database is kept under a second name (".old", or
// ".old-2" and on when a file the program did not give that name is there) until the new one has opened,
// and put back when it does not. Any failure before the rename leaves the database untouched. When dbPath
// is a symbolic link (workstations sharing one file), the file it points to is replaced and the link stays.
// What an earlier restore or repair stopped half way left is removed first.
DbJobResult RestoreDatabase(const QString& dbPath, const QString& key, const QString& source,
                            const JobStep& step = {});
