#include "ui/OwnFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace ui {

namespace {

QMutex gMutex;
QList<OwnFile> gOwn;

// Where a name leads: every symbolic link on its way followed, also one that leads to no file yet, then
// its folder as the system names it.
QString Place(const QString& name) {
    QString path = QFileInfo(name).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        const QString target = QFileInfo(path).symLinkTarget();
        if (target.isEmpty()) break;
        path = target;
    }
    const QFileInfo fi(path);
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? QDir::cleanPath(fi.absolutePath()) : dir) + QLatin1Char('/') + fi.fileName();
}

}  // namespace

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Place(a) == Place(b);
}

void SetOwnFiles(const QList<OwnFile>& files) {
    const QMutexLocker lock(&gMutex);
    gOwn = files;
}

QString RefuseOwnFile(const QString& chosen, const QList<OwnFile>& also) {
    QList<OwnFile> own = also;
    {
        const QMutexLocker lock(&gMutex);
        own += gOwn;
    }
    const QString cleaned = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    for (const OwnFile& f : own) {
        if (f.path.isEmpty() || !IsSameFile(chosen, f.path)) continue;
        if (cleaned == QDir::cleanPath(QFileInfo(f.path).absoluteFilePath()))
            return QStringLiteral("%1是%2，不能写入，请另选文件名。").arg(QDir::toNativeSeparators(chosen), f.what);
        return QStringLiteral("%1与%2%3是同一个文件，不能写入，请另选文件名。")
            .arg(QDir::toNativeSeparators(chosen), f.what, QDir::toNativeSeparators(f.path));
    }
    return QString();
}

}  // namespace ui
