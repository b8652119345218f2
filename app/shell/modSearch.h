#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "ado/Recordset.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"

// Searches by record kind: the record class of the kind runs the WHERE condition (without the keyword)
// behind its own SELECT. Both show the wait window and the hourglass while they run. A search that fails (a
// database file replaced by another workstation, a read the database refuses) is told in a message and
// changes nothing on screen: a failure is never shown as an empty list.

// Loads the rows found as text into the grid in place of its data rows, keeping the grid's columns; count
// gets their number (0 when none matched). False when the search failed: the user was told, the grid and
// count are as they were. A kind without this search gives an empty grid and true.
bool SearchToGrid(eQUERY_KIND kind, const QString& where, grid::FlexGrid* grid, int32_t& count);

// The recordset of the rows found, for a bound grid; a null recordset when none matched. No value when the
// search failed: the user was told (or, given untold, the reason is put there for the caller to tell) and
// the caller keeps what it shows.
std::optional<ado::RecordsetPtr> SearchToRecordset(eQUERY_KIND kind, const QString& where,
                                                   QString* untold = nullptr);

// The first line of the wait window while a search runs.
QString SearchWaitText();

// The second line of the wait window while a list is read and shown: the records read, the rows of the
// result taken, then the rows listed in grid (none: nothing is counted yet).
QString ListingCount(const grid::FlexGrid* grid);

// Whether the kind has a search of that form.
bool HasGridSearch(eQUERY_KIND kind);
bool HasRecordsetSearch(eQUERY_KIND kind);

// Runs a read through a record class, which clears its own errors and then gives nothing, and returns the
// description of its failure: an error it threw, or one raised on the process connection meanwhile when the
// read produced nothing (read returns whether it did). Empty when the read did not fail. A database file
// replaced under the program fails the read before it starts.
QString FailedRead(const std::function<bool()>& read);
// The same for a reader that lists the rows it could not read whole and names them itself (TellUnreadRows):
// the one failure noted for each of them, counted in *named, is no failure of the read.
QString FailedRead(const int* named, const std::function<bool()>& read);
// Tells the rows a list showed but could not read whole, one line each ("key：reason (columns)"), so the
// user can open, correct or delete them.
void TellUnreadRows(const QStringList& rows);

// Tells the user that a read of the database failed, with the reason (the database layer's own words: a
// replaced file says so alone), under title (the program's when empty).
void ShowReadFailure(const QString& description, const QString& title = QString());
