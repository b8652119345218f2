#include "ui/Leftover.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "ui/ScratchFile.h"

namespace ui {

namespace detail {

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

}  // namespace detail

namespace {

const QString kLockName = QStringLiteral("lock");
// The note a scratch file written outside the temporary folder leaves in it: where to look once its
// writer is gone.
const QString kWhere = QStringLiteral("where");
const QString kCompanions[] = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
const QString kJobCopies[] = {QStringLiteral("tmpResto.mdb"), QStringLiteral("tmpKAO.mdb"),
                              QStringLiteral("tmpKAOsrc.mdb")};
const QByteArray kRecordTag = "second name of the database\n";

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Whether the writer of the file `lock` stands for is gone: its lock is free. True leaves the lock held on
// *fd. Without locks on the file system nothing proves a writer gone, and the file stays. `create` makes a
// folder's lock file where its maker had not made it yet: whoever takes that lock first decides.
bool WriterGone(const QByteArray& lock, bool create, int* fd) {
    *fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (*fd < 0) return false;
    struct stat st {};
    const bool gone = ::fstat(*fd, &st) == 0 && S_ISREG(st.st_mode) && detail::TryLock(*fd) == 0 &&
                      detail::SameFile(*fd, lock);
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

// ".<kind>-<32 hex>.tmp" or ".parts", exactly as ScratchFile names them; captured(1) is the kind,
// captured(2) the ending.
QRegularExpressionMatch ScratchMatch(const QString& name, QStringList kinds) {
    if (kinds.isEmpty()) kinds = ExportScratchKinds();
    kinds << kWhere;
    QStringList escaped;
    for (const QString& k : kinds) escaped << QRegularExpression::escape(k);
    const QRegularExpression form(
        QStringLiteral("^\\.(%1)-[0-9a-f]{32}\\.(tmp|parts)$").arg(escaped.join(QLatin1Char('|'))));
    return form.match(name);
}

// Only export parts come as folders; notes only as files.
bool IsScratchName(const QString& name, const QStringList& kinds) {
    const QRegularExpressionMatch m = ScratchMatch(name, kinds);
    if (!m.hasMatch()) return false;
    return m.captured(2) == QLatin1String("tmp") || m.captured(1) == QLatin1String("xlsx");
}

// The name without a journal's ending; *companion tells whether it had one.
QString WithoutCompanion(const QString& name, bool* companion) {
    for (const QString& suffix : kCompanions)
        if (name.endsWith(suffix)) {
            *companion = true;
            return name.chopped(suffix.size());
        }
    *companion = false;
    return name;
}

// 1 for "<db>.old", n for "<db>.old-<n>" (2..999, no leading zero), else 0.
int SecondNumber(const QString& name, const QString& dbName) {
    const QString base = dbName + QStringLiteral(".old");
    if (name == base) return 1;
    static const QRegularExpression kNumber(QStringLiteral("^-([2-9]|[1-9][0-9]{1,2})$"));
    if (!name.startsWith(base)) return 0;
    const QRegularExpressionMatch m = kNumber.match(name.mid(base.size()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct Record {
    quint64 dev = 0, ino = 0;
    qint64 size = 0, sec = 0, nsec = 0;
};

bool ReadRecord(const QString& path, Record* r) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.read(4096);
    if (!data.startsWith(kRecordTag) || !data.endsWith('\n')) return false;
    const QList<QByteArray> fields = data.mid(kRecordTag.size()).trimmed().split(' ');
    if (fields.size() != 5) return false;
    bool ok[5] = {};
    r->dev = fields[0].toULongLong(&ok[0]);
    r->ino = fields[1].toULongLong(&ok[1]);
    r->size = fields[2].toLongLong(&ok[2]);
    r->sec = fields[3].toLongLong(&ok[3]);
    r->nsec = fields[4].toLongLong(&ok[4]);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

// The record describes the file: the same file, not written since (a copy made over it keeps the file
// but not its size and time).
bool Describes(const Record& r, const struct stat& st) {
    return S_ISREG(st.st_mode) && r.dev == static_cast<quint64>(st.st_dev) &&
           r.ino == static_cast<quint64>(st.st_ino) && r.size == st.st_size && r.sec == st.st_mtim.tv_sec &&
           r.nsec == st.st_mtim.tv_nsec;
}

bool SameInode(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::lstat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0 &&
           S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool InFolderOf(const QFileInfo& fi, const QString& database) {
    return !database.isEmpty() && fi.absolutePath() == QFileInfo(database).absolutePath();
}

// A note left in the temporary folder by a writer now gone: the folder it wrote in is swept too.
void SweepNoted(int fd) {
    QByteArray data(8192, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, data.data(), data.size(), 0);
    if (n <= 0) return;
    data.truncate(n);
    const int cut = data.indexOf('\n');
    if (cut <= 0) return;
    const QString kind = QString::fromUtf8(data.left(cut));
    const QString folder = QString::fromUtf8(data.mid(cut + 1));
    if (kind == kWhere || folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    RemoveDeadScratch(folder, {kind});
}

bool RemoveScratch(const QString& path, const Claim& claim,
                   const std::function<void(const QString&, const struct stat&)>& before) {
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch m = ScratchMatch(name, claim.kinds);
    const QByteArray native = Native(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return false;
    const bool isFolder = m.captured(2) == QLatin1String("parts");
    if (isFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
    int fd = -1;
    if (!isFolder) {
        if (!WriterGone(native, false, &fd)) return false;
        if (m.captured(1) == kWhere) SweepNoted(fd);
        if (before) before(path, st);
        // Removed while the lock is held: the writer it was left by cannot come back to it.
        const bool removed = ::unlink(native.constData()) == 0;
        ::close(fd);
        return removed;
    }
    // A folder is ours only while it holds nothing but its lock and the library's parts.
    if (!OnlyOursInside(path)) return false;
    if (!WriterGone(Native(QDir(path).filePath(kLockName)), true, &fd)) return false;
    const bool removed = OnlyOursInside(path) && QDir(path).removeRecursively();
    ::close(fd);
    return removed;
}

bool RemoveSecondName(const QString& path, const Claim& claim) {
    const QFileInfo fi(path);
    bool companion = false;
    const QString base = fi.absolutePath() + QLatin1Char('/') + WithoutCompanion(fi.fileName(), &companion);
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const struct stat* m = claim.moved;
    const bool movedHere = companion && m && m->st_dev == st.st_dev && m->st_ino == st.st_ino &&
                           m->st_size == st.st_size && m->st_mtim.tv_sec == st.st_mtim.tv_sec &&
                           m->st_mtim.tv_nsec == st.st_mtim.tv_nsec;
    const bool proven =
        movedHere || SameInode(base, claim.database) || (claim.ownSecondName && IsRecorded(base));
    if (!proven) return false;
    if (::unlink(Native(path).constData()) != 0) return false;
    if (!companion) RemoveLeftover(RecordOf(base), {Leftover::SecondNameRecord, {}, claim.database});
    return true;
}

bool RemoveRecord(const QString& path) {
    Record r;
    if (!ReadRecord(path, &r)) return false;
    const QFileInfo fi(path);
    const QString second = fi.absolutePath() + QLatin1Char('/') + fi.fileName().mid(1).chopped(3);
    struct stat st {};
    // Still describing its file: that file is a database a job kept, and the record tells it so.
    if (::lstat(Native(second).constData(), &st) == 0 && Describes(r, st)) return false;
    return ::unlink(Native(path).constData()) == 0;
}

}  // namespace

QStringList ExportScratchKinds() {
    return {QStringLiteral("xlsx"), QStringLiteral("printout")};
}

bool IsMadeName(const QString& name, const Claim& claim) {
    const QString dbName = QFileInfo(claim.database).fileName();
    bool companion = false;
    switch (claim.kind) {
        case Leftover::Scratch:
            return IsScratchName(name, claim.kinds);
        case Leftover::JobCopy: {
            const QString base = WithoutCompanion(name, &companion);
            return std::find(std::begin(kJobCopies), std::end(kJobCopies), base) != std::end(kJobCopies);
        }
        case Leftover::SecondName:
            return !dbName.isEmpty() && SecondNumber(WithoutCompanion(name, &companion), dbName) > 0;
        case Leftover::SecondNameRecord:
            return !dbName.isEmpty() && name.startsWith(QLatin1Char('.')) &&
                   name.endsWith(QLatin1String(".id")) && SecondNumber(name.mid(1).chopped(3), dbName) > 0;
    }
    return false;
}

bool RemoveLeftover(const QString& path, const Claim& claim) {
    const QFileInfo fi(path);
    if (!IsMadeName(fi.fileName(), claim)) return false;
    switch (claim.kind) {
        case Leftover::Scratch:
            return RemoveScratch(path, claim, {});
        case Leftover::JobCopy: {
            if (!claim.databaseHeld || !InFolderOf(fi, claim.database)) return false;
            struct stat st {};
            if (::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
            return ::unlink(Native(path).constData()) == 0;
        }
        case Leftover::SecondName:
            return InFolderOf(fi, claim.database) && RemoveSecondName(fi.absoluteFilePath(), claim);
        case Leftover::SecondNameRecord:
            return InFolderOf(fi, claim.database) && RemoveRecord(fi.absoluteFilePath());
    }
    return false;
}

QString SecondNameOf(const QString& database, int n) {
    return n <= 1 ? database + QStringLiteral(".old") : database + QStringLiteral(".old-%1").arg(n);
}

QString RecordOf(const QString& secondName) {
    const QFileInfo fi(secondName);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".id");
}

bool WriteRecord(const QString& secondName, const struct stat& st) {
    const QByteArray text = kRecordTag + QByteArray::number(static_cast<quint64>(st.st_dev)) + ' ' +
                            QByteArray::number(static_cast<quint64>(st.st_ino)) + ' ' +
                            QByteArray::number(static_cast<qint64>(st.st_size)) + ' ' +
                            QByteArray::number(static_cast<qint64>(st.st_mtim.tv_sec)) + ' ' +
                            QByteArray::number(static_cast<qint64>(st.st_mtim.tv_nsec)) + '\n';
    const QByteArray name = Native(RecordOf(secondName));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.constData(), text.size()) == text.size() && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(name.constData());
        errno = err;
    }
    return ok;
}

bool IsRecorded(const QString& secondName) {
    Record r;
    struct stat st {};
    return ReadRecord(RecordOf(secondName), &r) && ::lstat(Native(secondName).constData(), &st) == 0 &&
           Describes(r, st);
}

int RemoveDeadScratch(const QString& folder, const QStringList& kinds,
                      const std::function<void(const QString&, const struct stat&)>& before) {
    // No folder named is no folder to look in (an empty name would be the current one).
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    const Claim claim{Leftover::Scratch, kinds, {}, false, false};
    int removed = 0;
    const QStringList names =
        dir.entryList({QStringLiteral(".*-*.tmp"), QStringLiteral(".*-*.parts")},
                      QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (IsMadeName(name, claim) && RemoveScratch(dir.filePath(name), claim, before)) ++removed;
    return removed;
}

}  // namespace ui
