/*
 * Gives Jet SQL queries an in-memory snapshot. Open prepares the translated statement on the
 * Connection and steps it to the end, turning each column into a QVariant with ColumnValue. It
 * then hands the columns and rows to Assign, which places the cursor. After that, navigation and
 * Field only touch the vectors, keeping pos_, bof_ and eof_ in step: with no rows, pos_ is -1 and
 * both flags are true; past the last row, pos_ equals the row count. While Open steps, a
 * thread-local mark points at its statement and rows, so ReadingNow on the same thread can report
 * progress.
 */
#include "ado/Recordset.h"

#include <sqlite3.h>

#include <utility>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/JetSql.h"

namespace ado {

// An integer that fits 32 bits comes back as int, a larger one as qlonglong (3000000000 becomes
// qlonglong). Text is read by byte count, so embedded NULs stay. SQLITE_NULL falls to the default
// branch.
QVariant ColumnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
            if (v >= INT32_MIN && v <= INT32_MAX) return QVariant(static_cast<int>(v));
            return QVariant(static_cast<qlonglong>(v));
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, col));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                              sqlite3_column_bytes(stmt, col)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
                                       sqlite3_column_bytes(stmt, col)));
        default:
            return QVariant();
    }
}

namespace {

[[noreturn]] void ThrowClosed() {
    throw Error(hr::ObjectClosed, QStringLiteral("记录集已关闭，不能执行此操作。"));
}

}  // namespace

namespace {
// The statement and rows of the recordset being opened on this thread.
struct Reading {
    sqlite3_stmt* stmt = nullptr;
    const std::vector<std::vector<QVariant>>* rows = nullptr;
};
// Thread-local, so ReadingNow sees only an Open running on the calling thread.
thread_local Reading reading;

// Saves the mark it replaces and puts it back on scope exit, also when an exception leaves the
// step loop, so an outer Open on the same thread gets its own statement back.
class ReadingOpen {
public:
    ReadingOpen(sqlite3_stmt* stmt, const std::vector<std::vector<QVariant>>* rows) : outer_(reading) {
        reading = {stmt, rows};
    }
    ~ReadingOpen() { reading = outer_; }
    ReadingOpen(const ReadingOpen&) = delete;
    ReadingOpen& operator=(const ReadingOpen&) = delete;

private:
    Reading outer_;
};
}  // namespace

// scanned is the statement's full-scan step counter, read without resetting it; taken is the
// number of result rows collected so far.
ReadProgress ReadingNow() {
    if (!reading.stmt) return {};
    return {sqlite3_stmt_status(reading.stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0),
            static_cast<qint64>(reading.rows->size())};
}

// The cursor and lock type arguments are ignored: the result is always a static snapshot read in
// full. The file is checked only outside a transaction.
void Recordset::Open(const QString& sql, Connection& conn, int, int) {
    if (open_) throw Error(hr::Fail, QStringLiteral("记录集已打开，不能再次打开。"));
    if (!conn.IsOpen()) conn.Raise(Error(hr::NotOpen, ClosedConnectionText()));
    if (!conn.InTransaction()) conn.CheckFile();
    const LockWaitEnd waitOver(conn);
    conn.Observe(sql);
    const JetStatement statement = conn.Translate(sql);
    const QByteArray& text = statement.text;
    // again is false only on the first pass; every continue below prepares the statement afresh.
    for (bool again = false;; again = true) {
        // The connection may have been closed, or its file replaced, while the user was asked.
        if (again && !conn.IsOpen()) conn.Raise(Error(hr::NotOpen, ClosedConnectionText()));
        if (again && !conn.InTransaction()) conn.CheckFile();
        sqlite3* db = conn.Handle();
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        const char* end = text.constData() + text.size();
        int rc = sqlite3_prepare_v2(db, text.constData(), text.size(), &stmt, &next);
        // SQLITE_OK with no statement means the text held nothing to run, such as only whitespace
        // or comments.
        if (rc != SQLITE_OK || !stmt) {
            sqlite3_finalize(stmt);
            if (rc == SQLITE_OK) conn.Raise(Error(hr::SyntaxError, QStringLiteral("Invalid SQL statement.")));
            // The schema could not be read for another workstation's lock: nothing ran yet.
            if (conn.ReadAgainAfterLock(rc)) continue;
            conn.Throw(rc);
        }
        // Only whitespace and semicolons may follow the first statement: "SELECT 1; " passes,
        // while "SELECT 1; SELECT 2" is refused.
        while (next && next < end &&
               (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n' || *next == ';'))
            ++next;
        if (next && next < end) {
            sqlite3_finalize(stmt);
            conn.Raise(
                Error(hr::SyntaxError, QStringLiteral("Characters found after end of SQL statement.")));
        }
        conn.BindLiterals(stmt, statement);
        // A statement that writes gets a WriteWait on the connection; only read-only ones are
        // retried after a lock error below.
        const bool reading = sqlite3_stmt_readonly(stmt) != 0;
        const WriteWait writing(conn, !reading);
        QStringList columns;
        const int ncol = sqlite3_column_count(stmt);
        for (int i = 0; i < ncol; ++i) columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
        std::vector<std::vector<QVariant>> rows;
        {
            const ReadingOpen counted(stmt, &rows);
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                std::vector<QVariant> row;
                row.reserve(ncol);
                for (int i = 0; i < ncol; ++i) row.push_back(ColumnValue(stmt, i));
                rows.push_back(std::move(row));
            }
        }
        if (rc != SQLITE_DONE) {
            // The message and extended code are taken before sqlite3_finalize runs.
            const QString msg = conn.Describe(rc);
            const int code = sqlite3_extended_errcode(db);
            sqlite3_finalize(stmt);
            // Read again from the start: the rows read so far may have changed under the lock.
            if (reading && conn.ReadAgainAfterLock(code)) continue;
            conn.Raise(StatementError(code, msg));
        }
        sqlite3_finalize(stmt);
        // Assign throws if the recordset is already open, but the check at the top of Open ran
        // before anything was read.
        Assign(std::move(columns), std::move(rows));
        return;
    }
}

// With no rows, pos_ is -1 and BOF and EOF are both true; otherwise the cursor starts on row 0.
void Recordset::Assign(QStringList columns, std::vector<std::vector<QVariant>> rows) {
    if (open_) throw Error(hr::Fail, QStringLiteral("记录集已打开，不能再次打开。"));
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    open_ = true;
    if (rows_.empty()) {
        pos_ = -1;
        bof_ = eof_ = true;
    } else {
        pos_ = 0;
        bof_ = eof_ = false;
    }
}

// rs is taken by value, so a use count of 1 means this parameter is the only holder. The rows are
// moved out, and the emptied recordset is destroyed when rs goes out of scope.
std::vector<std::vector<QVariant>> TakeRowsIfLast(RecordsetPtr rs) {
    if (!rs || rs.use_count() != 1) return {};
    // The recordset goes with rs, its rows taken.
    return std::exchange(rs->rows_, {});
}

// Closing an already closed recordset throws.
void Recordset::Close() {
    if (!open_) ThrowClosed();
    open_ = false;
    rows_.clear();
    columns_.clear();
    pos_ = -1;
    bof_ = eof_ = true;
}

void Recordset::RequireOpen() const {
    if (!open_) ThrowClosed();
}

// Both flags and the index are checked, so pos_ equal to the row count (past the end) is refused.
void Recordset::RequireRow() const {
    RequireOpen();
    if (bof_ || eof_ || pos_ < 0 || pos_ >= static_cast<long>(rows_.size()))
        throw Error(hr::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                                   "operation requires a current record."));
}

long Recordset::RecordCount() const {
    RequireOpen();
    return static_cast<long>(rows_.size());
}

bool Recordset::Eof() const {
    RequireOpen();
    return eof_;
}

bool Recordset::Bof() const {
    RequireOpen();
    return bof_;
}

void Recordset::MoveFirst() {
    RequireOpen();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        pos_ = -1;
        return;
    }
    pos_ = 0;
    bof_ = eof_ = false;
}

void Recordset::MoveLast() {
    RequireOpen();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        pos_ = -1;
        return;
    }
    pos_ = static_cast<long>(rows_.size()) - 1;
    bof_ = eof_ = false;
}

// At the last of 3 rows (pos_ 2), pos_ becomes 3 and eof_ is set. From BOF (pos_ -1), it lands on
// row 0.
void Recordset::MoveNext() {
    RequireOpen();
    if (eof_) throw Error(hr::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    ++pos_;
    bof_ = false;
    if (pos_ >= static_cast<long>(rows_.size())) {
        pos_ = static_cast<long>(rows_.size());
        eof_ = true;
    }
}

// At EOF (pos_ equal to the row count), it steps back to the last row. From row 0, pos_ goes to -1
// and bof_ is set.
void Recordset::MovePrevious() {
    RequireOpen();
    if (bof_) throw Error(hr::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    --pos_;
    eof_ = false;
    if (pos_ < 0) {
        pos_ = -1;
        bof_ = true;
    }
}

int Recordset::FieldCount() const {
    RequireOpen();
    return columns_.size();
}

QString Recordset::FieldName(int index) const {
    RequireOpen();
    if (index < 0 || index >= columns_.size())
        throw Error(hr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return columns_[index];
}

// Does not require an open recordset: once closed, columns_ is empty and the result is -1. With
// duplicate names, the first match wins.
int Recordset::FieldIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The name is checked before the row, so an unknown field reports ItemNotFound even at EOF.
QVariant Recordset::Field(const QString& name) const {
    RequireOpen();
    const int i = FieldIndex(name);
    if (i < 0)
        throw Error(hr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    RequireRow();
    return rows_[pos_][i];
}

QVariant Recordset::Field(int index) const {
    RequireOpen();
    if (index < 0 || index >= columns_.size())
        throw Error(hr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    RequireRow();
    return rows_[pos_][index];
}

}  // namespace ado
