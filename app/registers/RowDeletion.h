#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "core/mdlConst.h"

namespace grid {
class FlexGrid;
}

namespace regrows {

// Deletes the stored record of an id.
using Deleter = std::function<eDB_RESULT(int32_t id, QString& err)>;

// How a deletion walk ended.
struct Outcome {
    int32_t removed = 0;     // rows deleted and gone from the grid
    bool completed = true;   // false when an error broke the walk off (it has been reported)
};

// Deletes the records of grid rows high down to low by the id in idCol, last first so that removing a row
// leaves the numbers of the rows still to come, and removes each deleted row from the grid (a bound grid
// keeps one blank row). A refusal is reported and its row stays (in use as its own message only with
// sayInUse). The deletions reach the disk in batches, one commit for many rows: a batch is committed after
// at most a quarter of a second and before any message, so that no lock is held while the user reads it,
// and a row leaves the grid only once its batch is committed.
Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse);

}  // namespace regrows
