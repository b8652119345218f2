#pragma once

#include <sys/stat.h>

#include <QString>

namespace ui {

// A file or folder the program writes only for the time of one piece of work (a workbook or printout
// before it takes its name, the export library's parts), named ".<kind>-<32 hex digits>.tmp" (a folder:
// ".parts") and locked for as long as its writer holds it. The lock goes with the writer's process, so
// a file left by a writer that was killed can be told from one another program or workstation is still
// writing (the database is shared through the same locks).
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile() { Remove(); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // A new empty file in folder, with the rights and group of `like` when given (the file it is to
    // replace). False with errno set when none can be made.
    bool MakeFile(const QString& folder, const QString& kind, const struct stat* like = nullptr);
    // A new empty folder in folder, for this process alone. False with errno set when none can be made.
    bool MakeFolder(const QString& folder, const QString& kind);

    bool IsHeld() const { return !path_.isEmpty(); }
    const QString& Path() const { return path_; }
    // The file's descriptor, open for reading and writing (-1 for a folder).
    int Fd() const { return folder_ ? -1 : fd_; }

    // The file has taken its final name: its lock is let go and nothing is removed.
    void Release();
    // Removes the file, or the folder with all it holds.
    void Remove();

private:
    QString path_;
    int fd_ = -1;  // the file itself, or the lock file inside the folder
    bool folder_ = false;
};

// The file a chosen name leads to (a link followed, so the link stays when the file is replaced), or the
// name itself when there is no such file yet.
QString FileBehind(const QString& chosen);

// Brings a rename in folder to the disk. Not every file system can sync a folder; the file has its name
// either way, so a failure here is not the write's.
void SyncFolder(const QString& folder);

// Removes from folder the scratch files and folders whose writer is gone. Only what bears exactly a name
// ScratchFile gives is looked at, and it goes only when nobody holds its lock (a folder's own lock file;
// a folder holding anything the program does not put there stays). On a file system without locks
// nothing is proven dead and nothing goes. Returns how many were removed.
int RemoveDeadScratch(const QString& folder);

// The folder for the program's temporary files: the one TMPDIR names, or /tmp when it names no folder,
// as the system's C library takes it.
QString TempFolder();

}  // namespace ui
