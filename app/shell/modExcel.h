#pragma once

#include "grid/FlexGrid.h"

class QFileDialog;

// Writes the grid's visible columns into a new workbook under a name asked through the caller's save
// dialog (*.xlsx). Grid column c lands in sheet column c + 1, so a hidden column leaves its sheet column
// empty; cells are written as texts. withHeader writes grid row 0 as the first sheet row; showWait shows
// the wait window meanwhile. True when the workbook was saved; false when the user cancelled or the
// workbook could not be written (the user is told why). Refused, before any file is asked for, when the
// database file was replaced under the program since the rows were loaded.
bool ExportGridToExcel(grid::FlexGrid* grid, QFileDialog* dialog, bool withHeader, bool showWait);
