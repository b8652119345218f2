#include "ui/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace ui {

namespace {

const QString kLockName = QStringLiteral("lock");

// 0 when this descriptor now holds the write lock on its whole file, EAGAIN when another does, else
// the reason the file system gives none.
int TryLock(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    return errno == EACCES ? EAGAIN : errno;
}

bool SameFile(int fd, const QByteArray& name) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::lstat(name.constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

QString NewName(const QString& folder, const QString& kind, const char* suffix) {
    return QDir(folder).filePath(
        QStringLiteral(".%1-%2%3")
            .arg(kind, QUuid::createUuid().toString(QUuid::Id128), QLatin1String(suffix)));
}

// Opens the lock of a new scratch file (or a folder's lock file) and takes it; -1 with errno set. A
// sweep may have taken the fresh file for a dead one before its lock was held: then its name is gone or
// no longer this file, and the writer tries another.
int OpenLocked(const QByteArray& name, mode_t mode, bool* swept) {
    *swept = false;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    const int rc = TryLock(fd);
    if (rc == EAGAIN || !SameFile(fd, name)) {
        ::close(fd);
        *swept = true;
        return -1;
    }
    return fd;
}

// Whether the writer of the file `lock` stands for is gone: its lock is free. True leaves the lock held on
// *fd. Without locks on the file system nothing proves a writer gone, and the file stays. `create` makes a
// folder's lock file where its maker had not made it yet: whoever takes that lock first decides.
bool WriterGone(const QByteArray& lock, bool create, int* fd) {
    *fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (*fd < 0) return false;
    struct stat st {};
    const bool gone =
        ::fstat(*fd, &st) == 0 && S_ISREG(st.st_mode) && TryLock(*fd) == 0 && SameFile(*fd, lock);
    if (!gone) {
        ::close(*fd);
        *fd = -1;
    }
    return gone;
}

// What the export library leaves in a parts folder: its temporary files ("tmp." and random letters).
bool OnlyOursInside(const QString& folder) {
    static const QRegularExpression kLibraryPart(QStringLiteral("^tmp\\.[0-9A-Za-z]{1,64}$"));
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(entries.begin(), entries.end(), [](const QFileInfo& e) {
        return e.isFile() && !e.isSymLink() &&
               (e.fileName() == kLockName || kLibraryPart.match(e.fileName()).hasMatch());
    });
}

}  // namespace

bool ScratchFile::MakeFile(const QString& folder, const QString& kind, const struct stat* like) {
    Remove();
    const mode_t mode = like ? (like->st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = NewName(folder, kind, ".tmp");
        const QByteArray native = QFile::encodeName(name);
        bool swept = false;
        const int fd = OpenLocked(native, mode, &swept);
        if (fd < 0) {
            if (swept || errno == EEXIST) continue;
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

bool ScratchFile::MakeFolder(const QString& folder, const QString& kind) {
    Remove();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = NewName(folder, kind, ".parts");
        const QByteArray native = QFile::encodeName(name);
        if (::mkdir(native.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool swept = false;
        const int fd = OpenLocked(QFile::encodeName(QDir(name).filePath(kLockName)), 0600, &swept);
        if (fd < 0) {
            const int err = errno;
            QDir(name).removeRecursively();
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
}

void ScratchFile::Remove() {
    if (path_.isEmpty()) return;
    // Removed while the lock is still held, so no sweep takes it meanwhile.
    if (folder_)
        QDir(path_).removeRecursively();
    else
        ::unlink(QFile::encodeName(path_).constData());
    Release();
}

QString FileBehind(const QString& chosen) {
    if (char* real = ::realpath(QFile::encodeName(chosen).constData(), nullptr)) {
        const QString out = QFile::decodeName(real);
        std::free(real);
        return out;
    }
    return QFileInfo(chosen).absoluteFilePath();
}

void SyncFolder(const QString& folder) {
    const int d = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    (void)::fsync(d);
    ::close(d);
}

int RemoveDeadScratch(const QString& folder) {
    // Exactly the names NewName gives: an export's workbook or parts folder, a printout's file.
    static const QRegularExpression kOurs(
        QStringLiteral("^\\.(?:xlsx-[0-9a-f]{32}\\.(tmp|parts)|printout-[0-9a-f]{32}\\.(tmp))$"));
    // No folder named is no folder to look in (an empty name would be the current one).
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QStringLiteral(".xlsx-*"), QStringLiteral(".printout-*")},
                      QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = kOurs.match(name);
        if (!m.hasMatch()) continue;
        const QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0) continue;
        const bool isFolder = m.captured(1) == QLatin1String("parts");
        if (isFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
        int fd = -1;
        if (!isFolder) {
            if (!WriterGone(native, false, &fd)) continue;
            // Removed while the lock is held: the writer it was left by cannot come back to it.
            if (::unlink(native.constData()) == 0) ++removed;
            ::close(fd);
            continue;
        }
        // A folder is ours only while it holds nothing but its lock and the library's parts.
        if (!OnlyOursInside(path)) continue;
        if (!WriterGone(QFile::encodeName(QDir(path).filePath(kLockName)), true, &fd)) continue;
        if (OnlyOursInside(path) && QDir(path).removeRecursively()) ++removed;
        ::close(fd);
    }
    return removed;
}

QString TempFolder() {
    const QString named = qEnvironmentVariable("TMPDIR");
    if (!named.isEmpty() && QFileInfo(named).isDir()) return QDir(named).absolutePath();
    return QStringLiteral("/tmp");
}

}  // namespace ui
