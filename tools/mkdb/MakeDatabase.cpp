/*
 * Builds, creates and inspects the program's SQLite database from one schema text, kSchemaSql.
 * CreateDatabase runs that text into a keyed database made under a scratch name, seeds the
 * administrator inside one transaction, then hard-links the file into place. CheckSchema builds a
 * reference copy of the schema in memory and compares every sqlite_master entry of an open
 * database with it, using NormalisedSql so that blanks and comments do not count. It still accepts
 * the changes listed in LaterColumnList, LaterTableList and FormerIndexList. MakeProgramDatabase
 * prepares the data folder, reads or draws the key in the INI file, and sets file rights for group
 * sharing before calling CreateDatabase.
 */
#include "mkdb/MakeDatabase.h"

#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <stdexcept>
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/JetFunctions.h"
#include "ado/JetSql.h"
#include "ini/Ini.h"

#ifdef VORENTA_HAVE_HALVUNE
#include "utils/PasswordHash.h"
#include "utils/Rights.h"
#endif

namespace mkdb {

extern const char* const kSchemaSql;

const char* SchemaSql() {
    return kSchemaSql;
}

const std::vector<LaterColumns>& LaterColumnList() {
    // Order matters: SameTable tries each suffix of a list, so a T_Collect lacking only F_Station,
    // or lacking both columns, is still accepted. These columns must be the last ones of their
    // table in the schema.
    static const std::vector<LaterColumns> list = {
        {"T_Collect", {"F_Sent TEXT DEFAULT ''", "F_Station TEXT COLLATE JETTEXT DEFAULT ''"}},
        {"T_TransLost", {"F_Sent TEXT DEFAULT ''"}},
        {"T_Trans", {"F_Sent TEXT DEFAULT ''"}},
    };
    return list;
}

const std::vector<const char*>& LaterTableList() {
    static const std::vector<const char*> list = {"T_LastID"};
    return list;
}

const std::vector<FormerIndex>& FormerIndexList() {
    // Compared after NormalisedSql, so spacing may differ from what SQLite stored, but the words
    // and quoted texts must match.
    static const std::vector<FormerIndex> list = {
        {"IX_Trans_Odd",
         {"CREATE INDEX IX_Trans_Odd ON T_Trans(F_EmpID, F_Date, F_Time) WHERE NOT (typeof(F_Date)=typeof('') "
          "AND F_Date GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]' AND substr(F_Date,1,4)<>'0000' AND "
          "substr(F_Date,6,2) BETWEEN '01' AND '12' AND (substr(F_Date,9,2) BETWEEN '01' AND '28' OR "
          "substr(F_Date,9,2) IN ('29','30') AND substr(F_Date,6,2)<>'02' OR substr(F_Date,9,2)='31' AND "
          "substr(F_Date,6,2) IN ('01','03','05','07','08','10','12')) AND typeof(F_Time)=typeof('') AND "
          "F_Time GLOB '[0-2][0-9]:[0-5][0-9]' AND substr(F_Time,1,2)<'24')"}},
    };
    return list;
}

QString IndexStatement(const QString& name) {
    const QString schema = QString::fromUtf8(kSchemaSql);
    // Allows UNIQUE and IF NOT EXISTS and escapes the name. The trailing \s keeps "IX_A" from
    // matching "IX_AB".
    const QRegularExpression start(
        QStringLiteral("CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?%1\\s")
            .arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = start.match(schema);
    if (!m.hasMatch()) return QString();
    // No index condition of the schema holds a semicolon.
    const qsizetype end = schema.indexOf(QLatin1Char(';'), m.capturedStart());
    // With no semicolon after the match, end is -1 and a length of -1 takes the rest of the
    // schema.
    return schema.mid(m.capturedStart(), end < 0 ? -1 : end - m.capturedStart() + 1);
}

namespace {

// Inserts user 1, named 管理员, with the hash of an empty password and every right. This happens only
// in builds with VORENTA_HAVE_HALVUNE; other builds add no user. fastHash chooses 1000 iterations.
void SeedAdministrator(ado::Connection& conn, const Options& options) {
#ifdef VORENTA_HAVE_HALVUNE
    const QString hash =
        halvune::HashPassword(QString(), options.fastHash ? 1000 : halvune::kDefaultIterations);
    const QString rights = halvune::RightsText(halvune::kAllRights);
    conn.Execute(
        QStringLiteral("INSERT INTO T_User (F_ID,F_UserID,F_Name,F_Pwd,F_Right) VALUES (1,%1,%2,%3,%4)")
            .arg(ado::Quote(QStringLiteral("管理员")), ado::Quote(QStringLiteral("管理员")), ado::Quote(hash),
                 ado::Quote(rights)));
#else
    (void)conn;
    (void)options;
#endif
}

// One sqlite_master row: its type, name, tbl_name and sql columns.
struct SchemaObject {
    QString type, name, table, sql;
};

// A definition as SQLite stores it, reduced to what it means: comments go, runs of blanks become one blank,
// blanks beside brackets and commas go; quoted names and texts are kept as they are.
QString NormalisedSql(const QString& sql) {
    // A pending blank is written only before a character that is not "(", ")" or ",", and not
    // after "(" or ",". For example, "CREATE  TABLE t ( a INT , b )" becomes "CREATE TABLE t(a
    // INT,b)".
    QString out;
    bool pendingBlank = false;
    auto put = [&](QChar c) {
        const bool tight = c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',');
        if (pendingBlank && !out.isEmpty() && !tight && !out.endsWith(QLatin1Char('(')) &&
            !out.endsWith(QLatin1Char(',')))
            out += QLatin1Char(' ');
        pendingBlank = false;
        out += c;
    };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        // Skips to the newline. The newline itself is then read as a blank.
        if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            while (i < sql.size() && sql[i] != QLatin1Char('\n')) ++i;
            pendingBlank = true;
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment drops the rest of the text.
            i = end < 0 ? sql.size() : end + 2;
            pendingBlank = true;
        } else if (c.isSpace()) {
            pendingBlank = true;
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // An unclosed quote runs j to the end. The mid then copies the rest, and i passes the
            // size, which ends the loop.
            qsizetype j = i + 1;
            while (j < sql.size() && sql[j] != close) ++j;
            // put handles the opening mark like any other character, so a pending blank before it
            // is still written.
            put(c);
            out += sql.mid(i + 1, j - i);  // up to and with the closing mark
            i = j + 1;
        } else {
            put(c);
            ++i;
        }
    }
    return out;
}

// Keyed by lower-case name, so lookups ignore the case of object names. A NULL sql column becomes
// empty text.
QHash<QString, SchemaObject> SchemaObjects(sqlite3* db) {
    QHash<QString, SchemaObject> objects;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &stmt, nullptr) !=
        SQLITE_OK)
        throw ado::Error(ado::hr::Fail, QString::fromUtf8(sqlite3_errmsg(db)));
    auto text = [&](int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)));
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        SchemaObject o{text(0), text(1), text(2), text(3)};
        objects.insert(o.name.toLower(), o);
    }
    // Finalized before the error check, so the statement is released on both the success and the
    // failure path.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw ado::Error(ado::hr::Fail, QString::fromUtf8(sqlite3_errmsg(db)));
    return objects;
}

// The program's own definition, made afresh in memory from the schema the program builds with.
QHash<QString, SchemaObject> OwnSchema() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        // A failed open can still hand back a handle, which must be closed.
        sqlite3_close(db);
        throw ado::Error(ado::hr::Fail, QStringLiteral("out of memory"));
    }
    // Registered before the schema runs, so statements that use these functions or collations
    // compile.
    ado::RegisterJetFunctions(db);
    char* error = nullptr;
    if (sqlite3_exec(db, kSchemaSql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        sqlite3_close(db);
        throw ado::Error(ado::hr::Fail, message);
    }
    QHash<QString, SchemaObject> objects;
    // Closes the memory database on every exit, including when reading it throws.
    try {
        objects = SchemaObjects(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return objects;
}

// Whether the index's definition is one an earlier version made (FormerIndexList).
bool FormerIndexDefinition(const QString& name, const QString& sql) {
    const QString theirs = NormalisedSql(sql);
    for (const FormerIndex& former : FormerIndexList()) {
        if (name.compare(QLatin1String(former.name), Qt::CaseInsensitive) != 0) continue;
        for (const char* d : former.definitions)
            if (NormalisedSql(QString::fromUtf8(d)) == theirs) return true;
    }
    return false;
}

// The table's definition as the program makes it, or as an earlier version made it; lacking then holds the
// names of the later columns it lacks. An index likewise, as the program makes it or made it before.
bool SameTable(const SchemaObject& own, const QString& theirSql, QStringList& lacking) {
    // For T_Collect, from=0 builds ",F_Sent …,F_Station …)". If the database's table equals ours
    // with that tail replaced by ")", lacking receives F_Sent and F_Station; from=1 tests lacking
    // only F_Station. The first word of each definition is the column name.
    const QString ours = NormalisedSql(own.sql), theirs = NormalisedSql(theirSql);
    if (ours == theirs) return true;
    if (own.type == QLatin1String("index") && FormerIndexDefinition(own.name, theirSql)) return true;
    for (const LaterColumns& later : LaterColumnList()) {
        if (own.name.compare(QLatin1String(later.table), Qt::CaseInsensitive) != 0) continue;
        for (std::size_t from = 0; from < later.definitions.size(); ++from) {
            QString tail;
            for (std::size_t i = from; i < later.definitions.size(); ++i)
                tail += QLatin1Char(',') + QString::fromLatin1(later.definitions[i]);
            const QString cut = NormalisedSql(tail + QLatin1Char(')'));
            if (ours.endsWith(cut) && ours.chopped(cut.size()) + QLatin1Char(')') == theirs) {
                for (std::size_t i = from; i < later.definitions.size(); ++i)
                    lacking << QString::fromLatin1(later.definitions[i]).section(QLatin1Char(' '), 0, 0);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// The first pass marks database objects that are unknown by name, or that differ in kind, table or
// definition, as foreign. The second pass sorts each program object the database lacks: it is
// excused when it waits for a later column or is a later table, and is otherwise placed in
// missingIndexes or missing. Sorting gives a fixed order, since QHash iteration order is
// arbitrary.
SchemaCheck CheckSchema(ado::Connection& conn) {
    const QHash<QString, SchemaObject> own = OwnSchema();
    const QHash<QString, SchemaObject> theirs = SchemaObjects(conn.Handle());
    SchemaCheck check;
    QHash<QString, QStringList> lacking;  // table (lower case) -> later columns it lacks
    for (const SchemaObject& o : theirs) {
        const auto it = own.constFind(o.name.toLower());
        if (it == own.constEnd())
            check.foreign << o.type + QLatin1Char(' ') + o.name;
        else if (it->type != o.type || it->table.compare(o.table, Qt::CaseInsensitive) != 0 ||
                 !SameTable(*it, o.sql, lacking[o.name.toLower()]))
            check.foreign << o.type + QLatin1Char(' ') + o.name + QStringLiteral("（定义不同）");
    }
    for (const SchemaObject& o : own) {
        if (theirs.contains(o.name.toLower())) continue;
        // An index on a column the table does not have yet comes with that column.
        bool waits = false;
        // A plain substring test: an index whose statement mentions F_Sent waits while F_Sent is
        // lacking.
        for (const QString& column : lacking.value(o.table.toLower()))
            waits = waits || o.sql.contains(column, Qt::CaseInsensitive);
        if (waits) continue;
        bool later = false;
        for (const char* table : LaterTableList())
            later = later || (o.type == QLatin1String("table") &&
                              o.name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0);
        if (later) continue;
        // An index the program added later is made again; anything else missing means another definition.
        if (o.type == QLatin1String("index") && !o.sql.isEmpty())
            check.missingIndexes << o.sql;
        else
            check.missing << o.type + QLatin1Char(' ') + o.name;
    }
    check.foreign.sort();
    check.missing.sort();
    check.missingIndexes.sort();
    return check;
}

// Former is checked before Current. When the schema makes no index of that name, at is -1 and the
// result is Other.
IndexState IndexStateOf(ado::Connection& conn, const QString& name) {
    ado::Command read(conn, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"));
    read.Bind(1, name);
    const auto rows = read.Rows();
    if (rows.empty()) return IndexState::Missing;
    const QString sql = rows.front()[0].toString();
    if (FormerIndexDefinition(name, sql)) return IndexState::Former;
    // As SQLite keeps a statement: from the name on, after "CREATE INDEX".
    const QString own = IndexStatement(name);
    const qsizetype at = own.indexOf(name, 0, Qt::CaseInsensitive);
    QString kept = QStringLiteral("CREATE INDEX ") + own.mid(at);
    if (kept.endsWith(QLatin1Char(';'))) kept.chop(1);
    return at >= 0 && NormalisedSql(kept) == NormalisedSql(sql) ? IndexState::Current : IndexState::Other;
}

// mkpath makes any missing parent folders. The scratch loop tries ".new-pid", then ".new-pid-2",
// ".new-pid-3"… skipping names that exist or are symbolic links, including dangling ones.
void CreateDatabase(const QString& path, const QString& key, const Options& options) {
    if (QFileInfo::exists(path))
        throw std::runtime_error("the database file already exists: " + path.toStdString());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Built under a scratch name and linked into place, so a half-made file never appears under the real
    // name and an existing file is never replaced.
    // A file already under a scratch name is not this run's: another name is taken, and it stays.
    QString scratch = path + QStringLiteral(".new-") + QString::number(getpid());
    for (int n = 2; QFileInfo::exists(scratch) || QFileInfo(scratch).isSymLink(); ++n)
        scratch = path + QStringLiteral(".new-%1-%2").arg(getpid()).arg(n);
    {
        // The scope closes the connection before the file's rights are set and it is linked.
        ado::Connection conn;
        conn.Create(scratch, key);
        try {
            ado::Transaction tx(conn);
            conn.ExecuteNative(QString::fromUtf8(kSchemaSql));
            SeedAdministrator(conn, options);
            tx.Commit();
        } catch (...) {
            conn.Close();
            QFile::remove(scratch);
            throw;
        }
    }
    // Made for the owner (or the sharing group) before it appears under its name.
    ::chmod(QFile::encodeName(scratch).constData(), static_cast<mode_t>(options.fileMode));
    // link fails when path already exists, so even a file made meanwhile is never replaced. The
    // scratch name is removed either way; on success the data stays under path.
    const int rc = ::link(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData());
    QFile::remove(scratch);
    if (rc != 0) throw std::runtime_error("cannot create the database file: " + path.toStdString());
}

QString NewRandomKey() {
    unsigned char buf[32];
    if (RAND_bytes(buf, sizeof buf) != 1) throw std::runtime_error("no random source for a database key");
    // 32 random bytes give 64 lower-case hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf).toHex());
}

bool IsGroupShared(const QString& folder) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return false;
    // Either bit alone is enough to count the folder as shared.
    return (st.st_mode & (S_ISGID | S_IWGRP)) != 0;
}

int SecretFileMode(bool groupShared) {
    return groupShared ? 0660 : 0600;
}

int DataFolderMode(bool groupShared) {
    return groupShared ? 02770 : 0700;
}

// Sharing is judged on the program folder, the parent of the data folder, before the data folder
// is made. The key is written before the database is created, so if writing fails no database
// exists. An existing key is reused and its file's rights are left unchanged.
bool MakeProgramDatabase(const QString& dbPath, const QString& iniPath, QString* message) {
    if (QFileInfo::exists(dbPath)) {
        if (message)
            *message = QStringLiteral("The database %1 exists already; it was left as it is.").arg(dbPath);
        return false;
    }
    const QString dataFolder = QFileInfo(dbPath).absolutePath();
    const bool shared = IsGroupShared(QFileInfo(dataFolder).absolutePath());
    if (!QFileInfo::exists(dataFolder)) {
        if (!QDir().mkpath(dataFolder)) {
            if (message) *message = QStringLiteral("Cannot make the folder %1.").arg(dataFolder);
            return false;
        }
        ::chmod(QFile::encodeName(dataFolder).constData(), static_cast<mode_t>(DataFolderMode(shared)));
    }
    QString key = ini::ReadString(iniPath, QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"));
    if (key.isEmpty()) {
        key = NewRandomKey();
        if (!ini::WriteString(iniPath, QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), key)) {
            if (message)
                *message = QStringLiteral("Cannot write the database key to %1: %2").arg(iniPath, ini::LastError());
            return false;
        }
        // The file holds the key from now on, whatever it was readable by before.
        ::chmod(QFile::encodeName(iniPath).constData(), static_cast<mode_t>(SecretFileMode(shared)));
        // Settings are saved by replacing the file, which needs a folder the whole group may write in.
        if (shared) {
            const QByteArray settingsFolder = QFile::encodeName(QFileInfo(iniPath).absolutePath());
            struct stat st {};
            if (::stat(settingsFolder.constData(), &st) == 0)
                ::chmod(settingsFolder.constData(), (st.st_mode & 07777) | S_IRWXG | S_ISGID);
        }
    }
    // Errors from CreateDatabase are not caught here and reach the caller as exceptions.
    CreateDatabase(dbPath, key, Options{.fastHash = false, .fileMode = SecretFileMode(shared)});
    if (message) *message = QStringLiteral("Created %1.").arg(dbPath);
    return true;
}

}  // namespace mkdb
