#include "ado/Presence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

namespace ado {

namespace {

QString ResolvedFile(const QString& dbPath) {
    char* real = ::realpath(QFile::encodeName(dbPath).constData(), nullptr);
    if (!real) return QFileInfo(dbPath).absoluteFilePath();
    const QString out = QFile::decodeName(real);
    std::free(real);
    return out;
}

}  // namespace

QString PresenceFileFor(const QString& dbPath) {
    return ResolvedFile(dbPath) + QStringLiteral(".lock");
}

PresenceLock::~PresenceLock() { Release(); }

void PresenceLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // the lock goes with its open file description
    fd_ = -1;
}

PresenceLock::Result PresenceLock::TryShared(const QString& dbPath) { return Try(dbPath, false); }
PresenceLock::Result PresenceLock::TryExclusive(const QString& dbPath) { return Try(dbPath, true); }

PresenceLock::Result PresenceLock::Try(const QString& dbPath, bool exclusive) {
    const bool had = fd_ >= 0;
    if (fd_ < 0) {
        const QByteArray name = QFile::encodeName(PresenceFileFor(dbPath));
        // Workstations may run under other accounts: the mark is as accessible as the database itself.
        struct stat db {};
        const mode_t mode = ::stat(QFile::encodeName(dbPath).constData(), &db) == 0 ? (db.st_mode & 0666) : 0600;
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                if (::fchmod(fd, mode) != 0) {
                    // Only the umask narrowed it; the owner can still use it.
                }
            } else if (errno == EEXIST) {
                fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
            }
        }
        // A shared mark needs only read access to the file.
        if (fd < 0 && !exclusive) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Result::Unavailable;
        fd_ = fd;
    }
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return Result::Locked;
    const int err = errno;
    if (err == EAGAIN || err == EACCES) {
        // A lock held before stays as it was; a file opened only for this try is let go.
        if (!had) Release();
        return Result::Held;
    }
    // A file opened read-only cannot carry an exclusive lock (EBADF), nor can a file system without locks.
    if (!had) Release();
    return Result::Unavailable;
}

}  // namespace ado
