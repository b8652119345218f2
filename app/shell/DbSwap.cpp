#include "shell/DbSwap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>

#include "mkdb/MakeDatabase.h"
#include "ui/Leftover.h"
#include "ui/ScratchFile.h"

namespace dbjob {

const QString kRestoreScratch = QStringLiteral("tmpResto.mdb");
const QString kRepairScratch = QStringLiteral("tmpKAO.mdb");
const QString kRepairSource = QStringLiteral("tmpKAOsrc.mdb");

namespace {

ui::Claim RecordClaim(const QString& file) {
    return {ui::Leftover::SecondNameRecord, {}, file, false};
}

// The first of the database's second names that is free: nothing under it, its record or its journals'
// names. A name the program did not give stays the user's, whatever it holds.
QString FreeSecondName(const QString& dbPath) {
    for (int n = 1; n < 1000; ++n) {
        const QString name = ui::SecondNameOf(dbPath, n);
        bool journals = false;
        for (const QString& suffix : kCompanions) journals = journals || Exists(name + suffix);
        // A name the program gave the live database file, or a copy of it never swapped in (a job stopped
        // before its swap), is free once it goes; with journals of the database under it, the start brings
        // them back first.
        if (!journals) ui::RemoveLeftover(name, {ui::Leftover::SecondName, {}, dbPath, false});
        // A record whose file has gone, or is no longer that file, no longer holds its name.
        ui::RemoveLeftover(ui::RecordOf(name), RecordClaim(dbPath));
        const bool taken = journals || Exists(name) || Exists(ui::RecordOf(name));
        if (!taken) return name;
    }
    Fail(QStringLiteral("数据库文件%1旁边找不到可用的备用名（%2）。")
             .arg(QDir::toNativeSeparators(dbPath), QFileInfo(ui::SecondNameOf(dbPath, 1)).fileName()));
}

// The record this job has just written of `old` (made anew, so its own), where the name did not come about.
void DropOwnRecord(const QString& old) {
    ::unlink(Native(ui::RecordOf(old)).constData());
}

// Gives the database file its second name `old`, recorded beside it so that the program can tell it later
// from a file of the user's: a second link to the file, or where the file system has none, a copy written
// under a scratch name and given the second name once it is whole and recorded.
void KeepSecondName(const QString& dbPath, const QString& old, ado::Connection& live, Live state) {
    ui::FileIdentity st;
    if (!ui::IdentityOf(dbPath, &st, true)) FailFile(QStringLiteral("无法读取"), dbPath);
    if (!ui::WriteRecord(old, st)) FailFile(QStringLiteral("无法建立"), ui::RecordOf(old));
    if (::link(Native(dbPath).constData(), Native(old).constData()) == 0) return;
    DropOwnRecord(old);
    const QString folder = QFileInfo(dbPath).absolutePath();
    ui::ScratchFile copy;
    struct stat like {};
    if (::stat(Native(dbPath).constData(), &like) != 0) FailFile(QStringLiteral("无法读取"), dbPath);
    if (!copy.MakeFile(folder, QFileInfo(dbPath).fileName(), &like))
        FailFile(QStringLiteral("无法建立"), folder);
    {
        // Unbuffered: every piece's write is checked, none waits in a buffer to fail unseen at close.
        QFile out;
        if (!out.open(copy.Fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            FailFile(QStringLiteral("无法建立"), copy.Path());
        // Named in a failure as the second name it is to become.
        if (state == Live::Opened)
            CopyOpenDatabase(live, out, old);
        else
            CopyPlainFile(dbPath, out, old);
    }
    ui::FileIdentity made;
    if (::fsync(copy.Fd()) != 0 || !ui::IdentityOf(copy.Fd(), &made))
        FailFile(QStringLiteral("无法写入"), old);
    // The record names the database it is a copy of: while the database is still that very file, no swap
    // took place, and the copy is no database the program kept.
    if (!ui::WriteRecord(old, made, &st)) FailFile(QStringLiteral("无法建立"), ui::RecordOf(old));
    // Never over a file that has appeared under that name meanwhile.
    if (!ui::RenameNoReplace(copy.Path(), old)) {
        const int err = errno;
        DropOwnRecord(old);
        errno = err;
        FailFile(QStringLiteral("无法建立"), old);
    }
    copy.Release();
}

}  // namespace

Live LockForReplace(ado::Connection& conn, const QString& dbPath, const QString& key) {
    if (!QFileInfo(dbPath).isFile()) return Live::Missing;
    try {
        OpenWaiting(conn, dbPath, key);
    } catch (const ado::Error& e) {
        if (e.Number == ado::hr::BadPassword) return Live::Unreadable;
        if (IsLockedError(e)) Fail(kInUse, true);
        Fail(e.Description);
    }
    Lock(conn, true);
    return Live::Opened;
}

void SwapIn(const QString& dbPath, const QString& key, const QString& newFile, ado::Connection& live,
            Live state) {
    const QString old = FreeSecondName(dbPath);
    // This job's own second name: the live file itself, or the file its record describes.
    const ui::Claim own{ui::Leftover::SecondName, {}, dbPath, true};
    if (state != Live::Missing) {
        // Other workstations may share the file under other accounts: the new file gets the old one's rights
        // and, where this account may give it, its group.
        QFile::setPermissions(newFile, QFile::permissions(dbPath));
        struct stat st {};
        if (::stat(Native(dbPath).constData(), &st) == 0 &&
            ::chown(Native(newFile).constData(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Not a member of that group: the file stays in this account's group.
        }
        KeepSecondName(dbPath, old, live, state);
    } else {
        // A database made anew is its owner's only, or its folder's group's too, as a new program folder's.
        const bool shared = mkdb::IsGroupShared(QFileInfo(dbPath).absolutePath());
        ::chmod(Native(newFile).constData(), static_cast<mode_t>(mkdb::SecretFileMode(shared)));
    }
    // The companions go back with the old file when it stays or comes back.
    const auto putBack = [&] {
        for (const QString& suffix : kCompanions)
            if (QFileInfo::exists(old + suffix)) QFile::rename(old + suffix, dbPath + suffix);
    };
    // A journal or write-ahead log left beside the old file belongs to it: the next opener would replay it
    // onto the new file. Under the second name it still pairs with the old database. The presence mark
    // keeps every other workstation out meanwhile, so none of them is in use.
    struct stat moved[std::size(kCompanions)] = {};
    bool wasMoved[std::size(kCompanions)] = {};
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
        const QString& suffix = kCompanions[i];
        const QString companion = dbPath + suffix;
        wasMoved[i] = ::lstat(Native(companion).constData(), &moved[i]) == 0 && S_ISREG(moved[i].st_mode);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, old + suffix)) {
            putBack();
            ui::RemoveLeftover(old, own);
            Fail(QStringLiteral("数据库的日志文件%1无法移开。").arg(QDir::toNativeSeparators(companion)));
        }
    }
    SyncFile(newFile);
    try {
        RenameOver(newFile, dbPath);
    } catch (const Failure&) {
        putBack();
        ui::RemoveLeftover(old, own);
        throw;
    }
    SyncFolder(QFileInfo(dbPath).absolutePath());
    Unlock(live);
    live.Close();
    try {
        ado::Connection check;
        OpenWithKey(check, dbPath, key);
    } catch (const Failure& f) {
        if (state != Live::Missing) {
            RenameOver(old, dbPath);
            putBack();
            ui::RemoveLeftover(ui::RecordOf(old), RecordClaim(dbPath));
        }
        SyncFolder(QFileInfo(dbPath).absolutePath());
        Fail(f.description);
    }
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
        ui::Claim journal = own;
        if (wasMoved[i]) journal.moved = &moved[i];
        ui::RemoveLeftover(old + kCompanions[i], journal);
    }
    ui::RemoveLeftover(old, own);
}

bool RemoveStaleScratch(const QString& file, bool* repairUnfinished, QStringList* stranded) {
    const QDir folder = QFileInfo(file).dir();
    bool unfinished = false;
    // A repair makes its compacted copy in its folder before its backup and renames the copy onto the
    // database at the end: the copy still there means the repair stopped before it replaced the database.
    const auto look = [&](const QString& path, const struct stat& st) {
        if (S_ISDIR(st.st_mode) && QFileInfo(QDir(path).filePath(kRepairScratch)).isFile()) unfinished = true;
    };
    bool removed = ui::RemoveDeadScratch(folder.path(), {QFileInfo(file).fileName()}, look,
                                         ui::ScratchFolders::DatabaseCopies, stranded) > 0;
    for (const QString& name :
         folder.entryList({QLatin1Char('.') + QFileInfo(file).fileName() + QStringLiteral(".old*.id")},
                          QDir::Files | QDir::Hidden | QDir::System))
        removed = ui::RemoveLeftover(folder.filePath(name), RecordClaim(file)) || removed;
    if (repairUnfinished) *repairUnfinished = unfinished;
    return removed;
}

QStringList SweepReplacedNames(const QString& file, QStringList* stranded) {
    const QDir folder = QFileInfo(file).dir();
    const ui::Claim second{ui::Leftover::SecondName, {}, file, false};
    QStringList kept;
    for (const QString& name : folder.entryList({QFileInfo(file).fileName() + QStringLiteral(".old*")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        const QString old = folder.filePath(name);
        bool companion = false;
        for (const QString& suffix : kCompanions) companion = companion || name.endsWith(suffix);
        if (companion || !ui::IsMadeName(name, second)) continue;
        switch (ui::WhatIs(old, file)) {
            case ui::SecondNameIs::TheDatabase:
            case ui::SecondNameIs::AnUnswappedCopy:
                for (const QString& suffix : kCompanions)
                    if (QFileInfo::exists(old + suffix) && !QFileInfo::exists(file + suffix))
                        QFile::rename(old + suffix, file + suffix);
                ui::RemoveLeftover(old, second);
                break;
            case ui::SecondNameIs::AKeptDatabase:
                if (!ui::WasTold(old)) {
                    kept << old;
                    ui::MarkTold(old);
                }
                break;
            case ui::SecondNameIs::Stranded:
                if (stranded && !ui::WasTold(old)) {
                    *stranded << old;
                    ui::MarkTold(old);
                }
                break;
            case ui::SecondNameIs::NotOurs:
                break;
        }
    }
    return kept;
}

}  // namespace dbjob
