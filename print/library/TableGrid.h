#pragma once

#include <QString>
#include <vector>

#include "library/GridSource.h"

namespace olvaster {

// A grid held in memory: the report window's hidden copy of the report grid, and a grid a caller can
// fill directly. Cells outside the grid read as empty text.
class TableGrid : public GridSource {
public:
    TableGrid() = default;
    TableGrid(int rows, int cols, int fixedRows = 1);

    int Cols() const override { return cols_; }
    int Rows() const override { return rows_; }
    int FixedRows() const override { return fixedRows_; }
    double ColWidth(int col) const override;
    QString TextMatrix(int row, int col) const override;

    void SetCols(int cols);
    void SetRows(int rows);
    void SetFixedRows(int rows);
    void SetColWidth(int col, double width);
    void SetTextMatrix(int row, int col, const QString& text);

private:
    void Reshape(int rows, int cols);

    int rows_ = 0;
    int cols_ = 0;
    int fixedRows_ = 1;
    std::vector<double> widths_;
    std::vector<QString> cells_;  // row-major
};

// Copies the header row and the data rows of Source down to, not including, the first row whose first
// cell is blank; a blank header cell copies nothing.
void CopyGrid(const GridSource& Source, TableGrid& Target);

}  // namespace olvaster
