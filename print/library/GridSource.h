#pragma once

#include <QString>

namespace olvaster {

// What the print library reads of a list's grid: the flex-grid members Cols, Rows, FixedRows, ColWidth
// (twips), TextMatrix and ColAlignment. Row 0 is the column header row. The program hands its grid in through
// an adapter of this interface.
class GridSource {
public:
    virtual ~GridSource() = default;
    virtual int Cols() const = 0;
    virtual int Rows() const = 0;
    virtual int FixedRows() const = 0;
    virtual double ColWidth(int col) const = 0;
    virtual QString TextMatrix(int row, int col) const = 0;
    // The flex grid's column alignment (flexAlign... numbers); left unless the grid says otherwise.
    virtual int ColAlignment(int) const { return 1; }
};

}  // namespace olvaster
