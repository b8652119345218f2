#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/mdlConst.h"

namespace grid {
class FlexGrid;
}

namespace regrows {

// Deletes the stored record of a grid row's id (the row for a list that checks what the row shows).
using Deleter = std::function<eDB_RESULT(int32_t row, int32_t id, QString& err)>;
// Deletes the stored records of many ids at once inside the caller's transaction and returns how many
// went; throws ado::Error.
using BatchDeleter = std::function<int(const std::vector<int32_t>& ids)>;
// Both ways of deleting a list's records.
struct Deleters {
    Deleter one;
    BatchDeleter many;
};

// How a deletion walk ended.
struct Outcome {
    int32_t removed = 0;    // rows deleted and gone from the grid
    bool completed = true;  // false when an error broke the walk off (it has been reported)
};

// Deletes the records of grid rows high down to low by the id in idCol, last first so that removing a row
// leaves the numbers of the rows still to come, and removes each deleted row from the grid (a bound grid
// keeps one blank row). A refusal is reported and its row stays (in use as its own message only with
// sayInUse; a record changed or deleted by another workstation since the list read it in the words every
// list uses). The deletions reach the disk in batches, one commit for many rows: a batch is committed after
// at most a quarter of a second and before any message, so that no lock is held while the user reads it,
// and a row leaves the grid only once its batch is committed.
Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse);

// The same walk for lists of many rows whose records go by id alone: each batch of rows is one
// transaction of a few statements, and leaves the grid as one block once committed. The wait window shows
// how far the deletion is and stays painted. A batch that does not delete each of its rows (one refused,
// or gone already) is rolled back, and from there on the rows left go one by one as DeleteGridRows takes
// them, which tells each refusal once its transaction is over.
Outcome DeleteGridRowsById(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleters& remove,
                           bool bound, bool sayInUse);

}  // namespace regrows
