/*
 * Prepares one statement of the program's SQL on a Connection and runs it as often as needed. The
 * constructor refuses a closed connection and, outside a transaction, a replaced file; it then
 * translates the text, prepares exactly one statement and binds the statement's own literals after
 * the caller's parameter numbers. Execute and Rows step the statement to its end and reset it,
 * keeping the caller's bindings for the next run; Open wraps Rows into a Recordset.
 */
#include "ado/Command.h"

#include <sqlite3.h>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/JetSql.h"

namespace ado {

Command::Command(Connection& conn, const QString& jetSql) : conn_(conn) {
    if (!conn.IsOpen()) conn.Raise(Error(hr::NotOpen, ClosedConnectionText()));
    // Inside a transaction the file check is skipped; outside one, a file replaced by another
    // workstation raises before anything is prepared.
    if (!conn.InTransaction()) conn.CheckFile();
    conn.Observe(jetSql);
    const JetStatement statement = conn.Translate(jetSql);
    const QByteArray& text = statement.text;
    const char* next = nullptr;
    const char* end = text.constData() + text.size();
    // Loops only when preparing met a lock and ReadAgainAfterLock agreed to try again; every other
    // outcome breaks out or raises.
    for (;;) {
        if (!conn.IsOpen()) conn.Raise(Error(hr::NotOpen, ClosedConnectionText()));
        const int rc = sqlite3_prepare_v2(conn.Handle(), text.constData(), text.size(), &stmt_, &next);
        // SQLITE_OK with no statement means the text held none, for example only spaces or a
        // comment; that case raises SyntaxError below.
        if (rc == SQLITE_OK && stmt_) break;
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        if (rc == SQLITE_OK) conn.Raise(Error(hr::SyntaxError, QStringLiteral("Invalid SQL statement.")));
        // The schema could not be read for another workstation's lock.
        if (conn.ReadAgainAfterLock(rc)) continue;
        conn.Throw(rc);
    }
    while (next && next < end && (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n' || *next == ';')) ++next;
    if (next && next < end) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        conn.Raise(Error(hr::SyntaxError, QStringLiteral("Characters found after end of SQL statement.")));
    }
    // The statement's own values; the caller's parameters come before them and keep their numbers.
    conn.BindLiterals(stmt_, statement);
}

Command::~Command() { sqlite3_finalize(stmt_); }

Command& Command::Bind(int index, const QString& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since u is freed when Bind returns.
    const QByteArray u = value.toUtf8();
    conn_.Check(sqlite3_bind_text(stmt_, index, u.constData(), u.size(), SQLITE_TRANSIENT));
    return *this;
}

Command& Command::Bind(int index, qlonglong value) {
    conn_.Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Command& Command::Bind(int index, double value) {
    conn_.Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Command& Command::Bind(int index, const QVariant& value) {
    // Null or invalid binds NULL; integral types bind as int64, a bool as -1 for true and 0 for
    // false, floats as double, and any other type as its toString text.
    if (value.isNull() || !value.isValid()) {
        conn_.Check(sqlite3_bind_null(stmt_, index));
        return *this;
    }
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::UChar:
        case QMetaType::Char:
            return Bind(index, value.toLongLong());
        case QMetaType::Bool:
            return Bind(index, value.toBool() ? qlonglong(-1) : qlonglong(0));
        case QMetaType::Double:
        case QMetaType::Float:
            return Bind(index, value.toDouble());
        default:
            return Bind(index, value.toString());
    }
}

int Command::Execute() {
    if (!conn_.InTransaction()) conn_.CheckFile();
    const LockWaitEnd waitOver(conn_);
    // Counted as a write only when the statement is not read-only; any rows the statement returns
    // are stepped past and dropped.
    const WriteWait writing(conn_, sqlite3_stmt_readonly(stmt_) == 0);
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Message and extended code are taken before the reset so that they describe the failed
        // step.
        const QString msg = conn_.Describe(rc);
        const int code = sqlite3_extended_errcode(conn_.Handle());
        sqlite3_reset(stmt_);
        conn_.Raise(StatementError(code, msg));
    }
    sqlite3_reset(stmt_);
    // The reset leaves the bindings in place; sqlite3_changes counts the rows of the last insert,
    // update or delete on the handle.
    return sqlite3_changes(conn_.Handle());
}

std::vector<std::vector<QVariant>> Command::Rows() {
    if (!conn_.InTransaction()) conn_.CheckFile();
    const LockWaitEnd waitOver(conn_);
    const bool reading = sqlite3_stmt_readonly(stmt_) != 0;
    const WriteWait writing(conn_, !reading);
    std::vector<std::vector<QVariant>> rows;
    const int ncol = sqlite3_column_count(stmt_);
    // Only a read-only statement is run again after a lock, from its first row; rows already
    // gathered are dropped first so that none is returned twice.
    for (;;) {
        int rc;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(ncol);
            for (int i = 0; i < ncol; ++i) row.push_back(ColumnValue(stmt_, i));
            rows.push_back(std::move(row));
        }
        if (rc == SQLITE_DONE) break;
        const QString msg = conn_.Describe(rc);
        const int code = sqlite3_extended_errcode(conn_.Handle());
        sqlite3_reset(stmt_);
        // Read again from the start, the bound values kept.
        if (reading && conn_.ReadAgainAfterLock(code)) {
            rows.clear();
            if (!conn_.IsOpen()) conn_.Raise(Error(hr::NotOpen, ClosedConnectionText()));
            if (!conn_.InTransaction()) conn_.CheckFile();
            continue;
        }
        conn_.Raise(StatementError(code, msg));
    }
    sqlite3_reset(stmt_);
    return rows;
}

void Command::Open(Recordset& rs) {
    QStringList columns;
    const int ncol = sqlite3_column_count(stmt_);
    for (int i = 0; i < ncol; ++i) columns << QString::fromUtf8(sqlite3_column_name(stmt_, i));
    // Column names come from the prepared statement before it runs; rs is closed only after Rows
    // succeeds, so a failed query leaves rs as it was.
    auto rows = Rows();
    if (rs.State() != adStateClosed) rs.Close();
    rs.Assign(std::move(columns), std::move(rows));
}

}  // namespace ado
