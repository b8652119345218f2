#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace grid {

// Colours of one cell that differ from the grid's own.
struct CellStyle {
    std::optional<QColor> back;
    std::optional<QColor> fore;
};

// The cells of a flex grid: every grid row, fixed rows included, as a vector of texts. Rows are stored
// short (missing cells are empty), so growing a grid by 100,000 rows allocates no cells.
// Views see grid row 0 as the horizontal header when there is a fixed row, and the other rows as their rows.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // One grid row: its cells (missing ones empty), the colours set on them, and the value kept with it.
    struct Row {
        std::vector<QString> cells;
        std::unique_ptr<std::vector<CellStyle>> styles;
        QVariant data;
    };
    // Takes rows the model let go of, to free them where it likes (their last holder frees them).
    using Release = std::function<void(std::shared_ptr<std::vector<Row>>)>;
    // From this many rows at once, rows the model lets go of (a reset, a block removed, the rows cut off)
    // are handed to the release function, when one is set, instead of being freed in the model's step:
    // freeing hundreds of thousands of texts one by one would hold the window thread for a second or more.
    static constexpr int kReleaseRows = 1000;

    explicit GridModel(QObject* parent = nullptr);
    void SetRelease(Release release) { release_ = std::move(release); }

    // Grid-side access (grid row and column numbers).
    int Rows() const { return static_cast<int>(rows_.size()); }
    int Cols() const { return cols_; }
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void SetRows(int n);
    void SetCols(int n);
    void SetFixedRows(int n);
    void SetFixedCols(int n);

    const QString& Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    // Fills the block of cells from (row1, col1) to (row2, col2) from a text with rows separated by CR
    // (a CR LF pair counts as one) and cells by TAB; cells beyond the block are dropped, missing ones left.
    void SetBlock(int row1, int col1, int row2, int col2, QStringView text);
    QString Block(int row1, int col1, int row2, int col2) const;
    // Inserts a row at `index` (Rows() appends) with the cells of a TAB-separated text.
    void InsertRow(int index, QStringView text);
    void RemoveRow(int index);
    // Removes count data rows from index on in one step (fixed rows never go).
    void RemoveRows(int index, int count);
    // Replaces all rows and columns at once. The rows come in as they are to stay (cells beyond cols are
    // dropped) and the model's own are swapped out, so the step takes no time however many rows there are.
    void Reset(int cols, std::vector<Row> rows);
    void Reset(int cols, std::vector<std::vector<QString>> rows);
    // Leaves the model without rows and hands their cells over, for the caller to free where it likes.
    std::shared_ptr<void> TakeRows();

    // A value kept with a row that no cell shows (the record's key as stored); moves with its row.
    const QVariant& Data(int row) const { return rows_[row].data; }
    void SetData(int row, const QVariant& value) { rows_[row].data = value; }

    void SetCellStyle(int row, int col, const CellStyle& style);
    CellStyle GetCellStyle(int row, int col) const;

    // Look used by the views.
    void SetBackColor(const QColor& c);
    void SetForeColor(const QColor& c);
    void SetFixedColors(const QColor& back, const QColor& fore);
    void SetColAlignment(int col, int flexAlign);
    int ColAlignment(int col) const;
    void SetFixedAlignment(int col, int flexAlign);
    int FixedAlignment(int col) const;
    void SetMergeCells(int mode);
    int MergeCells() const { return mergeCells_; }
    void SetMergeCol(int col, bool merge);
    bool MergeCol(int col) const;
    // The first grid row in view: a merged cell there shows its text although the row above holds it too.
    void SetFirstShownRow(int gridRow);

    // Grid row of a view row and back.
    int HeaderRows() const { return fixedRows_ > 0 ? 1 : 0; }
    int ToGridRow(int viewRow) const { return viewRow + HeaderRows(); }
    int ToViewRow(int gridRow) const { return gridRow - HeaderRows(); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Takes the rows from `from` on out of the model (which keeps the others) and hands them back.
    std::vector<Row> TakeTail(int from);
    // Frees rows let go of, or hands them to the release function when they are many.
    void Discard(std::vector<Row>&& rows);
    bool MergedWithAbove(int gridRow, int col) const;
    Qt::Alignment QtAlign(int flexAlign, const QString& text) const;
    void Touch(int row1, int col1, int row2, int col2);

    std::vector<Row> rows_;
    Release release_;
    int cols_ = 2;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    std::vector<int> colAlign_;
    std::vector<int> fixedAlign_;
    std::vector<char> mergeCol_;
    int mergeCells_ = 0;
    int firstShown_ = 0;
    QColor back_ = Qt::white;
    QColor fore_ = Qt::black;
    QColor fixedBack_ = QColor(224, 224, 224);
    QColor fixedFore_ = Qt::black;
};

}  // namespace grid
