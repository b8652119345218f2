#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace ado {

class Connection;

enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };

// A static snapshot of a query's rows. Values are QVariant; a null QVariant is a database NULL.
// Dates and times come back as their stored text.
class Recordset {
public:
    Recordset() = default;

    // Opens on a Jet SQL statement; the rows are read at once. Throws ado::Error.
    void Open(const QString& sql, Connection& conn, int cursorType = adOpenStatic, int lockType = adLockReadOnly);
    void Close();
    int State() const { return open_ ? adStateOpen : adStateClosed; }

    long RecordCount() const;  // throws when closed
    bool Eof() const;          // throws when closed
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();      // throws at EOF
    void MovePrevious();  // throws at BOF
    long AbsolutePosition() const { return pos_; }  // 0-based row index; -1 before the first row

    int FieldCount() const;
    QString FieldName(int index) const;
    int FieldIndex(const QString& name) const;  // -1 when there is none; case is ignored
    // The current row's value; throws when there is no current row or no such field.
    QVariant Field(const QString& name) const;
    QVariant Field(int index) const;
    QVariant operator[](const QString& name) const { return Field(name); }

    // Whole-result access for the fast paths (grids, calculations).
    const QStringList& Columns() const { return columns_; }
    const std::vector<std::vector<QVariant>>& Rows() const { return rows_; }

    // Opens on rows read elsewhere (a prepared command).
    void Assign(QStringList columns, std::vector<std::vector<QVariant>> rows);

private:
    friend std::vector<std::vector<QVariant>> TakeRowsIfLast(std::shared_ptr<Recordset> rs);

    void RequireOpen() const;
    void RequireRow() const;
    bool open_ = false;
    QStringList columns_;
    std::vector<std::vector<QVariant>> rows_;
    long pos_ = -1;
    bool bof_ = true;
    bool eof_ = true;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

// Lets go of rs. When it was the recordset's only holder, its rows come back, for the caller to free where it
// likes (a large snapshot takes a while to free); otherwise they stay whole for the holders left, the last of
// whom frees them, and nothing comes back. The holders are counted, so no one may make a new holder out of
// a weak reference meanwhile.
std::vector<std::vector<QVariant>> TakeRowsIfLast(RecordsetPtr rs);

// How far the recordset being opened on this thread has come (all 0 when none is): the rows its statement
// has read from its tables so far, and the rows of the result it has taken, for a wait window's count.
struct ReadProgress {
    qint64 scanned = 0;
    qint64 taken = 0;
};
ReadProgress ReadingNow();

// The value of column col of a statement's current row (a null QVariant for NULL).
QVariant ColumnValue(sqlite3_stmt* stmt, int col);

}  // namespace ado
