/*
 * Keeps a grid's cells in one row-major vector and its column widths in a second, and clamps every
 * count at 0. Reshape moves the cells that stay inside the new bounds and gives new cells empty
 * text and new columns the default width. Reads and writes outside the grid are ignored. CopyGrid
 * rebuilds a target from any GridSource.
 */
#include "library/TableGrid.h"

#include <algorithm>

namespace olvaster {

namespace {
constexpr double kDefaultColWidth = 960;  // a flex grid's column width when nothing set it
}

// The row count is raised to at least the fixed rows, so a 0-row request with one fixed row gives
// one row.
TableGrid::TableGrid(int rows, int cols, int fixedRows) : fixedRows_(std::max(0, fixedRows)) {
    Reshape(std::max(rows, fixedRows_), cols);
}

void TableGrid::Reshape(int rows, int cols) {
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    std::vector<QString> next(static_cast<size_t>(rows) * cols);
    // Copies only the overlap of the old and new shapes. Shrinking from 3x4 to 2x2 keeps the cells
    // (0..1, 0..1) in their places.
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            next[static_cast<size_t>(r) * cols + c] = std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
    cells_ = std::move(next);
    // resize keeps the widths of columns that remain and fills added columns with the default.
    widths_.resize(cols, kDefaultColWidth);
    rows_ = rows;
    cols_ = cols;
}

double TableGrid::ColWidth(int col) const {
    return col >= 0 && col < cols_ ? widths_[col] : 0;
}

QString TableGrid::TextMatrix(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
    return cells_[static_cast<size_t>(row) * cols_ + col];
}

void TableGrid::SetCols(int cols) {
    Reshape(rows_, cols);
}
void TableGrid::SetRows(int rows) {
    Reshape(std::max(rows, fixedRows_), cols_);
}
void TableGrid::SetFixedRows(int rows) {
    fixedRows_ = std::max(0, rows);
    if (rows_ < fixedRows_) Reshape(fixedRows_, cols_);
}
void TableGrid::SetColWidth(int col, double width) {
    if (col >= 0 && col < cols_) widths_[col] = width;
}
void TableGrid::SetTextMatrix(int row, int col, const QString& text) {
    if (row >= 0 && row < rows_ && col >= 0 && col < cols_)
        cells_[static_cast<size_t>(row) * cols_ + col] = text;
}

void CopyGrid(const GridSource& Source, TableGrid& Target) {
    // The target drops back to its fixed rows.
    Target.SetRows(Target.FixedRows());
    // Drop whatever the fixed rows held from an earlier copy.
    const int cols = Source.Cols();
    // Going to 0 columns first empties the kept rows' cells, so no text from a previous copy
    // survives the second SetCols.
    Target.SetCols(0);
    Target.SetCols(cols);
    for (int k = 0; k < cols; ++k) Target.SetColWidth(k, Source.ColWidth(k));
    // A source with a header, 3 data rows and a blank first cell in row 4 leaves the target with 4
    // rows. Rows grow one at a time because the row count is only known when the blank row turns
    // up.
    for (int r = 0; r < Source.Rows(); ++r) {
        if (Source.TextMatrix(r, 0).trimmed().isEmpty()) break;
        if (r > 0) Target.SetRows(r + 1);
        for (int k = 0; k < cols; ++k) Target.SetTextMatrix(r, k, Source.TextMatrix(r, k));
    }
}

}  // namespace olvaster
