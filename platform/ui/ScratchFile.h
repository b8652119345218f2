#pragma once

#include <sys/stat.h>

#include <QString>
#include <memory>

#include "ui/Leftover.h"

namespace ui {

// A file or folder the program writes only for the time of one piece of work (a workbook or printout
// before it takes its name, the export library's parts), named ".<kind>-<32 hex digits>.tmp" (a folder:
// ".parts"). Its lock file (".<kind>-<32 hex digits>.lock" beside the file, "lock" inside the folder) is
// made first and holds the program's record of the file or folder, and is locked for as long as its
// writer holds it. The lock goes with the writer's process, so a file left by a writer that was killed can
// be told from one another program or workstation is still writing (the database is shared through the
// same locks), and the record tells it from a user's file that only has such a name.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile() { Remove(); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // A new empty file in folder, with the rights and group of `like` when given (the file it is to
    // replace). False with errno set when none can be made.
    // `remember`: a folder other than the temporary one also gets a note in the temporary folder, so that
    // the start after a writer was killed finds its file there (no sweep may ever come to that folder).
    bool MakeFile(const QString& folder, const QString& kind, const struct stat* like = nullptr,
                  bool remember = false);
    // A new empty folder in folder, for this process alone. False with errno set when none can be made.
    bool MakeFolder(const QString& folder, const QString& kind, bool remember = false);

    bool IsHeld() const { return !path_.isEmpty(); }
    const QString& Path() const { return path_; }
    // The file's descriptor, open for reading and writing (-1 for a folder).
    int Fd() const { return folder_ ? -1 : fd_; }

    // The file has taken its final name: its lock file goes, and nothing else is removed.
    void Release();
    // Gives the file its final name `target`, never over anything there: the object goes on holding it
    // (its lock, RemoveLink) but no longer removes it. False with errno set (EEXIST: the name is taken).
    bool MoveTo(const QString& target);
    // Removes the file, or the folder with all it holds.
    void Remove();
    // Removes path when it is another name of this very file (a link it was given): the lock this object
    // holds proves it. True when removed.
    bool RemoveLink(const QString& path) const;

private:
    bool MakeFileWith(const QString& folder, const QString& kind, mode_t mode, const struct stat* like,
                      bool remember);
    void MakeNote(const QString& folder, const QString& kind);
    void DropNote();

    QString path_;
    QString lock_;
    std::unique_ptr<ScratchFile> note_;  // the note in the temporary folder, itself a scratch file
    int fd_ = -1;                        // the file itself (-1 for a folder)
    int lockFd_ = -1;                    // its lock file, holding the program's record of it
    bool folder_ = false;
    bool moved_ = false;  // under its final name (MoveTo)
};

// The file a chosen name leads to (a link followed, so the link stays when the file is replaced), or the
// name itself when there is no such file yet.
QString FileBehind(const QString& chosen);

// Renames from to `to`, never over anything there (also where the file system cannot promise it in one
// step). False with errno set (EEXIST: the name is taken).
bool RenameNoReplace(const QString& from, const QString& to);

// Brings a rename in folder to the disk. Not every file system can sync a folder; the file has its name
// either way, so a failure here is not the write's.
void SyncFolder(const QString& folder);

// The folder for the program's temporary files: the one TMPDIR names, or /tmp when it names no folder,
// as the system's C library takes it.
QString TempFolder();

}  // namespace ui
