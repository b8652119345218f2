#include "shell/modDataBase.h"

#include <sys/stat.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Presence.h"
#include "records/clsRpt.h"
#include "shell/DbSwap.h"
#include "ui/OwnFiles.h"
#include "ui/ScratchFile.h"

using namespace dbjob;

QString BackupFileName(const QString& fileName) {
    if (fileName.right(4).toUpper() == QLatin1String(".BAK")) return fileName;
    return fileName + QStringLiteral(".BAK");
}

QString JoinBackupPath(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return fileName;
    if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QList<ui::OwnFile> ProgramOwnFiles(const QString& dbPath, const QString& iniPath, const QString& storePath) {
    QList<ui::OwnFile> own;
    if (!dbPath.isEmpty()) {
        // The name the program opens and the file a link of that name leads to, with the files SQLite and
        // the program keep beside either.
        QStringList names{dbPath};
        try {
            const QString file = DatabaseFile(dbPath);
            if (file != dbPath) names << file;
        } catch (const Failure&) {
            // A loop of links: the name itself is what there is.
        }
        for (const QString& db : names) {
            own << ui::OwnFile{db, QStringLiteral("本系统的数据库文件")};
            for (const QString& suffix : kCompanions)
                own << ui::OwnFile{db + suffix, QStringLiteral("本系统数据库的日志文件")};
        }
        own << ui::OwnFile{ado::PresenceFileFor(dbPath), QStringLiteral("本系统数据库的锁文件")};
    }
    if (!iniPath.isEmpty()) {
        for (const QString& ini : {iniPath, ui::FileBehind(iniPath)}) {
            own << ui::OwnFile{ini, QStringLiteral("本系统的设置文件")};
            own << ui::OwnFile{ini + QStringLiteral(".lock"), QStringLiteral("本系统设置文件的锁文件")};
        }
    }
    if (!storePath.isEmpty())
        for (const QString& store : {storePath, ui::FileBehind(storePath)})
            own << ui::OwnFile{store, QStringLiteral("本系统的用户设置文件")};
    return own;
}

DbJobResult BackupDatabase(const QString& dbPath, const QString& key, const QString& target) {
    DbJobResult r = Run([&] {
        const QString refused = ui::RefuseOwnFile(target, ProgramOwnFiles(dbPath));
        if (!refused.isEmpty()) Fail(refused);
        if (QFileInfo(target).isDir()) Fail(QStringLiteral("%1是文件夹。").arg(target));
        ado::Connection live;
        OpenWithKey(live, dbPath, key);
        Lock(live, false);
        // A chosen name that is a link keeps leading to the new backup.
        const QString destination = ui::FileBehind(target);
        const QString folder = QFileInfo(destination).absolutePath();
        // What a backup killed on its way left there (the start may never see that folder again, a disk
        // taken away meanwhile): only the program's, and only once their writer is gone. The database's
        // own folder is the start's to sweep, which tells of the backup a stopped repair made there.
        if (!ui::IsSameFile(folder, QFileInfo(DatabaseFile(dbPath)).absolutePath()))
            ui::RemoveDeadScratch(folder, {kBackupCopyKind});
        // A new backup is readable by whom the database is; an existing one keeps its rights.
        struct stat like {};
        const bool known = ::stat(Native(destination).constData(), &like) == 0 ||
                           ::stat(Native(dbPath).constData(), &like) == 0;
        // The copy is written under the program's scratch name beside the target and takes the target's
        // name once it is whole on the disk: a failed backup leaves an older backup of that name as it was,
        // and one killed on its way leaves only what the next start removes.
        ui::ScratchFile copy;
        if (!copy.MakeFile(folder, kBackupCopyKind, known ? &like : nullptr, true))
            FailFile(QStringLiteral("无法建立"), target);
        {
            // Unbuffered: every piece's write is checked, none waits in a buffer to fail unseen at close.
            QFile out;
            if (!out.open(copy.Fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
                FailFile(QStringLiteral("无法建立"), target);
            CopyOpenDatabase(live, out, target);
        }
        if (::fsync(copy.Fd()) != 0) FailFile(QStringLiteral("无法写入"), target);
        if (::rename(Native(copy.Path()).constData(), Native(destination).constData()) != 0)
            FailFile(QStringLiteral("无法写入"), target);
        copy.Release();
        SyncFolder(folder);
        Unlock(live);
    });
    // A backup only reads: the lock it met is another workstation's write, which ends soon. It never needs
    // the others to leave the program, as a restore or a repair does.
    if (r.inUse) r.description = ado::BusyText();
    return r;
}

bool RemoveScratchLeftovers(const QString& dbPath, const QString& backupFolder, ScratchLeftovers& told) {
    QString file;
    try {
        file = DatabaseFile(dbPath);
    } catch (const Failure&) {
        // A loop of links leads to no file: the opening that follows tells it.
        return false;
    }
    if (!QFileInfo(file).isFile()) return false;
    ado::PresenceLock mark;
    // Held: another workstation has the database open or a job runs; its files are not ours to judge.
    if (mark.TryExclusive(file) != ado::PresenceLock::Result::Locked) return false;
    const QStringList replaced = SweepReplacedNames(file, &told.stranded);
    told.replacedDatabases = replaced;
    bool repairUnfinished = false;
    const bool scratch = RemoveStaleScratch(file, &repairUnfinished, &told.stranded);
    const bool copies =
        !backupFolder.isEmpty() &&
        SweepRepairCopies(backupFolder, repairUnfinished, &told.unfinishedBackups, &told.stranded);
    return scratch || copies;
}

QString DefaultBackupFileName(const QDate& day) {
    return QString::number(day.year()) + QString::number(day.month()) + QString::number(day.day()) +
           QStringLiteral(".bak");
}

QString DbDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// One clearing in one transaction: committed when the deletion reports success, rolled back otherwise.
template <class Clear>
DbJobResult ClearInTransaction(ado::Connection& conn, const TablesCleared& told, Clear&& clear) {
    // The clearing class keeps its errors to itself; the connection still notes the one that stopped it. A
    // failure of the file (full, not writable, locked elsewhere) is told in the program's words; the
    // database's own English texts of a damaged schema are not for the user.
    const quint64 before = conn.ErrorCount();
    try {
        ado::Transaction trans(conn);
        clsRpt rpt;
        rpt.HConnect(&conn);
        rpt.OnTableCleared(told);
        if (!clear(rpt)) {
            const bool told = conn.ErrorCount() != before && conn.LastError().InOwnWords();
            const QString why = told ? conn.LastError().Description : QString();
            return DbJobResult{false, false, why, QString()};
        }
        trans.Commit();
        return DbJobResult{true, false, QString(), QString()};
    } catch (const ado::Error& e) {
        return DbJobResult{false, false, e.Description, QString()};
    }
}

}  // namespace

DbJobResult ClearPeriod(ado::Connection& conn, const QDate& start, const QDate& end,
                        const TablesCleared& told, ClearingLeft* left) {
    if (left) *left = ClearingLeft{};
    if (!start.isValid() || !end.isValid())
        return DbJobResult{false, false, QStringLiteral("清除的起止日期无效。"), QString()};
    const QString s = DbDateText(start), e = DbDateText(end);
    return ClearInTransaction(conn, told, [&](clsRpt& rpt) {
        const bool ok = rpt.ClearWorkData(s, e, QString());
        if (ok && left) *left = ClearingLeft{rpt.Unread(), rpt.Reversed()};
        return ok;
    });
}

DbJobResult ClearAll(ado::Connection& conn, const QString& adminUserId, const TablesCleared& told) {
    return ClearInTransaction(conn, told,
                              [&](clsRpt& rpt) { return rpt.ClearAllData(adminUserId, QString()); });
}
