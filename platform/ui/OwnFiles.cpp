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

// The same folder on the disk, whichever mount or path shows it.
bool SameFolder(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

enum class Spelling { Other, Same, OtherCase };

// How a name leads to the file `own` as a file system may compare names: the same folder (by another path
// or mount of it, a bind mount included) holding the same name, in the same case or in another, or the
// folder above holding the same folder and file names in another case (a file system that ignores case
// may still give each spelling of a folder its own number). Other when it leads elsewhere.
Spelling SamePlaceAnyCase(const QString& chosen, const QString& own) {
    const QStringList a = Place(chosen).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList b = Place(own).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype below = 1; below <= 2 && below < a.size() && below < b.size(); ++below) {
        const QString nameA = a.mid(a.size() - below).join(QLatin1Char('/'));
        const QString nameB = b.mid(b.size() - below).join(QLatin1Char('/'));
        if (nameA.compare(nameB, Qt::CaseInsensitive) != 0) return Spelling::Other;
        if (SameFolder(QLatin1Char('/') + a.first(a.size() - below).join(QLatin1Char('/')),
                       QLatin1Char('/') + b.first(b.size() - below).join(QLatin1Char('/'))))
            return nameA == nameB ? Spelling::Same : Spelling::OtherCase;
    }
    return Spelling::Other;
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
        if (f.path.isEmpty()) continue;
        const Spelling spelling =
            IsSameFile(chosen, f.path) ? Spelling::Same : SamePlaceAnyCase(chosen, f.path);
        if (spelling == Spelling::Other) continue;
        if (cleaned == QDir::cleanPath(QFileInfo(f.path).absoluteFilePath()))
            return QStringLiteral("%1是%2，不能写入，请另选文件名。").arg(QDir::toNativeSeparators(chosen), f.what);
        if (spelling == Spelling::OtherCase)
            return QStringLiteral("%1与%2%3只是大小写不同，不能写入，请另选文件名。")
                .arg(QDir::toNativeSeparators(chosen), f.what, QDir::toNativeSeparators(f.path));
        return QStringLiteral("%1与%2%3是同一个文件，不能写入，请另选文件名。")
            .arg(QDir::toNativeSeparators(chosen), f.what, QDir::toNativeSeparators(f.path));
    }
    return QString();
}

}  // namespace ui
