#pragma once

#include <sys/stat.h>

#include <QString>
#include <QStringList>
#include <functional>

namespace ui {

// The one rule by which the program removes a file it did not just make itself: the name is exactly one the
// program gives, and the file is proven to be the program's own and left over. A look-alike name, or a file
// whose maker cannot be proven, stays as it is. Every sweep, swap and save passes through RemoveLeftover.

// The kinds of file the program makes and may find left over.
enum class Leftover {
    // ".<kind>-<32 hex digits>.tmp" (a folder: ".parts") made by ScratchFile, with its lock file
    // (".<kind>-<32 hex digits>.lock" beside the file, "lock" inside the folder) holding the program's record
    // of it: proven a dead writer's only while that lock file is there, holds the record of this very file
    // or folder, and nobody holds its lock (the lock goes with its writer's process). The record is made
    // before its file: alone it proves only an empty file (a writer killed before its first byte). A
    // folder's maker holds a record beside it (the ".lock" name) until the folder's own lock holds its
    // record. A name of that form without them is no proof: it stays. Folders are made only of the kinds
    // that say what they hold (see ScratchFolders), and one holding anything else besides its lock stays. A
    // lock file left alone, its file or folder gone, goes once it is free and holds a record.
    Scratch,
    // The database file's second name during a swap, "<database>.old" or "<database>.old-<n>", with its
    // journals: proven the program's only by the record it wrote beside it, and then a leftover when it is
    // the live database file itself (a job stopped before its swap), or a copy of the live database made
    // where the file system has no hard links and never swapped in; or this very job's own second name,
    // the file as its record describes it. A database a stopped job left under such a name is kept (the user
    // is told of it once), and so is any file the program did not record.
    SecondName,
    // The record beside a second name (".<second name>.id"): the program's when it reads as one; dead when
    // the file it describes is gone, or is no longer that file and the user has been told of it.
    SecondNameRecord,
};

// What a scratch folder holds besides its lock, by the writer that makes folders of that kind. An export's
// ("xlsx") holds the export library's parts whatever is claimed.
enum class ScratchFolders {
    None,            // the kinds claimed come as files only
    DatabaseCopies,  // a restore's or repair's copies of the database ("tmpResto.mdb", "tmpKAO.mdb",
                     // "tmpKAOsrc.mdb") and their journals
    SettingsCopy,    // a settings store's copy under the store's own name, with what QSettings makes
                     // beside it (its lock, its temporary of six letters) and the probe of the disk
};

// What proves a file of that kind the program's leftover.
struct Claim {
    Leftover kind = Leftover::Scratch;
    // Scratch: the kinds of scratch file looked for ("xlsx", "printout", a settings file's name...).
    QStringList kinds;
    // SecondName, SecondNameRecord: the database file the name is made beside.
    QString database;
    // SecondName: the second name this job gave the database itself (its record describes the file).
    bool ownSecondName = false;
    // SecondName, a journal's name: the journal this job itself moved there, as it was then (the same file,
    // not written since); needed where the database had no file to take the second name.
    const struct stat* moved = nullptr;
    // Scratch: what folders of the kinds claimed hold, when they come as folders.
    ScratchFolders folders = ScratchFolders::None;
};

// Removes path when, by the rule, it is the program's own leftover of the kind claimed. True when removed.
bool RemoveLeftover(const QString& path, const Claim& claim);

// Whether name (no folder) is exactly a name the program gives a file of that kind.
bool IsMadeName(const QString& name, const Claim& claim);

// The database's second names, in the order a swap tries them: n = 1 is "<database>.old", then
// "<database>.old-2" and on (up to 999).
QString SecondNameOf(const QString& database, int n);
// The record the program writes beside a second name it gives.
QString RecordOf(const QString& secondName);
// A file as the program's records name it. Where the file system keeps the time a file was made (its birth
// time), that time is what tells the file: it stays with the file on every mount of its folder (another
// mount point, another loop device, another workstation's mount), whereas the device number belongs to the
// mount, and some file systems (FAT, exFAT) number their files anew at each mount; a copy gets its own (no
// system call here sets it). Where there is no birth time, the device and inode number tell the file, on
// this mount only.
struct FileIdentity {
    bool born = false;
    qint64 bornSec = 0, bornNsec = 0;
    quint64 dev = 0, ino = 0;
    mode_t mode = 0;
    // The file's size and the time it was last written.
    qint64 size = 0, sec = 0, nsec = 0;
};
// The identity of the file at path (a symbolic link itself, unless `follow`), or open as fd. False with
// errno set when there is none.
bool IdentityOf(const QString& path, FileIdentity* id, bool follow = false);
bool IdentityOf(int fd, FileIdentity* id);
// Whether `now` is the very file a record took as `recorded`, on whatever mount it is seen now.
bool IsSameFileAs(const FileIdentity& recorded, const FileIdentity& now);

// Writes the record of secondName: the file `file` (taken before it takes the name, which keeps its
// identity); for a copy of the database, `copyOf` is the database file it was copied from, as it was then.
// Fails (errno set) when a record of that name is already there.
bool WriteRecord(const QString& secondName, const FileIdentity& file, const FileIdentity* copyOf = nullptr);
// Whether secondName is a file the program gave that name, as its record describes it.
bool IsRecorded(const QString& secondName);

// What a file under one of the database's second names is, by the program's record of it.
enum class SecondNameIs {
    NotOurs,          // no record of the program describes it: the user's, whatever it holds
    TheDatabase,      // the live database file itself under its second name: a job stopped before its swap
    AnUnswappedCopy,  // a copy of the live database, which is still the very file it was copied from
    AKeptDatabase,    // the database as it was before a replacement, kept by a job stopped after its swap
    // A file the program recorded giving that name that is no longer the file recorded (the folder was
    // copied or moved, or another file was copied over it): not proven the program's, so kept; told to the
    // user once, after which its record goes.
    Stranded,
};
SecondNameIs WhatIs(const QString& secondName, const QString& database);
// A kept database is told to the user once: whether it was, and the mark that it has been (on its record).
bool WasTold(const QString& secondName);
bool MarkTold(const QString& secondName);

// Removes from folder the scratch files and folders of those kinds whose writer is gone (see
// Leftover::Scratch). A folder holding anything the program does not put there stays. `before` is told of
// each file or folder just before it goes, with its lock held. Returns how many were removed. The temporary
// folder also holds the notes of scratch files written elsewhere (an export into its folder): such a folder
// is swept as well once that writer is gone. `stranded`, when given, gets each scratch file or folder whose
// record no longer describes it (copied or moved with its folder), the first time it is found: it is kept,
// and marked as told.
int RemoveDeadScratch(const QString& folder, const QStringList& kinds = {},
                      const std::function<void(const QString& path, const struct stat& st)>& before = {},
                      ScratchFolders folders = ScratchFolders::None, QStringList* stranded = nullptr);

// The kinds RemoveDeadScratch looks for when none are named: an export's workbook and parts, a printout.
QStringList ExportScratchKinds();

namespace detail {
// 0 when fd now holds the write lock on its whole file, EAGAIN when another does, else the reason the
// file system gives none.
int TryLock(int fd);
bool SameFile(int fd, const QByteArray& name);
// The lock file beside a scratch file or folder (".<kind>-<32 hex digits>.lock"): a file's own, and the
// one a folder's maker holds until the folder's own lock inside it holds its record.
QString LockBeside(const QString& path);
// The lock file of a scratch file or folder (see Leftover::Scratch).
QString ScratchLockOf(const QString& path, bool folder);
// Writes into a scratch's lock file, held through lockFd, the program's record of the file or folder `made`;
// made null: the record made before the file or folder, which proves it only while its writer has not
// written into it.
bool WriteScratchRecord(int lockFd, const FileIdentity* made);
// Removes a scratch folder whose lock is held through *lockFd: what it holds, then its lock file, then the
// folder. The lock is let go (*lockFd closed, -1) before its file is removed: a file system in user space
// keeps a file removed while open under a hidden name in its folder until it is closed, and the folder
// could not go.
bool RemoveFolderLockLast(const QString& path, int* lockFd);
}  // namespace detail

}  // namespace ui
