#pragma once

#include <QString>
#include <cstdint>

#include "ado/Recordset.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"

// Searches by record kind: the record class of the kind runs the WHERE condition (without the keyword)
// behind its own SELECT. Both show the wait window and the hourglass while they run and show no message:
// a kind without the search, a database error or an empty result all give nothing.

// Empties the grid's data rows, then loads the rows found as text, keeping the grid's columns; count gets
// their number (0 when nothing was loaded).
void SearchToGrid(eQUERY_KIND kind, const QString& where, grid::FlexGrid* grid, int32_t& count);

// The recordset of the rows found, for a bound grid; null when none matched or the search failed.
ado::RecordsetPtr SearchToRecordset(eQUERY_KIND kind, const QString& where);

// Whether the kind has a search of that form.
bool HasGridSearch(eQUERY_KIND kind);
bool HasRecordsetSearch(eQUERY_KIND kind);
