#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/DbJob.h"
#include "shell/modRepair.h"
#include "shell/modRestore.h"
#include "ui/OwnFiles.h"

namespace ado {
class Connection;
}

// The work behind the database maintenance dialogs: backup, restore (modRestore), repair and compact
// (modRepair), clearing, and the start's sweep of what such a job stopped half way left. Nothing here shows
// a window; each step reports what failed and leaves the database as it was. The caller closes gConn before
// a backup, restore or compaction and reopens it afterwards.

// Told after each table a clearing has done: how many of how many.
using TablesCleared = std::function<void(int done, int total)>;

// The backup file name as stored: ".BAK" is appended unless the name already ends in ".bak" (any case).
QString BackupFileName(const QString& fileName);
// Folder and file name joined with exactly one separator between them.
QString JoinBackupPath(const QString& folder, const QString& fileName);
// The program's own files that no export, printout or backup may be written over (ui::RefuseOwnFile): the
// database (the name the program opens and the file a link of that name leads to) with its journals and
// its lock, the settings file with its lock, and the user's own settings store (storePath).
QList<ui::OwnFile> ProgramOwnFiles(const QString& dbPath, const QString& iniPath = QString(),
                                   const QString& storePath = QString());

// Copies the database byte for byte to target, under a read lock so that no other workstation commits
// halfway through. The copy is written beside the target under the program's scratch name and renamed over
// it at the end, so a failed backup leaves an older backup of that name intact, and the next start removes
// what a killed one left. Refuses the program's own files as target (ProgramOwnFiles).
DbJobResult BackupDatabase(const QString& dbPath, const QString& key, const QString& target);

// What the start-up sweep found that the user must hear of.
struct ScratchLeftovers {
    // The backups that repairs stopped before they replaced the database had made of the data before.
    QStringList unfinishedBackups;
    // The databases as they were before a restore or repair replaced them, left under their second names
    // (".old", ".old-2"...) by jobs stopped after the replacement: only files the program recorded giving
    // that name, never a user's own copy of the same name; each one only the first time it is found.
    QStringList replacedDatabases;
    // What the program recorded making (a job's folder or copy, a second name of the database) that is no
    // longer the file it recorded, as after the program's folder was copied or moved: kept, and named here
    // the first time it is found.
    QStringList stranded;
};

// Removes what a restore or repair killed half way left beside the database file (its job folder with the
// copies in it, a second name of the database that is still the database file itself or a copy of it never
// swapped in, by the program's record of it) and the unfinished copies of such a repair or of a backup in
// backupFolder (only scratch files whose lock file holds the program's record and is free), when no
// workstation has the database open: the
// presence mark is taken exclusively for the moment, so a job running elsewhere keeps its files. Every
// removal follows ui::RemoveLeftover's rule. A backup made by a repair that was stopped before it replaced
// the database is kept and named in told.unfinishedBackups; a database the program kept under a second
// name is kept and named in told.replacedDatabases the first time it is found: the caller tells the user
// of them, since they are marked told here; what the program recorded but is no longer the file recorded is
// kept and named in told.stranded, once. True when any file was removed.
bool RemoveScratchLeftovers(const QString& dbPath, const QString& backupFolder, ScratchLeftovers& told);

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
