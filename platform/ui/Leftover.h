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
    // ".<kind>-<32 hex digits>.tmp" (a folder: ".parts") made by ScratchFile: proven dead when nobody
    // holds its lock (the lock goes with its writer's process).
    Scratch,
    // A restore's or repair's copy of the database beside it, "tmpResto.mdb", "tmpKAO.mdb" or
    // "tmpKAOsrc.mdb", or one of their journals: proven dead while the caller holds the database exclusively
    // (its presence mark), as every job that writes them does.
    JobCopy,
    // The database file's second name during a swap, "<database>.old" or "<database>.old-<n>", with its
    // journals: proven a mere second name when it is the live database file itself; or this very job's own
    // second name, the file as its record beside it describes it. A database a stopped job left under such
    // a name is kept (the user is told of it), and so is any file the program did not record.
    SecondName,
    // The record beside a second name (".<second name>.id"): the program's when it reads as one; dead when
    // the file it describes is gone or is no longer that file.
    SecondNameRecord,
};

// What proves a file of that kind the program's leftover.
struct Claim {
    Leftover kind = Leftover::Scratch;
    // Scratch: the kinds of scratch file looked for ("xlsx", "printout", a settings file's name...).
    QStringList kinds;
    // JobCopy, SecondName, SecondNameRecord: the database file the name is made beside.
    QString database;
    // JobCopy: the caller holds the database's presence mark exclusively.
    bool databaseHeld = false;
    // SecondName: the second name this job gave the database itself (its record describes the file).
    bool ownSecondName = false;
    // SecondName, a journal's name: the journal this job itself moved there, as it was then (the same file,
    // not written since); needed where the database had no file to take the second name.
    const struct stat* moved = nullptr;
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
// Writes the record of secondName: the file st describes (st: the file before it takes the name, which
// keeps its identity). Fails (errno set) when a record of that name is already there.
bool WriteRecord(const QString& secondName, const struct stat& st);
// Whether secondName is a file the program gave that name, as its record describes it.
bool IsRecorded(const QString& secondName);

// Removes from folder the scratch files and folders of those kinds whose writer is gone (see
// Leftover::Scratch). A folder holding anything the program does not put there stays. `before` is told of
// each file just before it goes, with its lock held. Returns how many were removed. The temporary folder
// also holds the notes of scratch files written elsewhere (an export into its folder): such a folder is
// swept as well once that writer is gone.
int RemoveDeadScratch(const QString& folder, const QStringList& kinds = {},
                      const std::function<void(const QString& path, const struct stat& st)>& before = {});

// The kinds RemoveDeadScratch looks for when none are named: an export's workbook and parts, a printout.
QStringList ExportScratchKinds();

namespace detail {
// 0 when fd now holds the write lock on its whole file, EAGAIN when another does, else the reason the
// file system gives none.
int TryLock(int fd);
bool SameFile(int fd, const QByteArray& name);
}  // namespace detail

}  // namespace ui
