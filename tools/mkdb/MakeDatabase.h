#pragma once

#include <QString>

namespace mkdb {

struct Options {
    // Hash the administrator's empty password with few iterations (test fixtures only; the iteration
    // count is stored with each hash, so it still verifies).
    bool fastHash = false;
};

// The database definition: every table, index and view.
const char* SchemaSql();

// Creates a new keyed database at `path` holding the whole schema and the administrator "管理员".
// Never overwrites: throws std::runtime_error when the file exists; ado::Error on database failures.
void CreateDatabase(const QString& path, const QString& key, const Options& options = {});

// A new random 256-bit key as 64 hex digits.
QString NewRandomKey();

// Makes the database of a program folder: reads DATABASE/PASSWORD from iniPath, draws and writes a new
// key there when it is empty, then creates dbPath. Returns false (and a message) when dbPath exists.
bool MakeProgramDatabase(const QString& dbPath, const QString& iniPath, QString* message);

}  // namespace mkdb
