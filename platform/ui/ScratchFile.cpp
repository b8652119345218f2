#include "ui/ScratchFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "ui/Leftover.h"

namespace ui {

namespace {

QString NewHex() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString NameWith(const QString& folder, const QString& kind, const QString& hex, const char* suffix) {
    return QDir(folder).filePath(QStringLiteral(".%1-%2%3").arg(kind, hex, QLatin1String(suffix)));
}

// Makes the lock file of a new scratch file or folder and takes its lock; -1 with errno set (EEXIST: the
// name is taken). A sweep may hold the fresh file for a moment (it finds no record in it yet and lets it
// be): then this name is given up and the writer tries another.
int NewLock(const QByteArray& name, mode_t mode) {
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    const bool same = detail::SameFile(fd, name);
    // A file system without locks: nothing proves the writer gone later, and a sweep leaves the file.
    if (same && detail::TryLock(fd) != EAGAIN) return fd;
    if (same) ::unlink(name.constData());
    ::close(fd);
    errno = EEXIST;
    return -1;
}

}  // namespace

void ScratchFile::MakeNote(const QString& folder, const QString& kind) {
    const QString temp = TempFolder();
    if (QFileInfo(folder).canonicalFilePath() == QFileInfo(temp).canonicalFilePath()) return;
    auto note = std::make_unique<ScratchFile>();
    if (!note->MakeFileWith(temp, QStringLiteral("where"), 0600, nullptr, false)) return;
    const QByteArray text = kind.toUtf8() + '\n' + QFileInfo(folder).absoluteFilePath().toUtf8();
    if (::write(note->Fd(), text.constData(), static_cast<size_t>(text.size())) != text.size()) return;
    // On the disk, with its name, before anything is written where it points: after a power cut the next
    // start still knows where to look.
    if (::fsync(note->Fd()) != 0) return;
    SyncFolder(temp);
    note_ = std::move(note);
}

void ScratchFile::DropNote() {
    if (!note_) return;
    note_->Remove();
    note_.reset();
}

bool ScratchFile::MakeFile(const QString& folder, const QString& kind, const struct stat* like,
                           bool remember) {
    return MakeFileWith(folder, kind, like ? (like->st_mode & 07777) : 0666, like, remember);
}

bool ScratchFile::MakeFileWith(const QString& folder, const QString& kind, mode_t mode,
                               const struct stat* like, bool remember) {
    Remove();
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (remember) MakeNote(folder, kind);
        const QString name = NameWith(folder, kind, NewHex(), ".tmp");
        const QString lock = detail::ScratchLockOf(name, false);
        const QByteArray native = QFile::encodeName(name), lockNative = QFile::encodeName(lock);
        // The lock file stays writable by its owner whatever the file's rights: a sweep must take its lock.
        const mode_t lockMode = (mode & 0666) | 0600;
        const int lockFd = NewLock(lockNative, lockMode);
        int fd = -1;
        FileIdentity made;
        // The record first, then the file it stands for, then the record of that very file: a writer killed
        // on the way leaves nothing its record does not prove.
        if (lockFd >= 0 && detail::WriteScratchRecord(lockFd, nullptr))
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // The file is locked itself as well, as a program that knows only that lock (an earlier version on
        // another workstation) takes it: it never takes the file of a writer that is still at work.
        bool taken = fd >= 0 && detail::SameFile(fd, native);
        if (taken && detail::TryLock(fd) == EAGAIN) {
            taken = false;
            errno = EEXIST;
        }
        if (!taken || !IdentityOf(fd, &made) || !detail::WriteScratchRecord(lockFd, &made)) {
            const int err = fd >= 0 && !taken ? EEXIST : errno;
            if (fd >= 0) {
                if (detail::SameFile(fd, native)) ::unlink(native.constData());
                ::close(fd);
            }
            if (lockFd >= 0) {
                ::unlink(lockNative.constData());
                ::close(lockFd);
            }
            DropNote();
            if (err == EEXIST) continue;
            errno = err;
            return false;
        }
        if (like) {
            // The rights and group of the file it replaces; the owner stays whoever writes it. Its lock file
            // alike, so whoever may replace that file may also sweep what a killed writer left.
            for (const int f : {fd, lockFd}) {
                (void)::fchown(f, static_cast<uid_t>(-1), like->st_gid);
                (void)::fchmod(f, f == fd ? mode : lockMode);
            }
        }
        path_ = name;
        lock_ = lock;
        fd_ = fd;
        lockFd_ = lockFd;
        folder_ = false;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool ScratchFile::MakeFolder(const QString& folder, const QString& kind, bool remember) {
    Remove();
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (remember) MakeNote(folder, kind);
        const QString name = NameWith(folder, kind, NewHex(), ".parts");
        const QByteArray native = QFile::encodeName(name);
        // The maker's record beside the folder first, held until the folder's own lock inside it holds the
        // folder's record: a maker killed on the way leaves nothing a record does not prove.
        const QByteArray beside = QFile::encodeName(detail::LockBeside(name));
        const int besideFd = NewLock(beside, 0600);
        if (besideFd < 0 || !detail::WriteScratchRecord(besideFd, nullptr) ||
            ::mkdir(native.constData(), 0700) != 0) {
            const int err = errno;
            if (besideFd >= 0) {
                ::unlink(beside.constData());
                ::close(besideFd);
            }
            DropNote();
            if (err == EEXIST) continue;
            errno = err;
            return false;
        }
        const QString lock = detail::ScratchLockOf(name, true);
        const QByteArray lockNative = QFile::encodeName(lock);
        int lockFd = NewLock(lockNative, 0600);
        FileIdentity made;
        const bool recorded =
            lockFd >= 0 && IdentityOf(name, &made) && detail::WriteScratchRecord(lockFd, &made);
        const int err = errno;
        if (!recorded) {
            // The folder this call has just made, with nothing in it but what it put there.
            if (lockFd >= 0)
                detail::RemoveFolderLockLast(name, &lockFd);
            else
                ::rmdir(native.constData());
        }
        ::unlink(beside.constData());
        ::close(besideFd);
        if (!recorded) {
            DropNote();
            if (err == EEXIST || err == ENOENT) continue;
            errno = err;
            return false;
        }
        path_ = name;
        lock_ = lock;
        fd_ = -1;
        lockFd_ = lockFd;
        folder_ = true;
        return true;
    }
    errno = EEXIST;
    return false;
}

void ScratchFile::Release() {
    // A file's lock file goes with it (the file has its final name now); a folder's stays inside it.
    if (!folder_ && lockFd_ >= 0 && detail::SameFile(lockFd_, QFile::encodeName(lock_)))
        ::unlink(QFile::encodeName(lock_).constData());
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);
    fd_ = -1;
    lockFd_ = -1;
    path_.clear();
    lock_.clear();
    moved_ = false;
    DropNote();
}

bool ScratchFile::MoveTo(const QString& target) {
    if (folder_ || fd_ < 0 || moved_) {
        errno = EINVAL;
        return false;
    }
    if (!RenameNoReplace(path_, target)) return false;
    path_ = target;
    moved_ = true;
    return true;
}

void ScratchFile::Remove() {
    if (path_.isEmpty()) return;
    // Under its final name the file is no longer this object's to remove.
    if (moved_) {
        Release();
        return;
    }
    // The file or folder this object made and still holds locked; removed while the lock is still held, the
    // lock file last, so no sweep takes it meanwhile.
    if (folder_)
        detail::RemoveFolderLockLast(path_, &lockFd_);
    else
        ::unlink(QFile::encodeName(path_).constData());
    Release();
}

bool ScratchFile::RemoveLink(const QString& path) const {
    if (folder_ || fd_ < 0) return false;
    const QByteArray native = QFile::encodeName(path);
    return detail::SameFile(fd_, native) && ::unlink(native.constData()) == 0;
}

QString FileBehind(const QString& chosen) {
    if (char* real = ::realpath(QFile::encodeName(chosen).constData(), nullptr)) {
        const QString out = QFile::decodeName(real);
        std::free(real);
        return out;
    }
    return QFileInfo(chosen).absoluteFilePath();
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system (or a kernel) that cannot refuse in the rename itself: the name is looked at first.
    struct stat st {};
    if (::lstat(b.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

void SyncFolder(const QString& folder) {
    const int d = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    (void)::fsync(d);
    ::close(d);
}

QString TempFolder() {
    const QString named = qEnvironmentVariable("TMPDIR");
    if (!named.isEmpty() && QFileInfo(named).isDir()) return QDir(named).absolutePath();
    return QStringLiteral("/tmp");
}

}  // namespace ui
