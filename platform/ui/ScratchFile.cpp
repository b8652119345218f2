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

const QString kLockName = QStringLiteral("lock");

QString NewHex() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString NameWith(const QString& folder, const QString& kind, const QString& hex, const char* suffix) {
    return QDir(folder).filePath(QStringLiteral(".%1-%2%3").arg(kind, hex, QLatin1String(suffix)));
}

// Opens the lock of a new scratch file (or a folder's lock file) and takes it; -1 with errno set. A
// sweep may have taken the fresh file for a dead one before its lock was held: then its name is gone or
// no longer this file, and the writer tries another.
int OpenLocked(const QByteArray& name, mode_t mode, bool* swept) {
    *swept = false;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    const int rc = detail::TryLock(fd);
    if (rc == EAGAIN || !detail::SameFile(fd, name)) {
        ::close(fd);
        *swept = true;
        return -1;
    }
    return fd;
}

}  // namespace

void ScratchFile::MakeNote(const QString& folder, const QString& kind, const QString& hex) {
    const QString temp = TempFolder();
    if (QFileInfo(folder).canonicalFilePath() == QFileInfo(temp).canonicalFilePath()) return;
    const QString name = NameWith(temp, QStringLiteral("where"), hex, ".tmp");
    bool swept = false;
    const int fd = OpenLocked(QFile::encodeName(name), 0600, &swept);
    if (fd < 0) return;
    const QByteArray text = kind.toUtf8() + '\n' + QFileInfo(folder).absoluteFilePath().toUtf8();
    if (::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size()) {
        ::unlink(QFile::encodeName(name).constData());
        ::close(fd);
        return;
    }
    note_ = name;
    noteFd_ = fd;
}

void ScratchFile::DropNote() {
    if (noteFd_ < 0) return;
    // Removed while its lock is held, as the file itself.
    ::unlink(QFile::encodeName(note_).constData());
    ::close(noteFd_);
    noteFd_ = -1;
    note_.clear();
}

bool ScratchFile::MakeFile(const QString& folder, const QString& kind, const struct stat* like,
                           bool remember) {
    Remove();
    const mode_t mode = like ? (like->st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString hex = NewHex();
        if (remember) MakeNote(folder, kind, hex);
        const QString name = NameWith(folder, kind, hex, ".tmp");
        const QByteArray native = QFile::encodeName(name);
        bool swept = false;
        const int fd = OpenLocked(native, mode, &swept);
        if (fd < 0) {
            const int err = errno;
            DropNote();
            if (swept || err == EEXIST) continue;
            errno = err;
            return false;
        }
        if (like) {
            // The rights and group of the file it replaces; the owner stays whoever writes it.
            (void)::fchown(fd, static_cast<uid_t>(-1), like->st_gid);
            (void)::fchmod(fd, mode);
        }
        path_ = name;
        fd_ = fd;
        folder_ = false;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool ScratchFile::MakeFolder(const QString& folder, const QString& kind, bool remember) {
    Remove();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString hex = NewHex();
        if (remember) MakeNote(folder, kind, hex);
        const QString name = NameWith(folder, kind, hex, ".parts");
        const QByteArray native = QFile::encodeName(name);
        if (::mkdir(native.constData(), 0700) != 0) {
            const int err = errno;
            DropNote();
            if (err == EEXIST) continue;
            errno = err;
            return false;
        }
        bool swept = false;
        const int fd = OpenLocked(QFile::encodeName(QDir(name).filePath(kLockName)), 0600, &swept);
        if (fd < 0) {
            const int err = errno;
            // The folder this call has just made, with nothing in it but what it put there.
            QDir(name).removeRecursively();
            DropNote();
            // EEXIST: a sweep made the lock file first and takes the folder for a dead one.
            if (swept || err == ENOENT || err == EEXIST) continue;
            errno = err;
            return false;
        }
        path_ = name;
        fd_ = fd;
        folder_ = true;
        return true;
    }
    errno = EEXIST;
    return false;
}

void ScratchFile::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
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
    // The file or folder this object made and still holds locked; removed while the lock is still held, so
    // no sweep takes it meanwhile.
    if (folder_)
        QDir(path_).removeRecursively();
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
