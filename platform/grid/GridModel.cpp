/*
 * Holds a flex grid's cells as rows of texts and serves them to Qt item views as a table model,
 * with grid row 0 shown as the horizontal header whenever there are fixed rows. Grid-side calls
 * take grid row numbers, and HeaderRows, ToGridRow and ToViewRow shift them by one for the view.
 * Touch turns a changed grid block into headerDataChanged and dataChanged signals. Structural
 * changes wrap the vector edit in the matching begin and end calls, or in a full reset when the
 * header row itself changes. Removed rows reach Discard only after the end call, so large frees
 * can go to the release function.
 */
#include "grid/GridModel.h"

#include <algorithm>
#include <iterator>

#include "ui/Controls.h"

namespace grid {

namespace {
// Returned by reference for cells a row does not store, so Text can hand out a reference that
// stays valid after the call.
const QString kEmpty;
// Alignment every new column gets; QtAlign treats 9 and above as general, putting numbers right
// and other text left.
constexpr int kGeneral = 9;
}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Starts as two rows and two columns, with the first row fixed and so shown as the header; the
    // per-column vectors are sized to cols_ here and by every later column change.
    rows_.resize(2);
    colAlign_.assign(cols_, kGeneral);
    fixedAlign_.assign(cols_, kGeneral);
    mergeCol_.assign(cols_, 0);
}

void GridModel::SetRows(int n) {
    n = std::max(n, 0);
    const int old = Rows();
    if (n == old) return;
    if (n < fixedRows_) {
        // Fewer rows than fixed rows: the fixed rows shrink with them.
        beginResetModel();
        std::vector<Row> cut = TakeTail(n);
        fixedRows_ = n;
        endResetModel();
        // The cut rows are freed, or handed to the release function, only after endResetModel, so
        // the views are already updated when that cost comes.
        Discard(std::move(cut));
        return;
    }
    // Taken after the early branch: fixedRows_ stays as it is here, so the header count holds
    // through the change. For example, with 10 rows, a header and n = 5, view rows 4 to 8 (grid
    // rows 5 to 9) go.
    const int h = HeaderRows();
    if (n > old) {
        beginInsertRows(QModelIndex(), old - h, n - h - 1);
        rows_.resize(n);
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), n - h, old - h - 1);
        std::vector<Row> cut = TakeTail(n);
        endRemoveRows();
        Discard(std::move(cut));
    }
}

void GridModel::SetCols(int n) {
    n = std::max(n, 0);
    const int old = cols_;
    if (n == old) return;
    if (n > old) {
        beginInsertColumns(QModelIndex(), old, n - 1);
        cols_ = n;
        // New columns get general alignment and no merging; rows stay short, so no cells are made.
        colAlign_.resize(n, kGeneral);
        fixedAlign_.resize(n, kGeneral);
        mergeCol_.resize(n, 0);
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), n, old - 1);
        cols_ = n;
        // Stored cells and styles past the new last column are cut, so no row holds cells beyond
        // cols_.
        for (Row& r : rows_) {
            if (static_cast<int>(r.cells.size()) > n) r.cells.resize(n);
            if (r.styles && static_cast<int>(r.styles->size()) > n) r.styles->resize(n);
        }
        colAlign_.resize(n);
        fixedAlign_.resize(n);
        mergeCol_.resize(n);
        endRemoveColumns();
    }
    if (fixedCols_ > cols_) fixedCols_ = cols_;
}

void GridModel::SetFixedRows(int n) {
    n = std::clamp(n, 0, Rows());
    if (n == fixedRows_) return;
    // A reset rather than a change signal, because going between zero and one fixed row adds or
    // drops the header and shifts every view row.
    beginResetModel();
    fixedRows_ = n;
    endResetModel();
}

void GridModel::SetFixedCols(int n) {
    n = std::clamp(n, 0, cols_);
    if (n == fixedCols_) return;
    fixedCols_ = n;
    // Only the fixed region's look changes, so a data change over the whole grid is enough; no row
    // or column moves.
    Touch(0, 0, Rows() - 1, cols_ - 1);
}

const QString& GridModel::Text(int row, int col) const {
    // The row must be in range; a column past the stored cells reads as empty.
    const Row& r = rows_[row];
    return col < static_cast<int>(r.cells.size()) ? r.cells[col] : kEmpty;
}

void GridModel::SetText(int row, int col, const QString& text) {
    Row& r = rows_[row];
    if (col >= static_cast<int>(r.cells.size())) {
        // Empty text past a row's stored cells changes nothing, so the row stays short and no
        // signal goes out.
        if (text.isEmpty()) return;
        r.cells.resize(col + 1);
    }
    r.cells[col] = text;
    Touch(row, col, row, col);
}

void GridModel::SetBlock(int row1, int col1, int row2, int col2, QStringView text) {
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, Rows() - 1);
    col2 = std::min(col2, cols_ - 1);
    // The corners may come in either order and are clipped to the grid; a block wholly outside
    // returns without a signal.
    if (row1 > row2 || col1 > col2) return;
    const qsizetype n = text.size();
    const QChar* p = text.data();
    qsizetype pos = 0;
    int row = row1;
    while (pos < n && row <= row2) {
        // KeepPainted is called on the first row and then once every 256 rows of a long text.
        if ((row & 255) == 0) ui::KeepPainted();
        // One line: up to the next CR (or LF).
        qsizetype end = pos;
        while (end < n && p[end] != QLatin1Char('\r') && p[end] != QLatin1Char('\n')) ++end;
        Row& r = rows_[row];
        int col = col1;
        qsizetype cell = pos;
        while (col <= col2) {
            qsizetype stop = cell;
            while (stop < end && p[stop] != QLatin1Char('\t')) ++stop;
            // A short row is grown to the block's right edge at once rather than cell by cell;
            // col2 is already below cols_.
            if (static_cast<int>(r.cells.size()) <= col) r.cells.resize(std::min(col2 + 1, cols_));
            r.cells[col] = QString(p + cell, stop - cell);
            ++col;
            // A line with fewer cells than the block stops here and leaves the cells to its right
            // as they were; TABs past col2 are dropped because the loop ends there.
            if (stop >= end) break;
            cell = stop + 1;
        }
        // CR, LF or CR LF each end one line. For example, "a\tb\r\nc" into rows 1 to 2 and columns
        // 0 to 1 sets (1,0)=a, (1,1)=b and (2,0)=c, and leaves (2,1) untouched.
        pos = end;
        if (pos < n && p[pos] == QLatin1Char('\r')) ++pos;
        if (pos < n && p[pos] == QLatin1Char('\n')) ++pos;
        ++row;
    }
    // The whole block is signalled, even when the text filled less of it.
    Touch(row1, col1, row2, col2);
}

// Uses SetBlock's format: cells joined by TAB, rows by CR alone, and missing cells as empty text.
// The block is clipped to the grid, and the result is empty when nothing is left.
QString GridModel::Block(int row1, int col1, int row2, int col2) const {
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    QString out;
    for (int r = std::max(row1, 0); r <= std::min(row2, Rows() - 1); ++r) {
        if (r > std::max(row1, 0)) out += QLatin1Char('\r');
        for (int c = std::max(col1, 0); c <= std::min(col2, cols_ - 1); ++c) {
            if (c > std::max(col1, 0)) out += QLatin1Char('\t');
            out += Text(r, c);
        }
    }
    return out;
}

void GridModel::InsertRow(int index, QStringView text) {
    index = std::clamp(index, 0, Rows());
    const int h = HeaderRows();
    // At index 0 the new row becomes the header and the old header becomes view row 0, which row
    // signals cannot express, hence the reset below.
    const bool intoHeader = h > 0 && index == 0;
    Row row;
    qsizetype start = 0;
    // Keeps at most cols_ cells: with two columns, "a\tb\tc" gives a and b. Empty text gives one
    // empty cell, and with no columns the row has no cells.
    for (int c = 0; c < cols_; ++c) {
        qsizetype stop = text.indexOf(QLatin1Char('\t'), start);
        if (stop < 0) stop = text.size();
        row.cells.push_back(text.mid(start, stop - start).toString());
        if (stop >= text.size()) break;
        start = stop + 1;
    }
    if (intoHeader) {
        // A row pushed in front of the header row: the view's rows shift by one.
        beginResetModel();
        rows_.insert(rows_.begin(), std::move(row));
        endResetModel();
        return;
    }
    // Otherwise the row lands at view row index - h; fixedRows_ does not change, so a row put
    // among the fixed rows pushes the last of them out of the fixed region.
    beginInsertRows(QModelIndex(), index - h, index - h);
    rows_.insert(rows_.begin() + index, std::move(row));
    endInsertRows();
}

void GridModel::RemoveRow(int index) {
    if (index < 0 || index >= Rows()) return;
    const int h = HeaderRows();
    // Removing the header row makes the next row the header, so the views are reset; fixedRows_ is
    // clipped when it runs past the rows left.
    if (h > 0 && index == 0) {
        beginResetModel();
        rows_.erase(rows_.begin());
        if (fixedRows_ > Rows()) fixedRows_ = Rows();
        endResetModel();
        return;
    }
    beginRemoveRows(QModelIndex(), index - h, index - h);
    rows_.erase(rows_.begin() + index);
    endRemoveRows();
}

void GridModel::RemoveRows(int index, int count) {
    // Fixed rows never go: index is raised past them and count is clipped to the rows there are.
    // For example, with one fixed row and 10 rows, RemoveRows(0, 3) removes grid rows 1 to 3,
    // which are view rows 0 to 2.
    index = std::max(index, fixedRows_);
    count = std::min(count, Rows() - index);
    if (count <= 0) return;
    const int h = HeaderRows();
    beginRemoveRows(QModelIndex(), index - h, index - h + count - 1);
    std::vector<Row> cut;
    // A block that reaches the end goes through TakeTail, which may swap storage instead of moving
    // many rows; a middle block is moved out and erased.
    if (index + count == Rows()) {
        cut = TakeTail(index);
    } else {
        const auto first = rows_.begin() + index;
        cut.assign(std::make_move_iterator(first), std::make_move_iterator(first + count));
        rows_.erase(first, first + count);
    }
    endRemoveRows();
    Discard(std::move(cut));
}

void GridModel::Reset(int cols, std::vector<Row> rows) {
    cols = std::max(cols, 0);
    // Cells past cols are cut before the reset begins, so the views' reset spans only the swap.
    for (Row& r : rows)
        if (static_cast<int>(r.cells.size()) > cols) r.cells.resize(cols);
    beginResetModel();
    cols_ = cols;
    rows_.swap(rows);
    // Surviving columns keep their alignment and merge marks, and new ones get defaults.
    // fixedRows_ stays, clipped, so with a fixed row the first incoming row becomes the header.
    colAlign_.resize(cols_, kGeneral);
    fixedAlign_.resize(cols_, kGeneral);
    mergeCol_.resize(cols_, 0);
    fixedRows_ = std::min(fixedRows_, Rows());
    fixedCols_ = std::min(fixedCols_, cols_);
    endResetModel();
    // The rows replaced.
    Discard(std::move(rows));
}

void GridModel::Reset(int cols, std::vector<std::vector<QString>> rows) {
    std::vector<Row> made(rows.size());
    // Each text vector becomes a Row with no styles and no data.
    for (size_t i = 0; i < rows.size(); ++i) made[i].cells = std::move(rows[i]);
    Reset(cols, std::move(made));
}

std::vector<GridModel::Row> GridModel::TakeTail(int from) {
    std::vector<Row> tail;
    const auto keep = static_cast<size_t>(std::clamp(from, 0, Rows()));
    // The smaller side is moved. With 100,000 rows and from = 10, the 10 kept rows move to a new
    // vector, and the old storage is returned with its first 10 entries moved-from and counted in
    // its size. With 10 rows and from = 8, 2 rows move out and rows_ keeps its storage.
    if (rows_.size() - keep > keep) {
        // More rows go than stay: the ones that stay move to a vector of their own, and the old one, with
        // its room, goes.
        std::vector<Row> kept;
        kept.reserve(keep);
        std::move(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(keep), std::back_inserter(kept));
        tail.swap(rows_);
        rows_.swap(kept);
    } else {
        tail.assign(std::make_move_iterator(rows_.begin() + static_cast<std::ptrdiff_t>(keep)),
                    std::make_move_iterator(rows_.end()));
        rows_.resize(keep);
    }
    return tail;
}

void GridModel::Discard(std::vector<Row>&& rows) {
    // The count is the size of the vector as passed, which includes any moved-from leading entries
    // left by TakeTail.
    if (release_ && rows.size() >= static_cast<size_t>(kReleaseRows)) {
        release_(std::make_shared<std::vector<Row>>(std::move(rows)));
        return;
    }
    // Moving into a local makes the rows go when this call returns, rather than staying in the
    // caller's vector.
    std::vector<Row> gone(std::move(rows));
}

void GridModel::SetCellStyle(int row, int col, const CellStyle& style) {
    Row& r = rows_[row];
    // A style vector is made only for a row that gets a style, and grown to the styled column,
    // like cells.
    if (!r.styles) r.styles = std::make_unique<std::vector<CellStyle>>();
    if (static_cast<int>(r.styles->size()) <= col) r.styles->resize(col + 1);
    (*r.styles)[col] = style;
    Touch(row, col, row, col);
}

CellStyle GridModel::GetCellStyle(int row, int col) const {
    const Row& r = rows_[row];
    if (r.styles && col < static_cast<int>(r.styles->size())) return (*r.styles)[col];
    // With no stored style there are no overriding colours, so data() falls back to the grid's
    // own.
    return {};
}

void GridModel::SetBackColor(const QColor& c) {
    back_ = c;
    // Touch starts at grid row 0, so the header gets a change signal too.
    Touch(0, 0, Rows() - 1, cols_ - 1);
}

void GridModel::SetForeColor(const QColor& c) {
    fore_ = c;
    Touch(0, 0, Rows() - 1, cols_ - 1);
}

void GridModel::SetFixedColors(const QColor& back, const QColor& fore) {
    fixedBack_ = back;
    fixedFore_ = fore;
    Touch(0, 0, Rows() - 1, cols_ - 1);
}

void GridModel::SetColAlignment(int col, int flexAlign) {
    if (col < 0 || col >= cols_) return;
    colAlign_[col] = flexAlign;
    Touch(0, col, Rows() - 1, col);
}

int GridModel::ColAlignment(int col) const {
    return col >= 0 && col < cols_ ? colAlign_[col] : kGeneral;
}

void GridModel::SetFixedAlignment(int col, int flexAlign) {
    if (col < 0 || col >= cols_) return;
    fixedAlign_[col] = flexAlign;
    // Only the header is signalled.
    if (HeaderRows() > 0) emit headerDataChanged(Qt::Horizontal, col, col);
}

int GridModel::FixedAlignment(int col) const {
    return col >= 0 && col < cols_ ? fixedAlign_[col] : kGeneral;
}

void GridModel::SetMergeCells(int mode) {
    mergeCells_ = mode;
    Touch(0, 0, Rows() - 1, cols_ - 1);
}

void GridModel::SetMergeCol(int col, bool merge) {
    if (col < 0 || col >= cols_) return;
    // Stored as 0 or 1 in a char vector.
    mergeCol_[col] = merge ? 1 : 0;
    Touch(0, col, Rows() - 1, col);
}

bool GridModel::MergeCol(int col) const {
    return col >= 0 && col < cols_ && mergeCol_[col];
}

void GridModel::SetFirstShownRow(int gridRow) {
    if (gridRow == firstShown_) return;
    const int old = firstShown_;
    firstShown_ = gridRow;
    // MergedWithAbove depends on firstShown_, so with merging on both the old and new first rows
    // are signalled; fixed or out-of-range rows are skipped.
    if (mergeCells_ == 0) return;
    for (int row : {old, gridRow})
        if (row >= fixedRows_ && row < Rows()) Touch(row, 0, row, cols_ - 1);
}

bool GridModel::MergedWithAbove(int gridRow, int col) const {
    // Never merges when merging is off, when the column does not merge, for the first non-fixed
    // row or any row above it, or for the first row in view.
    if (mergeCells_ == 0 || !mergeCol_[col] || gridRow <= fixedRows_ || gridRow == firstShown_) return false;
    if (Text(gridRow, col) != Text(gridRow - 1, col)) return false;
    // Mode 1 merges on equal text alone; any other nonzero mode is restricted. For example, in
    // restricted mode with columns 0 and 1 merging, rows (A, x) above (B, x) keep column 1 apart,
    // because column 0 differs.
    if (mergeCells_ == 1) return true;
    // Restricted merging: a cell joins the one above only where the merging columns before it join too.
    for (int c = 0; c < col; ++c)
        if (mergeCol_[c] && Text(gridRow, c) != Text(gridRow - 1, c)) return false;
    return true;
}

Qt::Alignment GridModel::QtAlign(int flexAlign, const QString& text) const {
    Qt::Alignment v = Qt::AlignVCenter;
    switch (flexAlign / 3) {
        case 0:
            v = Qt::AlignTop;
            break;
        case 2:
            v = Qt::AlignBottom;
            break;
        default:
            break;
    }
    // General alignment: trimmed text that reads as a number, such as " 12.5 ", goes right, and
    // anything else goes left, both centred vertically.
    if (flexAlign >= 9) {
        bool number = false;
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    if (flexAlign <= 2) return Qt::AlignLeft | v;
    if (flexAlign <= 5) return Qt::AlignHCenter | v;
    return Qt::AlignRight | v;
}

void GridModel::Touch(int row1, int col1, int row2, int col2) {
    // Nothing is signalled for an empty grid. With a header, a change to grid row 0 signals the
    // header columns and the body starts at grid row 1. For example, Touch(0,0,0,3) signals the
    // header and then stops, since v1 = 0 exceeds v2 = -1.
    if (cols_ == 0 || Rows() == 0) return;
    const int h = HeaderRows();
    if (h > 0 && row1 == 0) {
        emit headerDataChanged(Qt::Horizontal, col1, col2);
        row1 = 1;
    }
    const int v1 = row1 - h;
    const int v2 = row2 - h;
    if (v1 > v2 || v2 < 0) return;
    emit dataChanged(index(v1, col1), index(v2, col2));
}

std::shared_ptr<void> GridModel::TakeRows() {
    beginResetModel();
    // Columns, alignment and colours stay; with fixedRows_ at zero no header is left. The rows go
    // when the last holder of the returned pointer drops it.
    auto taken = std::make_shared<std::vector<Row>>();
    taken->swap(rows_);
    fixedRows_ = 0;
    endResetModel();
    return taken;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Grid rows less the header row, and never negative.
    return std::max(0, Rows() - HeaderRows());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= cols_) return {};
    const int row = ToGridRow(index.row());
    const int col = index.column();
    // A cell counts as fixed when it lies in the fixed rows or in the fixed columns.
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    switch (role) {
        case Qt::DisplayRole:
            // A merged cell shows blank, while EditRole still gives its text.
            return MergedWithAbove(row, col) ? QString() : Text(row, col);
        case Qt::EditRole:
            return Text(row, col);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(QtAlign(fixed ? fixedAlign_[col] : colAlign_[col], Text(row, col)));
        case Qt::BackgroundRole: {
            const CellStyle s = GetCellStyle(row, col);
            // A cell's own colour wins over the grid's or the fixed colour.
            if (s.back) return *s.back;
            return fixed ? fixedBack_ : back_;
        }
        case Qt::ForegroundRole: {
            const CellStyle s = GetCellStyle(row, col);
            if (s.fore) return *s.fore;
            return fixed ? fixedFore_ : fore_;
        }
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Answers only for horizontal sections with a header row: it shows grid row 0 with fixed
    // alignment and fixed colours, without cell styles.
    if (orientation != Qt::Horizontal || HeaderRows() == 0 || section < 0 || section >= cols_ || Rows() == 0)
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return Text(0, section);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(QtAlign(fixedAlign_[section], Text(0, section)));
        case Qt::BackgroundRole:
            return fixedBack_;
        case Qt::ForegroundRole:
            return fixedFore_;
        default:
            return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No edit flag: cells change only through the grid-side calls.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace grid
