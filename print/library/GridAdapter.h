#pragma once

#include "library/GridSource.h"

namespace olvaster {

// Hands any flex grid with the members Cols, Rows, FixedRows, ColWidth, TextMatrix and ColAlignment to the
// print library (the program's list grids), without the library linking the grid.
template <class Grid>
class GridAdapter : public GridSource {
public:
    explicit GridAdapter(const Grid& grid) : grid_(grid) {}
    int Cols() const override { return grid_.Cols(); }
    int Rows() const override { return grid_.Rows(); }
    int FixedRows() const override { return grid_.FixedRows(); }
    double ColWidth(int col) const override { return grid_.ColWidth(col); }
    QString TextMatrix(int row, int col) const override { return grid_.TextMatrix(row, col); }
    int ColAlignment(int col) const override { return grid_.ColAlignment(col); }

private:
    const Grid& grid_;
};

}  // namespace olvaster
