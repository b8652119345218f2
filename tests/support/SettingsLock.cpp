/*
 * Holds a write lock on the first byte of "<ini>.lock" as an open-file-description lock, which
 * conflicts even with locks this same process takes through another open file.
 */
#include "support/SettingsLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "ini/Ini.h"

namespace testsupport {

SettingsLockHeld::SettingsLockHeld(const QString& iniPath, std::chrono::milliseconds wait)
    : previousWait_(ini::SetLockWait(wait)) {
    fd_ = ::open(QFile::encodeName(iniPath + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0644);
    if (fd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    // When the lock is taken already, the file is closed and fd_ reset, so Held() is false; the
    // shortened wait stays until Release.
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SettingsLockHeld::~SettingsLockHeld() {
    Release();
}

void SettingsLockHeld::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ini::SetLockWait(previousWait_);
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testsupport
