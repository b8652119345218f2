#pragma once

#include <QString>

// Marks an operation that works on the process connection and lets window events through while it does: a
// calculation run, a search, an export, a collection. While one runs nothing may close, replace or write
// through gConn: the run's transaction is open on it, and a second user of the connection would land in
// that transaction (or pull the connection away beneath it). Operations may nest.
class DbOperation {
public:
    DbOperation();
    ~DbOperation();
    DbOperation(const DbOperation&) = delete;
    DbOperation& operator=(const DbOperation&) = delete;

    static bool Running();
};

// For commands that would close, replace or otherwise take the database (backup, restore, repair,
// clearing, a new login): while an operation runs, says so in a message box under `title` and returns true.
bool RefuseWhileOperationRuns(const QString& title = QString());
