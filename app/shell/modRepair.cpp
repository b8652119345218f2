#include "shell/modRepair.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "ado/Presence.h"
#include "shell/DbSwap.h"
#include "shell/modDataBase.h"
#include "ui/Leftover.h"
#include "ui/ScratchFile.h"

using namespace dbjob;

namespace {

// How many more pages written before the system is asked again to write out what is new.
constexpr qint64 kPagesPerWriteback = 4096;

// Has the system write a file out while it grows, so that the sync at its end waits for the last pages
// only, not for all of them at once. Through a read handle of its own, closed only after the file's
// database connection: closing any handle on a file drops every lock this process holds on it. Where the
// file system cannot do it, the sync at the end does it all.
class Writeback {
public:
    explicit Writeback(const QString& path) : fd_(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~Writeback() {
        if (fd_ >= 0) ::close(fd_);
    }
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;
    void Start() {
        if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

private:
    int fd_;
};

// Writes the database in the file `from` (a copy of the database file `database`) anew into the empty file
// `into`, table by table and index by index, reading only `from`: the compacted database, under the same key
// and cipher settings (an attached database takes those of the connection's own), with every table, index,
// view, trigger and sequence, and the header's numbers. The pages go straight into `into` as they are made,
// so the count of pages keeps growing to the end; a VACUUM would build the database in a temporary file and
// copy it back over the file in one call that tells nothing for as long as that copy takes.
void CompactInto(const QString& from, const QString& into, const QString& database, const QString& key,
                 const CountTold& told) {
    Writeback writeback(into);
    ado::Connection conn;
    OpenWithKey(conn, from, key);
    // A failure told in the program's words, naming the file it lies in: a damaged page lies in the
    // database (`from` is its copy byte for byte), a full disk or a failed write in the new file.
    // sqlcipher_export passes on only the text of the failure that stopped it: its code is the one whose
    // text that is.
    const auto fail = [&](int rc) {
        int code = rc & 0xFF;
        const char* text = sqlite3_errmsg(conn.Handle());
        for (const int known :
             {SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_FULL, SQLITE_IOERR, SQLITE_READONLY, SQLITE_CANTOPEN})
            if (code == SQLITE_ERROR && std::strcmp(text, sqlite3_errstr(known)) == 0) code = known;
        if (code == SQLITE_NOTADB) code = SQLITE_CORRUPT;
        const QString own = ado::FileFailureText(code, code == SQLITE_CORRUPT ? database : into,
                                                 sqlite3_system_errno(conn.Handle()));
        Fail(own.isEmpty() ? conn.Describe(rc) : own);
    };
    const auto run = [&](const QByteArray& sql) {
        const int rc = sqlite3_exec(conn.Handle(), sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    };
    sqlite3_stmt* attach = nullptr;
    int rc = sqlite3_prepare_v2(conn.Handle(), "ATTACH DATABASE ?1 AS compacted", -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = into.toUtf8();
        sqlite3_bind_text(attach, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK) fail(rc);
    // A scratch file: one that a failure leaves half written is discarded whole, so it needs no journal.
    run("PRAGMA compacted.journal_mode=OFF");
    // One transaction: the new file is synced once, at its end.
    run("BEGIN");
    // The numbers the file's header holds beside the schema stay as they were (auto_vacuum takes only
    // before the first table). Written from the numbers read.
    for (const char* pragma : {"auto_vacuum", "user_version", "application_id"}) {
        bool read = false;
        const qint64 n = PragmaNumber(conn, QByteArray("PRAGMA main.").append(pragma).constData(), &read);
        if (!read) fail(sqlite3_errcode(conn.Handle()));
        run(QByteArray("PRAGMA compacted.").append(pragma).append('=').append(QByteArray::number(n)));
    }
    {
        // The compacted file has the pages of the database's size: its count is the pages written so far.
        bool read = false;
        const qint64 pageSize = PragmaNumber(conn, "PRAGMA main.page_size", &read);
        if (!read) fail(sqlite3_errcode(conn.Handle()));
        qint64 writtenAt = 0;
        const WorkCounter counter(conn, FilePages(into, pageSize), [&](qint64 pages) {
            if (pages >= writtenAt + kPagesPerWriteback) {
                writtenAt = pages;
                writeback.Start();
            }
            if (told) told(pages);
        });
        run("SELECT sqlcipher_export('compacted')");
    }
    run("COMMIT");
    run("DETACH DATABASE compacted");
}

// Where the file system makes no second name of a file, the repair's backup takes its name itself, and a
// scratch file of the same kind, beginning with this line, names it for as long as the repair runs.
const QByteArray kNoteTag = "backup of a repair\n";

}  // namespace

namespace dbjob {

bool SweepRepairCopies(const QString& folder, bool repairUnfinished, QStringList* kept, QStringList* stranded) {
    const QDir dir(folder);
    const auto tell = [&](const QString& path, const struct stat& st) {
        if (!repairUnfinished || !kept) return;
        if (st.st_nlink >= 2) {
            for (const QString& backup :
                 dir.entryList({QStringLiteral("*.bak")}, QDir::Files | QDir::Hidden | QDir::System)) {
                struct stat b {};
                if (::lstat(Native(dir.filePath(backup)).constData(), &b) == 0 && b.st_dev == st.st_dev &&
                    b.st_ino == st.st_ino)
                    *kept << dir.filePath(backup);
            }
            return;
        }
        if (st.st_size > 4096) return;
        QFile note(path);
        if (!note.open(QIODevice::ReadOnly)) return;
        const QByteArray text = note.read(4096);
        if (!text.startsWith(kNoteTag) || !text.endsWith('\n')) return;
        const QString name = QString::fromUtf8(text.mid(kNoteTag.size()).chopped(1));
        const QFileInfo backup(dir.filePath(name));
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && backup.isFile() && !backup.isSymLink())
            *kept << backup.filePath();
    };
    return ui::RemoveDeadScratch(folder, {kBackupCopyKind}, tell, ui::ScratchFolders::None, stranded) > 0;
}

}  // namespace dbjob

namespace {

// Copies the locked database to a new backup file in folder, named as the backup dialog names today's
// backup; a name already taken gets a number ("2024512-2.bak"), so no earlier backup is replaced. The copy
// is complete and on the disk before it appears under its name. It keeps its first name, the scratch file
// *part, beside that one until the repair has ended; where the file system has no second names, the copy
// takes the backup's name itself and the scratch file *note names it meanwhile.
QString KeepBackupCopy(ado::Connection& live, const QString& dbFile, const QString& folder,
                       ui::ScratchFile* part, ui::ScratchFile* note, const Copied& told) {
    const QString base = DefaultBackupFileName(QDate::currentDate());
    // What a repair stopped half way left; the database lock keeps every other repair out meanwhile. (Its
    // backup, if it got one, stays; the next start of the program names it.)
    SweepRepairCopies(folder, false, nullptr);
    struct stat st {};
    if (::stat(Native(dbFile).constData(), &st) != 0) FailFile(QStringLiteral("无法读取"), dbFile);
    // A copy of the database may be read by whom the database may be read, no more.
    // Named in a failure as the backup it is to become.
    const QString named = QDir(folder).filePath(base);
    if (!part->MakeFile(folder, kBackupCopyKind, &st)) FailFile(QStringLiteral("无法建立"), named);
    {
        QFile out;
        if (!out.open(part->Fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            FailFile(QStringLiteral("无法建立"), named);
        CopyOpenDatabase(live, out, named, told);
        if (!out.flush()) FailFile(QStringLiteral("无法写入"), named);
    }
    if (::fsync(part->Fd()) != 0) FailFile(QStringLiteral("无法写入"), named);
    bool linking = true;
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : base.chopped(4) + QStringLiteral("-%1.bak").arg(n);
        const QString target = QDir(folder).filePath(name);
        if (linking) {
            // link(2) never replaces an existing file.
            if (::link(Native(part->Path()).constData(), Native(target).constData()) == 0) {
                SyncFolder(folder);
                return target;
            }
            if (errno == EEXIST) continue;
            // The copy has just been made in this very folder: a second name refused here is refused by the
            // file system, however it words it (a share of a disk without hard links says "permission
            // denied"), as the database's second name is. The copy takes the name itself; where that fails
            // too, its own reason is told.
            linking = false;
        }
        if (part->MoveTo(target)) {
            SyncFolder(folder);
            // Only for the start after a repair killed on its way: a note that cannot be written costs
            // nothing but that notice.
            if (note->MakeFile(folder, kBackupCopyKind)) {
                const QByteArray text = kNoteTag + name.toUtf8() + '\n';
                if (::write(note->Fd(), text.constData(), static_cast<size_t>(text.size())) != text.size() ||
                    ::fsync(note->Fd()) != 0)
                    note->Remove();
            }
            return target;
        }
        if (errno != EEXIST) FailFile(QStringLiteral("无法建立"), target);
    }
    Fail(QStringLiteral("在%1中找不到可用的备份文件名。").arg(folder));
}

}  // namespace

DbJobResult CompactDatabase(const QString& dbPath, const QString& key, const QString& backupFolder,
                            const JobStep& step) {
    const auto reached = [&](int n, const QString& what) {
        if (step) step(n, 6, what);
    };
    QString kept;
    ui::ScratchFile keptPart, keptNote;
    DbJobResult result = Run([&] {
        const QString file = DatabaseFile(dbPath);
        reached(1, QStringLiteral("锁定数据库"));
        ado::PresenceLock mark;
        TakeMarkExclusively(mark, file);
        ado::Connection live;
        OpenWithKey(live, file, key);
        // Exclusive from the copy to the rename: a change committed in between would be lost.
        Lock(live, true);
        RemoveStaleScratch(file);
        // The copies are made in a folder of the job's own: no file of the user's is ever taken for one.
        const JobFolder job(file);
        const QString scratch = job.Path(kRepairScratch);
        // Made before the backup: while it is there, a repair stopped on its way has not replaced the
        // database (the next start tells its backup only then).
        CreateLike(scratch, file);
        reached(2, QStringLiteral("备份修复前的数据"));
        kept = KeepBackupCopy(live, file, backupFolder, &keptPart, &keptNote, [&](qint64 done, qint64 total) {
            reached(2, QStringLiteral("备份修复前的数据") + CopiedText(done, total));
        });
        {
            // The compaction reads a copy, as it was under the lock, never the database itself.
            reached(3, QStringLiteral("复制数据库"));
            const QString source = job.Path(kRepairSource);
            CreateLike(source, file);
            {
                QFile out(source);
                if (!out.open(QIODevice::WriteOnly)) FailFile(QStringLiteral("无法建立"), source);
                CopyOpenDatabase(live, out, source, [&](qint64 done, qint64 total) {
                    reached(3, QStringLiteral("复制数据库") + CopiedText(done, total));
                });
                if (!out.flush()) FailFile(QStringLiteral("无法写入"), source);
            }
            // The two longest steps: each one statement, counted in pages as it goes.
            reached(4, QStringLiteral("修复和压缩"));
            CompactInto(source, scratch, file, key, [&](qint64 pages) {
                reached(4, QStringLiteral("修复和压缩") + PagesWrittenText(pages));
            });
            // Its room is given back before the check; this job made it and holds its folder.
            QFile::remove(source);
        }
        reached(5, QStringLiteral("检查修复结果"));
        Validate(scratch, key,
                 [&](qint64 reads) { reached(5, QStringLiteral("检查修复结果") + PageReadsText(reads)); });
        reached(6, QStringLiteral("替换数据库"));
        SwapIn(file, key, scratch, live, Live::Opened);
    });
    // The copy is kept only as the backup of a repair that went through; a failed one left the database as
    // it was. Only while it still is the copy this repair holds.
    if (!result.ok && !kept.isEmpty()) keptPart.RemoveLink(kept);
    // The repair has ended: its backup no longer needs the name that marks it as a repair's.
    keptPart.Remove();
    keptNote.Remove();
    if (result.ok) result.backupPath = kept;
    return result;
}
