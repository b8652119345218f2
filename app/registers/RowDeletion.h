#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/mdlConst.h"
#include "records/IdBatch.h"

namespace ado {
class Connection;
class Transaction;
}  // namespace ado
namespace grid {
class FlexGrid;
}

namespace regrows {

// How long a deletion goes between repaints of its wait window: a tenth of a second, so that with the step
// in hand when it is due the window is never left unpainted for more than about 150 ms.
constexpr qint64 kPaintMs = 100;

// How many rows the next transaction of a deletion of many rows takes. A batch is sized by how long the
// batches before it took, not by a number of rows: large enough that syncing the file is rare, small enough
// that its statements end within about a second, so the count moves on and other workstations get their
// turn. The wait window stays painted within a batch (the statements and the commit keep it painted).
class BatchSize {
public:
    int32_t Rows() const { return rows_; }
    // A batch's transaction begins.
    void Start();
    // Its statements are done; the commit follows.
    void Worked();
    // Its `rows` rows are committed: the next batch is sized by what this one took.
    void Committed(int32_t rows);

private:
    int32_t rows_ = 2000;
    QElapsedTimer clock_;
    qint64 workedNs_ = 0;
};

// Deletes the stored record of a grid row's id (the row for a list that checks what the row shows).
using Deleter = std::function<eDB_RESULT(int32_t row, int64_t id, QString& err)>;
// Deletes the stored records of many ids at once inside the caller's transaction and returns how many
// went; throws ado::Error.
using BatchDeleter = std::function<int(const std::vector<int64_t>& ids)>;
// Shows the record of a grid row as stored now, after its deletion was refused as changed; false when it is
// no longer stored (the row then leaves the grid). A record that cannot be read keeps its row as it was
// and sets failure to why (told with the deletion's message).
using Reshow = std::function<bool(int32_t row, int64_t id, QString& failure)>;
// How a grid row is named to the user in a message about many rows (an employee and a date, say).
using KeyOf = std::function<QString(int32_t row)>;
// Both ways of deleting a list's records.
struct Deleters {
    Deleter one;
    BatchDeleter many;
};
// A grid row's record and what the row shows of it, for a deletion that compares many rows at once.
using ShownOf = std::function<ShownRecord(int32_t row)>;
// The ways of deleting the records of a list that checks what its rows show: many at once in `table`
// (each only while it holds what its row shows), or one row through the list's record class.
struct ShownDeleters {
    QString table;
    ShownOf shownOf;
    Deleter one;
};

// Commits the transaction. While a wait window shows, the commit (one call into the database, as long as
// the file takes to sync) runs on a thread of its own and this thread keeps the windows painted.
void CommitPainted(ado::Transaction& work);

// Whether a statement that failed on the program's connection since it had raised `errorsBefore` errors
// failed for the database (a lock held elsewhere beyond the wait, the file, a closed connection, a
// transaction the database ended) rather than for its record: what follows would fail alike.
bool DatabaseFailed(quint64 errorsBefore);

// While alive, the connection keeps up to 64 MB of pages in memory. The indexes of a large table then stay
// there while a batch deletes from them, instead of being encrypted, written out and read back again within
// the same transaction.
class LargePageCache {
public:
    explicit LargePageCache(ado::Connection& conn);
    ~LargePageCache();
    LargePageCache(const LargePageCache&) = delete;
    LargePageCache& operator=(const LargePageCache&) = delete;

private:
    void Set(int pages);
    ado::Connection& conn_;
    int before_ = 0;
    bool known_ = false;
};

// Takes the rows first..last (all of them data rows) off the grid at once. A bound grid keeps one blank
// row when no other is left; any grid keeps its fixed rows.
void RemoveBlock(grid::FlexGrid* g, int32_t first, int32_t last, bool bound);

// After a deletion the highlight stays on no row: the rows that moved up into the deleted block's place
// were not chosen.
void SelectNoRow(grid::FlexGrid* g);

// How a deletion walk ended.
struct Outcome {
    int32_t removed = 0;    // rows deleted and gone from the grid
    bool completed = true;  // false when an error broke the walk off (it has been reported)
};

// Deletes the records of grid rows high down to low by the id in idCol, last first so that removing a row
// leaves the numbers of the rows still to come, and removes each deleted row from the grid (a bound grid
// keeps one blank row). The deletions reach the disk in batches, one commit for many rows: a batch is
// committed after at most a quarter of a second, and a row leaves the grid only once its batch is
// committed. A block of rows shows the wait window from the start, repainted as the rows go. Refusals (a
// record changed or deleted by another workstation since the list read it, one in use when sayInUse, a
// row's own failure) are told together in one message once the walk is over and nothing is held, naming
// a few rows by keyOf (the id without it); a single chosen row keeps its own words. Before that, still
// under the wait window, a gone row leaves the grid and a changed one shows the stored record through
// reshow (it leaves too when reshow finds it gone), so the message comes once the grid is as it stays. A
// failure of the database rather than of a row (a lock held elsewhere, waited for once; a full
// disk) ends the walk: the rows committed before it stay deleted, the rest stay, and the message says how
// many went and that the rest did not, with the reason. With stopAtInUse a record in use ends the walk
// alike. A commit that goes through after waiting for another workstation is a commit like any other.
// Afterwards no row is selected.
Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse, const Reshow& reshow = {}, const KeyOf& keyOf = {},
                       bool stopAtInUse = false);

// The same walk for lists of many rows whose records go by id alone: each batch of rows is one
// transaction of a few statements, and leaves the grid as one block once committed. The wait window shows
// how far the deletion is and stays painted. A batch that does not delete each of its rows (one refused,
// or gone already) is rolled back, and from there on the rows left go one by one as DeleteGridRows takes
// them. A batch that fails ends the deletion; its rows and those after it stay.
Outcome DeleteGridRowsById(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleters& remove,
                           bool bound, bool sayInUse, const KeyOf& keyOf = {});

// The same for lists whose records go by id while they still hold what their rows show: each batch of
// rows compares and deletes in one transaction of a few statements, so a row changed or deleted by
// another workstation is refused and told as DeleteGridRows tells it, and the rest go. A batch that a row
// makes fail for its own sake (refused by the database) is rolled back, and from there on the rows go one
// by one through remove.one. A failure of the database ends the deletion; the rows not deleted stay.
Outcome DeleteGridRowsAsShown(grid::FlexGrid* g, int32_t low, int32_t high, int idCol,
                              const ShownDeleters& remove, bool bound, bool sayInUse,
                              const Reshow& reshow = {}, const KeyOf& keyOf = {});

}  // namespace regrows
