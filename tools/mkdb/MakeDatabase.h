#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ado {
class Connection;
}

namespace mkdb {

struct Options {
    // Hash the administrator's empty password with few iterations (test fixtures only; the iteration
    // count is stored with each hash, so it still verifies).
    bool fastHash = false;
    // Access rights of the new file: the owner's only, unless the folder is shared with a group.
    int fileMode = 0600;
};

// A program folder is shared with its group when it is group-writable or passes its group on (set-group-ID):
// the key and the data are then made for the group too, never for others.
bool IsGroupShared(const QString& folder);
// The access rights of a file holding the key or the data in such a folder (0660 shared, else 0600), and of
// the data folder (set-group-ID 2770 shared, else 0700).
int SecretFileMode(bool groupShared);
int DataFolderMode(bool groupShared);

// The database definition: every table, index and view.
const char* SchemaSql();

// Columns added to tables after databases were made without them, in the order they were added, each
// defined as in SchemaSql(): a table that lacks the last of them is still the program's own, and the program
// adds them (with these very definitions) when it first needs them.
struct LaterColumns {
    const char* table;
    std::vector<const char*> definitions;
};
const std::vector<LaterColumns>& LaterColumnList();
// Tables added after databases were made without them: a database that lacks one is still the program's
// own, and the program makes it when it first needs it.
const std::vector<const char*>& LaterTableList();

// Indexes the program has since defined otherwise, each with its earlier definitions as SQLite keeps them
// ("CREATE INDEX name ON …"): a database holding one of those is still the program's own, and the program
// makes the index anew, as SchemaSql() now defines it, when it first needs it.
struct FormerIndex {
    const char* name;
    std::vector<const char*> definitions;
};
const std::vector<FormerIndex>& FormerIndexList();
// The statement of SchemaSql() that makes the named index; empty when it makes none.
QString IndexStatement(const QString& name);
// How the database's index of that name stands against SchemaSql(): missing, as now defined, as an
// earlier version defined it, or defined otherwise (not the program's). Throws ado::Error.
enum class IndexState { Missing, Current, Former, Other };
IndexState IndexStateOf(ado::Connection& conn, const QString& name);

// Creates a new keyed database at `path` holding the whole schema and the administrator "管理员".
// Never overwrites: throws std::runtime_error when the file exists; ado::Error on database failures.
void CreateDatabase(const QString& path, const QString& key, const Options& options = {});

// A new random 256-bit key as 64 hex digits.
QString NewRandomKey();

// Makes the database of a program folder: reads DATABASE/PASSWORD from iniPath, draws and writes a new
// key there when it is empty, then creates dbPath. Returns false (and a message) when dbPath exists.
// The data folder it makes, the INI file that receives a new key and the database get the access rights
// above (the program folder is the one holding the data folder); a file it does not create or key keeps
// its rights.
bool MakeProgramDatabase(const QString& dbPath, const QString& iniPath, QString* message);

// How the definition of an open database stands against the program's own (SchemaSql()).
struct SchemaCheck {
    // Objects the program does not make, or makes with another definition: "trigger T_x", "table T_Emp"...
    QStringList foreign;
    // Tables and views of the program that the database lacks.
    QStringList missing;
    // The statements of the program's indexes that the database lacks (an index added since it was made).
    QStringList missingIndexes;
    // The database is one the program made: every table and view as defined, nothing else.
    bool Ours() const { return foreign.isEmpty() && missing.isEmpty(); }
};
// Compares every table, index, view and trigger by name, kind, table and definition (blanks and comments
// do not count).
SchemaCheck CheckSchema(ado::Connection& conn);

}  // namespace mkdb
