#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "ado/Recordset.h"

struct sqlite3_stmt;

namespace ado {

class Connection;

// A statement prepared once and run many times with new parameter values ('?' placeholders, numbered
// from 1). For the hot paths (calculations, filing of collected swipes) where parsing the same text
// thousands of times would dominate. Values are bound, never pasted, so they need no quoting.
class Command {
public:
    Command(Connection& conn, const QString& jetSql);  // throws ado::Error
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    Command& Bind(int index, const QVariant& value);  // null QVariant binds NULL
    Command& Bind(int index, const QString& value);
    Command& Bind(int index, qlonglong value);
    Command& Bind(int index, int value) { return Bind(index, static_cast<qlonglong>(value)); }
    Command& Bind(int index, double value);

    // Runs a statement that returns no rows; returns the rows changed. Parameters stay bound.
    int Execute();
    // Runs a query into rs (closed first when open).
    void Open(Recordset& rs);
    // Runs a query and returns its rows as they are (the fast path).
    std::vector<std::vector<QVariant>> Rows();

private:
    Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace ado
