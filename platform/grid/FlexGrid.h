#pragma once

#include <QTableView>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ado/Recordset.h"
#include "grid/GridModel.h"

class QThreadPool;

namespace grid {

enum { flexResizeNone = 0, flexResizeColumns = 1, flexResizeRows = 2, flexResizeBoth = 3 };
enum { flexScrollBarNone = 0, flexScrollBarHorizontal = 1, flexScrollBarVertical = 2, flexScrollBarBoth = 3 };
enum {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9
};
enum {
    flexMergeNever = 0,
    flexMergeFree = 1,
    flexMergeRestrictRows = 2,
    flexMergeRestrictColumns = 3,
    flexMergeRestrictAll = 4
};
enum { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };
enum { flexFillSingle = 0, flexFillRepeat = 1 };

// The flex grid of the forms (plain and recordset-bound alike). Rows and columns are numbered as the grid
// does: row 0 is the fixed header row when FixedRows is 1, data rows follow. The current cell (Row, Col)
// and the other corner of the selection (RowSel, ColSel) are kept here and shown by the view. Sizes and
// positions are in twips; colours are VB colour values (&H00BBGGRR, &H800000nn for system colours).
//
// Starts with 2 rows, 2 columns, 1 fixed row and no fixed column. Reading or writing a cell outside the grid
// throws std::out_of_range (the grid's "subscript out of range").
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Size
    int Rows() const { return model_->Rows(); }
    void SetRows(int n);
    int Cols() const { return model_->Cols(); }
    void SetCols(int n);
    int FixedRows() const { return model_->FixedRows(); }
    void SetFixedRows(int n);
    int FixedCols() const { return model_->FixedCols(); }
    void SetFixedCols(int n);

    // Cells
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    QString Text() const;  // the current cell
    void SetText(const QString& text);
    // The selected block as text (rows by CR, cells by TAB); assigning fills the block from its top-left
    // cell.
    QString Clip() const;
    void SetClip(const QString& text);
    // Header captions and alignments: "^a|<b|>c" ("^" centre, "<" left, ">" right); sets Cols, the texts of
    // row 0 as written after the mark (blanks kept) and each column's width to fit its caption.
    void SetFormatString(const QString& format);
    QString FormatString() const { return formatString_; }
    void AddItem(const QString& item, int index = -1);
    // A value kept with a data row that no cell shows; it moves with its row and goes with it.
    QVariant RowData(int row) const;
    void SetRowData(int row, const QVariant& value);
    // Removes a row. The last data row cannot go (the grid keeps at least one non-fixed row): returns false.
    bool RemoveItem(int index);
    // Removes count rows from index on at once; as RemoveItem, the last data row stays. False when the
    // range is not all data rows or would take every one of them.
    bool RemoveItems(int index, int count);

    // Current cell and selection. Setting Row or Col makes the selection the current cell.
    int Row() const { return row_; }
    void SetRow(int row);
    int Col() const { return col_; }
    void SetCol(int col);
    int RowSel() const { return rowSel_; }
    void SetRowSel(int row);
    int ColSel() const { return colSel_; }
    void SetColSel(int col);
    int TopRow() const;
    void SetTopRow(int row);
    int SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(int mode);
    // No row chosen: Row and RowSel stand on the header row and nothing is highlighted. It lasts until the
    // user highlights a cell (a click, the arrow keys) or the program sets Row to a data row; the grid's
    // getting the focus, a click on the header and a refill (SetRecordset) leave it. A grid without fixed
    // rows always has a current row.
    void SelectNone();
    bool NothingChosen() const { return noneChosen_; }

    // Columns and rows
    int ColWidth(int col) const;  // twips; 0 = hidden
    void SetColWidth(int col, int twips);
    // Widens a column, never narrows it, so that the text shows whole in the grid's font.
    void FitColumnWidth(int col, const QString& text);
    int ColAlignment(int col) const { return model_->ColAlignment(col); }
    void SetColAlignment(int col, int flexAlign);
    int RowHeight(int row) const;
    int RowHeightMin() const { return rowHeightMin_; }
    void SetRowHeightMin(int twips);

    // Merging: equal neighbouring cells of a column whose MergeCol is on show as one cell, its text in the
    // first row of the block that is in view.
    int MergeCells() const { return model_->MergeCells(); }
    void SetMergeCells(int mode) { model_->SetMergeCells(mode); }
    bool MergeCol(int col) const { return model_->MergeCol(col); }
    void SetMergeCol(int col, bool merge) { model_->SetMergeCol(col, merge); }

    // Painting; with Redraw off the grid neither paints nor follows the selection until it is switched on.
    bool Redraw() const { return redraw_; }
    void SetRedraw(bool on);

    // Look
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t v);
    uint32_t BackColorBkg() const { return backColorBkg_; }
    void SetBackColorBkg(uint32_t v);
    uint32_t BackColorFixed() const { return backColorFixed_; }
    void SetBackColorFixed(uint32_t v);
    uint32_t ForeColorFixed() const { return foreColorFixed_; }
    void SetForeColorFixed(uint32_t v);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t v);
    uint32_t GridColor() const { return gridColor_; }
    void SetGridColor(uint32_t v);
    uint32_t GridColorFixed() const { return gridColorFixed_; }
    void SetGridColorFixed(uint32_t v);
    uint32_t BackColorSel() const { return backColorSel_; }
    void SetBackColorSel(uint32_t v);
    uint32_t ForeColorSel() const { return foreColorSel_; }
    void SetForeColorSel(uint32_t v);
    int AllowUserResizing() const { return allowUserResizing_; }
    void SetAllowUserResizing(int v);
    int ScrollBars() const { return scrollBars_; }
    void SetScrollBars(int v);
    int Appearance() const { return appearance_; }
    void SetAppearance(int v);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int v);
    // Colours of the current cell (or of the selection when FillStyle is flexFillRepeat).
    int FillStyle() const { return fillStyle_; }
    void SetFillStyle(int v) { fillStyle_ = v; }
    uint32_t CellBackColor() const;
    void SetCellBackColor(uint32_t v);
    uint32_t CellForeColor() const;
    void SetCellForeColor(uint32_t v);
    // The cell's colour as shown (its own or the grid's).
    QColor CellBackColorShown(int row, int col) const;

    // Geometry of the control and of the current cell, in twips (cells relative to the grid's top-left).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // Bound mode: shows the recordset's fields as columns (captions in row 0) and its rows as data rows,
    // values written as VB writes them (null as empty). An empty recordset leaves one blank data row.
    // Passing null unbinds and leaves the header row and one blank data row.
    void SetRecordset(ado::RecordsetPtr rs);
    ado::RecordsetPtr Recordset() const { return recordset_; }
    // How far SetRecordset has come in making the rows it shows (total 0 when it is not at work), for a
    // wait window's count.
    struct Filling {
        qint64 done = 0;
        qint64 total = 0;
    };
    Filling FillingNow() const { return filling_; }

    GridModel* Model() const { return model_; }

    // The thread that frees what a grid of many rows held once the grid goes, so that closing its window
    // does not wait for every cell to be freed; null without an application (the grid then frees them).
    static QThreadPool* Releaser();
    // How often the memory freed there has been given back to the system since the program started, and
    // when it was last. Built without jemalloc, freed memory stays with the program: such a round gives
    // nothing back, and is counted all the same.
    struct GivenBack {
        int count = 0;
        std::chrono::steady_clock::time_point start, end;
    };
    static GivenBack LastGiveBack();
    // Whether this build gives freed memory back to the system at all (not without jemalloc).
    static bool GivesMemoryBack();

signals:
    void Click();
    void DblClick();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void RowColChange();
    void SelChange();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void CheckCell(int row, int col) const;
    void ClampSelection();
    void SyncView();
    void OnViewSelection();
    void ApplyStyle();
    // Changes the style of the cells a cell property applies to (the current cell or the selection).
    void StyleFilledCells(const std::function<void(CellStyle&)>& change);
    void ApplyColWidths();
    void ApplyRowHeight();
    void FollowTopRow();
    QRect CurrentCellRect() const;

    GridModel* model_;
    int row_ = 1;
    int col_ = 0;
    int rowSel_ = 1;
    int colSel_ = 0;
    int selectionMode_ = flexSelectionFree;
    int fillStyle_ = flexFillSingle;
    bool redraw_ = true;
    bool syncing_ = false;
    bool noneChosen_ = false;
    bool pendingSync_ = false;
    std::vector<int> colWidth_;  // twips; -1 = default
    int rowHeightMin_ = 0;
    QString formatString_;
    uint32_t backColor_ = 0xFFFFFF;
    uint32_t backColorBkg_ = 0x808080;
    uint32_t backColorFixed_ = 0x8000000F;
    uint32_t foreColorFixed_ = 0x80000012;
    uint32_t foreColor_ = 0x80000008;
    uint32_t gridColor_ = 0xC0C0C0;
    uint32_t gridColorFixed_ = 0x000000;
    uint32_t backColorSel_ = 0x8000000D;
    uint32_t foreColorSel_ = 0x8000000E;
    int allowUserResizing_ = flexResizeNone;
    int scrollBars_ = flexScrollBarBoth;
    int appearance_ = 1;
    int borderStyle_ = 1;
    ado::RecordsetPtr recordset_;
    Filling filling_;
};

}  // namespace grid
