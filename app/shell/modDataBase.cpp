#include "shell/modDataBase.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Presence.h"
#include "records/clsRpt.h"
#include "shell/DbSwap.h"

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

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A name that does not exist yet: the same place when folder and name agree.
    const auto place = [](const QString& p) {
        const QFileInfo fi(p);
        const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
    };
    return place(a) == place(b);
}

DbJobResult BackupDatabase(const QString& dbPath, const QString& key, const QString& target) {
    DbJobResult r = Run([&] {
        if (IsSameFile(target, dbPath)) Fail(QStringLiteral("备份不能写在数据库文件本身上。"));
        if (QFileInfo(target).isDir()) Fail(QStringLiteral("%1是文件夹。").arg(target));
        ado::Connection live;
        OpenWithKey(live, dbPath, key);
        Lock(live, false);
        const bool fresh = !QFileInfo::exists(target);
        QSaveFile out(target);
        // Unbuffered: commit() does not see a buffered piece that failed to reach the disk, and would put
        // the cut copy in place of the last good backup.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            FailFile(QStringLiteral("无法建立"), target);
        // A new backup is readable by whom the database is; an existing one keeps its rights.
        if (fresh) out.setPermissions(QFile::permissions(dbPath));
        CopyOpenDatabase(live, out);
        if (!out.commit()) FailFile(QStringLiteral("无法写入"), target);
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
    const QStringList replaced = SweepReplacedNames(file);
    told.replacedDatabases = replaced;
    bool repairUnfinished = false;
    const bool scratch = RemoveStaleScratch(file, &repairUnfinished);
    const bool copies =
        !backupFolder.isEmpty() &&
        SweepRepairCopies(backupFolder, repairUnfinished, &told.unfinishedBackups);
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
