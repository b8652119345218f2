#include "shell/modRestore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "ado/Presence.h"
#include "mkdb/MakeDatabase.h"
#include "shell/DbSwap.h"
#include "shell/modDataBase.h"

using namespace dbjob;

namespace {

// A backup to restore must also be one of this system's own databases: every table and view as the program
// defines them, and nothing the program does not make (a trigger in a backup would run on the next change).
// An index the program has added since the backup was made is built in the copy.
void ValidateBackup(const QString& path, const QString& key, const CountTold& told) {
    ado::Connection conn;
    OpenWithKey(conn, path, key);
    CheckIntegrity(conn, told);
    const mkdb::SchemaCheck schema = mkdb::CheckSchema(conn);
    if (!schema.Ours()) {
        QStringList what;
        if (!schema.foreign.isEmpty())
            what << QStringLiteral("含有本系统没有或定义不同的对象：%1")
                        .arg(schema.foreign.join(QStringLiteral("、")));
        if (!schema.missing.isEmpty())
            what << QStringLiteral("缺少对象：%1").arg(schema.missing.join(QStringLiteral("、")));
        Fail(QStringLiteral("该文件不是本系统的数据库：%1。").arg(what.join(QStringLiteral("；"))));
    }
    if (schema.missingIndexes.isEmpty()) return;
    try {
        ado::Transaction tx(conn);
        for (const QString& index : schema.missingIndexes) conn.ExecuteNative(index);
        tx.Commit();
    } catch (const ado::Error& e) {
        Fail(QStringLiteral("该文件的数据不符合本系统的索引：%1").arg(e.Description));
    }
}

// The refusal of a file larger than the database it holds.
[[noreturn]] void FailPadded(qint64 fileBytes, qint64 databaseBytes) {
    Fail(QStringLiteral("该文件有%1字节，比其中的数据库（%2字节）大，不是本系统的备份文件。")
             .arg(fileBytes)
             .arg(databaseBytes));
}

// Opens a backup (or its copy) with the key; a failure is told in the program's words.
void OpenBackup(ado::Connection& conn, const QString& path, const QString& key) {
    try {
        conn.Open(path, key, ado::Connection::kDefaultBusyTimeoutMs, ado::Connection::Mark::None);
    } catch (const ado::Error& e) {
        if (e.Number == ado::hr::BadPassword)
            Fail(kNotOurs + QStringLiteral("它无法用本系统的数据库密钥打开。"));
        if (e.Description == ado::FileFailureText(SQLITE_CORRUPT, path, 0))
            Fail(QStringLiteral("该文件不是完整的数据库文件（已损坏或不完整）。"));
        Fail(QStringLiteral("该文件无法作为数据库打开：%1").arg(e.Description));
    }
}

// The bytes the database in an open file takes, from its own first page.
qint64 DatabaseBytes(ado::Connection& conn) {
    const qint64 pageSize = PragmaNumber(conn, "PRAGMA page_size");
    const qint64 pages = PragmaNumber(conn, "PRAGMA page_count");
    if (pageSize <= 0 || pages <= 0) Fail(kNotOurs);
    return pageSize * pages;
}

// The size of the database in the backup `source`, read from the file where it lies: opened read-only as
// an unchanging file, so nothing appears beside it. -1 when it cannot be read so; the copy is checked then.
qint64 ProbeBackup(const QString& source, const QString& key) {
    ado::Connection probe;
    try {
        probe.OpenImmutable(source, key);
    } catch (const ado::Error& e) {
        // A wrong key or no database at all is what the copy would show too: no need to copy it first.
        if (e.Number == ado::hr::BadPassword)
            Fail(kNotOurs + QStringLiteral("它无法用本系统的数据库密钥打开。"));
        return -1;
    }
    return DatabaseBytes(probe);
}

// Copies the backup `source` to the name scratchFor() gives (called once the copy is to be made) and checks
// that the file is no larger than the database it holds says (a file padded beyond its pages is refused).
// The page count lies in the encrypted first page: it is read from the source itself where that can be done
// without writing beside it, and then a file too large is refused before anything is made in the
// database's folder; otherwise from the copy. Runs of zero bytes are skipped rather than written, so a
// padded file takes no room on the way. Returns the copy's name.
QString CopyBackup(const QString& source, const QString& key, const QString& dbFile,
                   const std::function<QString()>& scratchFor, const Copied& told) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) FailFile(QStringLiteral("无法打开"), source);
    const qint64 size = in.size();
    const qint64 bound = ProbeBackup(source, key);
    if (bound >= 0 && size > bound) FailPadded(size, bound);
    const QString scratch = scratchFor();
    {
        CreateLike(scratch, dbFile);
        QFile out(scratch);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FailFile(QStringLiteral("无法建立"), scratch);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        const QByteArray zeros(buffer.size(), '\0');
        for (qint64 offset = 0;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0) FailFile(QStringLiteral("无法读取"), source);
            if (n == 0) break;
            // The file grew after it was measured: what was measured is not what would be copied.
            if (bound >= 0 && offset + n > bound) FailPadded(std::max(in.size(), offset + n), bound);
            if (std::memcmp(buffer.constData(), zeros.constData(), static_cast<size_t>(n)) == 0) {
                if (!out.seek(offset + n)) FailFile(QStringLiteral("无法写入"), scratch);
            } else {
                WriteAll(out, scratch, buffer.constData(), n);
            }
            offset += n;
            told(offset, size);
        }
        if (!out.resize(size) || !out.flush()) FailFile(QStringLiteral("无法写入"), scratch);
    }
    // The copy is what becomes the database: its own count is checked as well.
    ado::Connection copy;
    OpenBackup(copy, scratch, key);
    const qint64 databaseBytes = DatabaseBytes(copy);
    if (size > databaseBytes) FailPadded(size, databaseBytes);
    return scratch;
}

}  // namespace

DbJobResult RestoreDatabase(const QString& dbPath, const QString& key, const QString& source,
                            const JobStep& step) {
    const auto reached = [&](int n, const QString& what) {
        if (step) step(n, 4, what);
    };
    return Run([&] {
        const QFileInfo chosen(source);
        if (chosen.isDir()) Fail(QStringLiteral("%1是文件夹。").arg(QDir::toNativeSeparators(source)));
        if (!chosen.exists()) Fail(QStringLiteral("文件%1不存在。").arg(QDir::toNativeSeparators(source)));
        if (!chosen.isFile()) Fail(QStringLiteral("%1不是普通文件。").arg(QDir::toNativeSeparators(source)));
        const QString file = DatabaseFile(dbPath);
        if (ui::IsSameFile(source, file)) Fail(QStringLiteral("要恢复的备份就是数据库文件本身。"));
        // No other workstation may hold the database, not even idle: it would go on with the replaced file.
        reached(1, QStringLiteral("锁定数据库"));
        ado::PresenceLock mark;
        TakeMarkExclusively(mark, file);
        ado::Connection live;
        const Live state = LockForReplace(live, file, key);
        RemoveStaleScratch(file);
        reached(2, QStringLiteral("复制备份文件"));
        // The copy is made in a folder of the job's own: no file of the user's is ever taken for it.
        std::optional<JobFolder> job;
        const QString scratch = CopyBackup(
            source, key, file,
            [&] {
                job.emplace(file);
                return job->Path(kRestoreScratch);
            },
            [&](qint64 done, qint64 total) {
                reached(2, QStringLiteral("复制备份文件") + CopiedText(done, total));
            });
        reached(3, QStringLiteral("检查备份数据"));
        ValidateBackup(scratch, key, [&](qint64 reads) {
            reached(3, QStringLiteral("检查备份数据") + PageReadsText(reads));
        });
        reached(4, QStringLiteral("替换数据库"));
        SwapIn(file, key, scratch, live, state);
    });
}
