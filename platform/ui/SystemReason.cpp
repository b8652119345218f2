/*
 * Turns system error numbers into short Chinese reasons for messages, guesses why a write came up
 * short from the file-size limit and the disk's free space, and builds the message that settings
 * were not saved, with or without a reason.
 */
#include "ui/SystemReason.h"

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace ui {

QString SystemReason(int err, FileUse use) {
    // Only ENOENT, ENOTDIR, EACCES and EPERM are worded differently for a write, where a missing
    // path is taken to mean the folder.
    const bool writing = use == FileUse::Write;
    switch (err) {
        case ENOENT:
            return writing ? QStringLiteral("文件夹不存在") : QStringLiteral("文件或文件夹不存在");
        case ENOTDIR:
            return writing ? QStringLiteral("文件夹不存在") : QStringLiteral("路径中有一项不是文件夹");
        case EACCES:
        case EPERM:
            return writing ? QStringLiteral("没有写入权限") : QStringLiteral("没有访问权限");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("磁盘空间不足");
        case EFBIG:
            return QStringLiteral("文件超过了系统允许的大小");
        case EROFS:
            return QStringLiteral("磁盘是只读的");
        case EISDIR:
            return QStringLiteral("这是一个文件夹");
        case ENAMETOOLONG:
            return QStringLiteral("文件名太长");
        case EIO:
            return QStringLiteral("磁盘读写出错");
        default:
            // Any other number falls back to the C library's text, decoded in the local encoding.
            return QString::fromLocal8Bit(std::strerror(err));
    }
}

int ShortWriteReason(const QString& folder, quint64 size) {
    struct rlimit limit {};
    // A size at or above the soft file-size limit gives EFBIG, checked before free space; an
    // unlimited or unreadable limit skips this.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= limit.rlim_cur)
        return EFBIG;
    struct statvfs fs {};
    // Free space is the blocks left to ordinary users times the fragment size: 10 blocks of 4096
    // bytes against a size of 40960 gives ENOSPC.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
        quint64(fs.f_bavail) * fs.f_frsize <= size)
        return ENOSPC;
    // 0 when neither explains it, which SettingsNotSaved turns into the message without a reason.
    return 0;
}

QString SettingsNotSaved(int err, const QString& file) {
    // Every reason names the file: the settings file and the per-user store may lie on different disks.
    switch (err) {
        case 0:
            return QStringLiteral("设置文件%1无法写入，设置未保存。").arg(QDir::toNativeSeparators(file));
        default:
            return QStringLiteral("设置文件%1无法写入（%2），设置未保存。")
                .arg(QDir::toNativeSeparators(file), SystemReason(err, FileUse::Write));
    }
}

}  // namespace ui
