#include "ui/Leftover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "ui/ScratchFile.h"

namespace ui {

namespace {

const QString kLockName = QStringLiteral("lock");
// The note a scratch file written outside the temporary folder leaves in it: where to look once its
// writer is gone.
const QString kWhere = QStringLiteral("where");
const QString kCompanions[] = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
const QByteArray kRecordTag = "second name of the database\n";
const QByteArray kScratchTag = "scratch of the program\n";
// In place of the file's identity: the record made before its file, which is then still empty.
const QByteArray kPending = "pending";
const QByteArray kCopyOf = "of ";
const QByteArray kTold = "told";
// Before a file's birth time in a record (see FileIdentity); a record without it names the device and inode.
const QByteArray kBorn = "born";

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

bool FromStatx(const struct statx& sx, FileIdentity* id) {
    *id = FileIdentity{};
    id->born = (sx.stx_mask & STATX_BTIME) != 0;
    if (id->born) {
        id->bornSec = sx.stx_btime.tv_sec;
        id->bornNsec = sx.stx_btime.tv_nsec;
    }
    id->dev = static_cast<quint64>(::makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id->ino = sx.stx_ino;
    id->mode = sx.stx_mode;
    id->size = static_cast<qint64>(sx.stx_size);
    id->sec = sx.stx_mtime.tv_sec;
    id->nsec = sx.stx_mtime.tv_nsec;
    return true;
}

// How a record gives which file it names: its birth time, or its device and inode.
QByteArray WhichFileText(const FileIdentity& id) {
    if (id.born) return kBorn + ' ' + QByteArray::number(id.bornSec) + ' ' + QByteArray::number(id.bornNsec);
    return QByteArray::number(id.dev) + ' ' + QByteArray::number(id.ino);
}

// Reads the fields WhichFileText writes from the front of fields, taking them off.
bool ReadWhichFile(QList<QByteArray>* fields, FileIdentity* id) {
    bool ok[2] = {};
    if (!fields->isEmpty() && fields->first() == kBorn) {
        if (fields->size() < 3) return false;
        id->born = true;
        id->bornSec = fields->at(1).toLongLong(&ok[0]);
        id->bornNsec = fields->at(2).toLongLong(&ok[1]);
        fields->remove(0, 3);
    } else {
        if (fields->size() < 2) return false;
        id->dev = fields->at(0).toULongLong(&ok[0]);
        id->ino = fields->at(1).toULongLong(&ok[1]);
        fields->remove(0, 2);
    }
    return ok[0] && ok[1];
}

}  // namespace

bool IdentityOf(const QString& path, FileIdentity* id, bool follow) {
    struct statx sx {};
    if (::statx(AT_FDCWD, Native(path).constData(),
                (follow ? 0 : AT_SYMLINK_NOFOLLOW) | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                &sx) != 0)
        return false;
    return FromStatx(sx, id);
}

bool IdentityOf(int fd, FileIdentity* id) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    return FromStatx(sx, id);
}

bool IsSameFileAs(const FileIdentity& recorded, const FileIdentity& now) {
    if (recorded.born)
        return now.born && recorded.bornSec == now.bornSec && recorded.bornNsec == now.bornNsec;
    return recorded.dev == now.dev && recorded.ino == now.ino;
}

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

QString LockBeside(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".lock");
}

QString ScratchLockOf(const QString& path, bool folder) {
    return folder ? QDir(path).filePath(kLockName) : LockBeside(path);
}

bool WriteScratchRecord(int lockFd, const FileIdentity* made) {
    const QByteArray text = kScratchTag + (made ? WhichFileText(*made) : kPending) + '\n';
    // Written over the record before, then cut to its length: the file never stands empty between the two,
    // so a writer killed here leaves a record that still proves what it made, or none that passes for one.
    // What a short write left out is written again, so that a failure tells the system's own reason.
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n =
            ::pwrite(lockFd, text.constData() + done, static_cast<size_t>(text.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += n;
    }
    if (::ftruncate(lockFd, static_cast<off_t>(text.size())) != 0) return false;
    // The record of a file made is on the disk before the file is worked on: after a power cut it still
    // proves the file, which the next start then removes.
    return !made || ::fsync(lockFd) == 0;
}

bool RemoveFolderLockLast(const QString& path, int* lockFd) {
    const QDir dir(path);
    for (const QFileInfo& e :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (e.fileName() == kLockName) continue;
        const bool gone = e.isDir() && !e.isSymLink() ? QDir(e.filePath()).removeRecursively()
                                                      : ::unlink(Native(e.filePath()).constData()) == 0;
        if (!gone) return false;
    }
    // Let go before the lock file goes. Another sweep may take the free lock meanwhile and find the same
    // record of the same folder: whichever of the two comes second finds it gone.
    if (*lockFd >= 0) ::close(*lockFd);
    *lockFd = -1;
    if (::unlink(Native(dir.filePath(kLockName)).constData()) != 0 && errno != ENOENT) return false;
    // A file system in user space may still be letting go of the lock file it was told of at its close.
    for (int attempt = 0;; ++attempt) {
        if (::rmdir(Native(path).constData()) == 0 || errno == ENOENT) return true;
        if ((errno != ENOTEMPTY && errno != EEXIST && errno != EBUSY) || attempt == 200) return false;
        ::usleep(1000);
    }
}

}  // namespace detail

namespace {

// The program's record of a scratch file or folder, in its lock file: which file (or that its file was
// about to be made), and whether the user has been told of it.
struct ScratchRecord {
    bool pending = false;
    FileIdentity made;
    bool told = false;
};

bool ReadScratchRecord(int fd, ScratchRecord* r) {
    QByteArray data(4096, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, data.data(), static_cast<size_t>(data.size()), 0);
    if (n <= 0) return false;
    data.truncate(n);
    if (!data.startsWith(kScratchTag) || !data.endsWith('\n')) return false;
    QList<QByteArray> lines = data.mid(kScratchTag.size()).chopped(1).split('\n');
    const QByteArray identity = lines.takeFirst();
    r->pending = identity == kPending;
    if (!r->pending) {
        QList<QByteArray> fields = identity.split(' ');
        if (!ReadWhichFile(&fields, &r->made) || !fields.isEmpty()) return false;
    }
    if (!lines.isEmpty() && lines.first() == kTold) {
        lines.removeFirst();
        r->told = true;
    }
    return lines.isEmpty();
}

// What a scratch file or folder's lock file proves of it.
enum class Proof {
    Ours,      // its record describes it and its writer is gone: the lock is held on *fd
    Live,      // its writer still holds it
    Unproven,  // no lock file of the program's: the user's, whatever its name
    Stranded,  // the program's record of another file (a copy of the folder it was in): held on *fd
};

// Opens the lock file `lock` and takes its lock, reading the record in it. Never makes a lock file that is
// not there: a missing one proves nothing. Live, Unproven (no lock file, or none of the program's), or
// Ours with the lock held on *fd (the caller judges the record).
Proof TakeLock(const QByteArray& lock, int* fd, ScratchRecord* r) {
    *fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (*fd < 0) return Proof::Unproven;
    Proof proof = Proof::Unproven;
    struct stat ls {};
    if (::fstat(*fd, &ls) == 0 && S_ISREG(ls.st_mode)) {
        const int rc = detail::TryLock(*fd);
        if (rc == EAGAIN)
            proof = Proof::Live;
        else if (rc == 0 && detail::SameFile(*fd, lock) && ReadScratchRecord(*fd, r))
            proof = Proof::Ours;
    }
    if (proof != Proof::Ours) {
        ::close(*fd);
        *fd = -1;
    }
    return proof;
}

// Takes the lock file of the scratch file or folder at path (st: its status) and judges it by the record.
// A record made before its file proves only a file its writer never wrote into (empty).
Proof ProveScratch(const QString& path, bool folder, const struct stat& st, int* fd, ScratchRecord* r) {
    const Proof taken = TakeLock(Native(detail::ScratchLockOf(path, folder)), fd, r);
    if (taken != Proof::Ours) return taken;
    FileIdentity now;
    if (r->pending ? !folder && st.st_size == 0 : IdentityOf(path, &now) && IsSameFileAs(r->made, now))
        return Proof::Ours;
    if (!r->pending) return Proof::Stranded;
    ::close(*fd);
    *fd = -1;
    return Proof::Unproven;
}

// A stranded scratch is named once: marked told on its record, the first time it is found.
void TellStranded(const QString& path, int fd, const ScratchRecord& r, QStringList* stranded) {
    if (!stranded || r.told) return;
    struct stat ls {};
    const QByteArray line = kTold + '\n';
    if (::fstat(fd, &ls) == 0)
        (void)!::pwrite(fd, line.constData(), static_cast<size_t>(line.size()), ls.st_size);
    *stranded << path;
}

bool Exists(const QByteArray& name) {
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0;
}

// What a parts folder of that kind may hold besides its lock (see ScratchFolders).
bool PutThereBy(const QString& name, const QString& kind, ScratchFolders folders) {
    static const QRegularExpression kLibraryPart(QStringLiteral("^tmp\\.[0-9A-Za-z]{1,64}$"));
    static const QRegularExpression kJobCopy(
        QStringLiteral("^(tmpResto|tmpKAO|tmpKAOsrc)\\.mdb(-journal|-wal|-shm)?$"));
    static const QRegularExpression kBeside(QStringLiteral("^\\.(lock|[0-9A-Za-z]{6})$"));
    if (kind == QLatin1String("xlsx")) return kLibraryPart.match(name).hasMatch();
    switch (folders) {
        case ScratchFolders::None:
            return false;
        case ScratchFolders::DatabaseCopies:
            return kJobCopy.match(name).hasMatch();
        case ScratchFolders::SettingsCopy:
            return name == kind || name == QLatin1String("probe") ||
                   (name.startsWith(kind) && kBeside.match(name.mid(kind.size())).hasMatch());
    }
    return false;
}

bool OnlyOursInside(const QString& folder, const QString& kind, ScratchFolders folders) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(entries.begin(), entries.end(), [&](const QFileInfo& e) {
        return e.isFile() && !e.isSymLink() &&
               (e.fileName() == kLockName || PutThereBy(e.fileName(), kind, folders));
    });
}

// ".<kind>-<32 hex>.tmp", ".parts" or ".lock" (a file's lock), exactly as ScratchFile names them;
// captured(1) is the kind, captured(2) the ending.
QRegularExpressionMatch ScratchMatch(const QString& name, QStringList kinds) {
    if (kinds.isEmpty()) kinds = ExportScratchKinds();
    kinds << kWhere;
    QStringList escaped;
    for (const QString& k : kinds) escaped << QRegularExpression::escape(k);
    const QRegularExpression form(
        QStringLiteral("^\\.(%1)-[0-9a-f]{32}\\.(tmp|parts|lock)$").arg(escaped.join(QLatin1Char('|'))));
    return form.match(name);
}

// Folders come only of the export's kind and of the kinds claimed as making them; notes only as files.
bool IsScratchName(const QString& name, const Claim& claim) {
    const QRegularExpressionMatch m = ScratchMatch(name, claim.kinds);
    if (!m.hasMatch()) return false;
    if (m.captured(2) != QLatin1String("parts")) return true;
    return m.captured(1) == QLatin1String("xlsx") ||
           (m.captured(1) != kWhere && claim.folders != ScratchFolders::None);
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

// The record: the file given the second name; for a copy, the database file it was copied from; whether
// the user has been told of it.
struct Record {
    FileIdentity file;
    bool copy = false;
    FileIdentity copyOf;
    bool told = false;
};

// Which file (see WhichFileText), its size and the time it was last written.
QByteArray IdentityText(const FileIdentity& id) {
    return WhichFileText(id) + ' ' + QByteArray::number(id.size) + ' ' + QByteArray::number(id.sec) + ' ' +
           QByteArray::number(id.nsec);
}

bool ReadIdentity(const QByteArray& line, FileIdentity* id) {
    QList<QByteArray> fields = line.split(' ');
    if (!ReadWhichFile(&fields, id) || fields.size() != 3) return false;
    bool ok[3] = {};
    id->size = fields[0].toLongLong(&ok[0]);
    id->sec = fields[1].toLongLong(&ok[1]);
    id->nsec = fields[2].toLongLong(&ok[2]);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

// The tag, the file's line, then at most the copy's source and the mark that it was told, in that order.
bool ReadRecord(const QString& path, Record* r) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.read(4096);
    if (!data.startsWith(kRecordTag) || !data.endsWith('\n')) return false;
    QList<QByteArray> lines = data.mid(kRecordTag.size()).chopped(1).split('\n');
    if (lines.isEmpty() || !ReadIdentity(lines.takeFirst(), &r->file)) return false;
    if (!lines.isEmpty() && lines.first().startsWith(kCopyOf)) {
        if (!ReadIdentity(lines.takeFirst().mid(kCopyOf.size()), &r->copyOf)) return false;
        r->copy = true;
    }
    if (!lines.isEmpty() && lines.first() == kTold) {
        lines.removeFirst();
        r->told = true;
    }
    return lines.isEmpty();
}

// The same file.
bool Names(const FileIdentity& id, const FileIdentity& now) {
    return S_ISREG(now.mode) && IsSameFileAs(id, now);
}

// The same file, not written since (a copy made over it keeps the file but not its size and time).
bool Describes(const FileIdentity& id, const FileIdentity& now) {
    return Names(id, now) && id.size == now.size && id.sec == now.sec && id.nsec == now.nsec;
}

bool InFolderOf(const QFileInfo& fi, const QString& database) {
    return !database.isEmpty() && fi.absolutePath() == QFileInfo(database).absolutePath();
}

// A note left in the temporary folder by a writer now gone: the folder it wrote in is swept too. False
// while that folder is not there to be looked at (a disk taken away): the note stays for a later sweep.
bool SweepNoted(const QString& note, QStringList* stranded) {
    QFile f(note);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray data = f.read(8192);
    const int cut = data.indexOf('\n');
    if (cut <= 0) return true;
    const QString kind = QString::fromUtf8(data.left(cut));
    const QString folder = QString::fromUtf8(data.mid(cut + 1));
    if (kind == kWhere || folder.isEmpty()) return true;
    if (!QFileInfo(folder).isDir()) return false;
    RemoveDeadScratch(folder, {kind}, {}, ScratchFolders::None, stranded);
    return true;
}

// Removes the lock file beside a scratch file or folder (`lock`) when it is free and holds the program's
// record; with `onlyPending`, only a record made before its file or folder.
bool RemoveLockBeside(const QByteArray& lock, bool onlyPending) {
    int fd = -1;
    ScratchRecord r;
    if (TakeLock(lock, &fd, &r) != Proof::Ours) return false;
    const bool removed = (!onlyPending || r.pending) && ::unlink(lock.constData()) == 0;
    ::close(fd);
    return removed;
}

// A lock file beside no scratch file or folder (its writer was killed after the file took its final name,
// or before it made its file or folder): removed once it is free and holds the program's record.
bool RemoveLoneLock(const QString& lockPath) {
    const QString stem = lockPath.chopped(5);
    if (Exists(Native(stem + QStringLiteral(".tmp"))) || Exists(Native(stem + QStringLiteral(".parts"))))
        return false;
    return RemoveLockBeside(Native(lockPath), false);
}

// A folder whose maker was killed before its own lock held its record: the maker's record beside it, made
// before the folder, proves it while the folder holds nothing but perhaps that unfinished lock file.
bool RemoveUnfinishedFolder(const QString& path, const struct stat& st,
                            const std::function<void(const QString&, const struct stat&)>& before) {
    const QByteArray beside = Native(detail::LockBeside(path));
    int fd = -1;
    ScratchRecord r;
    if (TakeLock(beside, &fd, &r) != Proof::Ours) return false;
    const QDir dir(path);
    const QStringList inside =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QFileInfo lock(dir.filePath(kLockName));
    bool removed = false;
    if (r.pending && (inside.isEmpty() || (inside == QStringList{kLockName} && lock.isFile() &&
                                           !lock.isSymLink() && lock.size() == 0))) {
        if (before) before(path, st);
        removed = (inside.isEmpty() || ::unlink(Native(lock.filePath()).constData()) == 0) &&
                  ::rmdir(Native(path).constData()) == 0 && ::unlink(beside.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

bool RemoveScratch(const QString& path, const Claim& claim,
                   const std::function<void(const QString&, const struct stat&)>& before,
                   QStringList* stranded) {
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch m = ScratchMatch(name, claim.kinds);
    if (m.captured(2) == QLatin1String("lock")) return RemoveLoneLock(path);
    const QByteArray native = Native(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return false;
    const bool isFolder = m.captured(2) == QLatin1String("parts");
    if (isFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
    // A folder is ours only while it holds nothing but its lock and what its kind's writer puts there.
    const QString kind = m.captured(1);
    if (isFolder && !OnlyOursInside(path, kind, claim.folders)) return false;
    int fd = -1;
    ScratchRecord record;
    switch (ProveScratch(path, isFolder, st, &fd, &record)) {
        case Proof::Ours:
            break;
        case Proof::Stranded:
            TellStranded(path, fd, record, stranded);
            ::close(fd);
            return false;
        case Proof::Unproven:
            return isFolder && RemoveUnfinishedFolder(path, st, before);
        case Proof::Live:
            return false;
    }
    // Removed while the lock is held, the lock last: the writer it was left by cannot come back to it, and
    // a sweep stopped half way leaves the lock file that still proves what is left.
    bool removed = false;
    if (!isFolder) {
        if (kind != kWhere || SweepNoted(path, stranded)) {
            if (before) before(path, st);
            removed = ::unlink(native.constData()) == 0 &&
                      ::unlink(Native(detail::ScratchLockOf(path, false)).constData()) == 0;
        }
    } else if (OnlyOursInside(path, kind, claim.folders)) {
        if (before) before(path, st);
        removed = detail::RemoveFolderLockLast(path, &fd);
        // Its maker's record beside it, where the maker was killed before it let that go.
        if (removed) RemoveLockBeside(Native(detail::LockBeside(path)), true);
    }
    if (fd >= 0) ::close(fd);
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
    const SecondNameIs is = WhatIs(base, claim.database);
    const bool proven = movedHere || is == SecondNameIs::TheDatabase || is == SecondNameIs::AnUnswappedCopy ||
                        (claim.ownSecondName && IsRecorded(base));
    if (!proven) return false;
    if (::unlink(Native(path).constData()) != 0) return false;
    if (!companion) RemoveLeftover(RecordOf(base), {Leftover::SecondNameRecord, {}, claim.database});
    return true;
}

bool RemoveRecord(const QString& path, const QString& database) {
    Record r;
    if (!ReadRecord(path, &r)) return false;
    const QFileInfo fi(path);
    const QString second = fi.absolutePath() + QLatin1Char('/') + fi.fileName().mid(1).chopped(3);
    // Still the program's by what it describes (a database a job kept, a copy never swapped in, or the live
    // database file itself under its second name, which goes first and its record with it): the record
    // tells it so. A file no longer the one it describes keeps it until the user has been told of that
    // file. Dead once its file is gone.
    if (Exists(Native(second))) {
        if (WhatIs(second, database) != SecondNameIs::Stranded || !r.told) return false;
    }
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
            return IsScratchName(name, claim);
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
            return RemoveScratch(path, claim, {}, nullptr);
        case Leftover::SecondName:
            return InFolderOf(fi, claim.database) && RemoveSecondName(fi.absoluteFilePath(), claim);
        case Leftover::SecondNameRecord:
            return InFolderOf(fi, claim.database) && RemoveRecord(fi.absoluteFilePath(), claim.database);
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

bool WriteRecord(const QString& secondName, const FileIdentity& file, const FileIdentity* copyOf) {
    QByteArray text = kRecordTag + IdentityText(file) + '\n';
    if (copyOf) text += kCopyOf + IdentityText(*copyOf) + '\n';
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
    FileIdentity now;
    return ReadRecord(RecordOf(secondName), &r) && IdentityOf(secondName, &now) && Describes(r.file, now);
}

SecondNameIs WhatIs(const QString& secondName, const QString& database) {
    Record r;
    FileIdentity st, db;
    if (!ReadRecord(RecordOf(secondName), &r) || !IdentityOf(secondName, &st)) return SecondNameIs::NotOurs;
    const bool live = !database.isEmpty() && IdentityOf(database, &db, true);
    // The name the program gave the database file, and still the live one: whatever was written to the
    // file since, the name holds nothing the database does not.
    if (live && Names(r.file, st) && st.dev == db.dev && st.ino == db.ino) return SecondNameIs::TheDatabase;
    if (!Describes(r.file, st)) return SecondNameIs::Stranded;
    // A swap puts another file in the database's place: while the database is still the very file the copy
    // was made of, unchanged, no swap took place.
    if (live && r.copy && Describes(r.copyOf, db)) return SecondNameIs::AnUnswappedCopy;
    return SecondNameIs::AKeptDatabase;
}

bool WasTold(const QString& secondName) {
    Record r;
    return ReadRecord(RecordOf(secondName), &r) && r.told;
}

bool MarkTold(const QString& secondName) {
    Record r;
    if (!ReadRecord(RecordOf(secondName), &r)) return false;
    if (r.told) return true;
    const int fd =
        ::open(Native(RecordOf(secondName)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const QByteArray line = kTold + '\n';
    const bool ok = ::write(fd, line.constData(), line.size()) == line.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int RemoveDeadScratch(const QString& folder, const QStringList& kinds,
                      const std::function<void(const QString&, const struct stat&)>& before,
                      ScratchFolders folders, QStringList* stranded) {
    // No folder named is no folder to look in (an empty name would be the current one).
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    Claim claim{Leftover::Scratch, kinds, {}, false};
    claim.folders = folders;
    int removed = 0;
    const QStringList names = dir.entryList(
        {QStringLiteral(".*-*.tmp"), QStringLiteral(".*-*.parts"), QStringLiteral(".*-*.lock")},
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (IsMadeName(name, claim) && RemoveScratch(dir.filePath(name), claim, before, stranded)) ++removed;
    return removed;
}

}  // namespace ui
