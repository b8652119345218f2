#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/mdlConst.h"

namespace ado {
class Connection;
}
namespace grid {
class FlexGrid;
}

namespace regrows {

// Rows per transaction of a deletion of many rows: large enough that syncing the file is rare, small enough
// that the wait window moves on and other workstations get their turn.
inline constexpr int32_t kRowsPerBatch = 25000;

// Deletes the stored record of a grid row's id (the row for a list that checks what the row shows).
using Deleter = std::function<eDB_RESULT(int32_t row, int64_t id, QString& err)>;
// Deletes the stored records of many ids at once inside the caller's transaction and returns how many
// went; throws ado::Error.
using BatchDeleter = std::function<int(const std::vector<int64_t>& ids)>;
// Shows the record of a grid row as stored now, after its deletion was refused as changed; false when it is
// no longer stored (the row then leaves the grid).
using Reshow = std::function<bool(int32_t row, int64_t id)>;
// How a grid row is named to the user in a message about many rows (an employee and a date, say).
using KeyOf = std::function<QString(int32_t row)>;
// Both ways of deleting a list's records.
struct Deleters {
    Deleter one;
    BatchDeleter many;
};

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
// committed. Refusals (a record changed or deleted by another workstation since the list read it, one in
// use when sayInUse, a row's own failure) are told together in one message once the walk is over and
// nothing is held, naming a few rows by keyOf (the id without it); a single chosen row keeps its own
// words. Then a gone row leaves the grid and a changed one shows the stored record through reshow (it
// leaves too when reshow finds it gone). A failure that made the database roll the batch back (a full
// disk) keeps the batch's rows, is told in the database's words and ends the walk. A commit that goes
// through after waiting for another workstation is a commit like any other. Afterwards no row is
// selected.
Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse, const Reshow& reshow = {}, const KeyOf& keyOf = {});

// The same walk for lists of many rows whose records go by id alone: each batch of rows is one
// transaction of a few statements, and leaves the grid as one block once committed. The wait window shows
// how far the deletion is and stays painted. A batch that does not delete each of its rows (one refused,
// or gone already) is rolled back, and from there on the rows left go one by one as DeleteGridRows takes
// them, which tells the refusals together at the end. A batch that fails is told and ends the deletion;
// its rows stay.
Outcome DeleteGridRowsById(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleters& remove,
                           bool bound, bool sayInUse, const KeyOf& keyOf = {});

}  // namespace regrows
