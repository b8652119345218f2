#include "grid/FlexGrid.h"

#if VORENTA_JEMALLOC
#include <jemalloc/jemalloc.h>
#endif

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

#include "ui/Controls.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

#if VORENTA_JEMALLOC
// Read by jemalloc as the program starts, before its first allocation: an arena made afterwards keeps a
// freed stretch of 8 MB and more for the allocator's threads to give back with the rest (see
// StartGivingBackInTheBackground), instead of its being given back at once by the thread that freed it,
// the window thread too.
const char* malloc_conf = "oversize_threshold:0";
#endif

namespace grid {

namespace {

// From this many rows a grid that goes frees its cells and its recordset on a worker thread: freeing
// hundreds of thousands of texts one by one would hold the window thread for most of a second after its
// window closed. Rows a grid replaces or removes go there from GridModel::kReleaseRows on.
constexpr int kFreeAsideRows = 20000;
// After this many rows freed, once nothing else waits to be freed, the memory they held goes back to the
// system: the allocator keeps what was freed for the program otherwise, and a year of daily rows is a
// gigabyte and more.
constexpr size_t kGiveBackRows = 20000;

#if defined(__SANITIZE_THREAD__)
// The hand-over to the releasing thread, told to the thread sanitizer: one for every piece of work, of
// whatever kind, as the pool's queue orders them all alike.
char handedOver;
#endif

// Hands work to the releasing thread, to run after everything this thread did before and after the work
// handed over before it. The pool's queue and its single thread order them; the thread sanitizer cannot see
// inside Qt, which is not built for it, and is told.
template <class F>
void OnReleaser(QThreadPool* releaser, F work) {
#if defined(__SANITIZE_THREAD__)
    std::function<void()> run = [work = std::move(work)]() mutable {
        __tsan_acquire(&handedOver);
        work();
        // The next piece of work, on whichever thread the pool runs it, comes after this one.
        __tsan_release(&handedOver);
    };
    __tsan_release(&handedOver);
    releaser->start(std::move(run));
#else
    releaser->start(std::move(work));
#endif
}

// The releasing thread's pool. Its signal asks the window thread to give memory back: the call it queues is
// made, queued and freed by Qt alone, so nothing of the program's own is handed back between the threads.
class ReleasingPool : public QThreadPool {
    Q_OBJECT
public:
    using QThreadPool::QThreadPool;
    // The last piece of work may still be asking through the signal, which reads the pool: it ends before
    // the pool goes. Qt's pool waits for its threads as it goes, out of the thread sanitizer's sight; the
    // wait here is told to it, as everything handed over ends with the mark.
    ~ReleasingPool() override {
        waitForDone();
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(&handedOver);
#endif
    }

signals:
    void GiveBackAsked();
};

std::atomic<int>& Waiting() {
    static std::atomic<int> waiting{0};
    return waiting;
}

// Rows freed since memory was last given back; the releasing thread's own.
size_t& Freed() {
    static size_t freed = 0;
    return freed;
}

std::mutex& GivenBackLock() {
    static std::mutex lock;
    return lock;
}
FlexGrid::GivenBack& LastGivenBack() {
    static FlexGrid::GivenBack last;
    return last;
}

// Frees the rows at once, as fast as the allocator goes: a refresh over a year of daily rows must find the
// memory of the rows the one before replaced free again. The window thread, whose arena the blocks go back
// to, does not wait behind it: they go through this thread's own cache, a batch at a time under the lock
// of their size alone, and none of this gives memory back to the system.
template <class Rows>
void FreeNow(Rows& rows) {
    Rows().swap(rows);
}

// The program allocates through jemalloc, not the C library's allocator: giving freed memory back to the
// system there (malloc_trim) walks the whole heap holding the lock every allocation of the window thread
// needs, seconds for a year of daily rows, and the window thread painted nothing meanwhile. jemalloc's own
// threads give back what has not been used again for a while, a few pages at a time, taking no lock an
// allocation waits for; a purge asked for gives back all of it at once the same way. Nothing else gives
// memory back, and never the window thread:
// - the allocator's threads run from the program's start, before any list is filled: until they run,
//   whichever thread allocates gives back what is due as it goes, and the window thread would give back
//   the memory a fill let go of in the middle of the next click;
// - the thread the program starts on, its window thread, allocates from an arena made once the allocator
//   has read its settings (malloc_conf above): the first arena, made before, gives back any freed stretch
//   of 8 MB and more at once, on the thread that freed it.
// Built without jemalloc (for the sanitizers), freed memory stays with the program for its own later use.
bool StartGivingBackInTheBackground() {
#if VORENTA_JEMALLOC
    bool on = true;
    if (mallctl("background_thread", nullptr, nullptr, &on, sizeof on) != 0) return false;
    unsigned arena = 0;
    size_t size = sizeof arena;
    if (mallctl("arenas.create", &arena, &size, nullptr, 0) != 0) return false;
    return mallctl("thread.arena", nullptr, nullptr, &arena, sizeof arena) == 0;
#else
    return false;
#endif
}
// Before main, on the thread main runs on, in every program that shows lists.
[[maybe_unused]] const bool kGivingBackInTheBackground = StartGivingBackInTheBackground();

void GiveBackNow() {
    const auto start = std::chrono::steady_clock::now();
#if VORENTA_JEMALLOC
    const std::string purge = "arena." + std::to_string(MALLCTL_ARENAS_ALL) + ".purge";
    mallctl(purge.c_str(), nullptr, nullptr, nullptr, 0);
#endif
    const std::lock_guard<std::mutex> hold(GivenBackLock());
    ++LastGivenBack().count;
    LastGivenBack().start = start;
    LastGivenBack().end = std::chrono::steady_clock::now();
}

// On the window thread: has the memory freed given back on the releasing thread once neither a wait nor
// another request has been seen for two seconds: memory a refresh or the next batch of a deletion would
// use again at once is not given back and faulted in anew.
bool& GiveBackAsked() {
    static bool asked = false;
    return asked;
}
bool& QuietSinceAsked() {
    static bool quiet = false;
    return quiet;
}

void GiveBackWhenQuiet() {
    if (ui::WaitWindow() || ui::InsideRepaint()) QuietSinceAsked() = false;
    if (!QuietSinceAsked()) {
        // Looked at again in two seconds; timers fire only once a wait is over.
        QuietSinceAsked() = true;
        QTimer::singleShot(2000, qApp, ui::Guard([] { GiveBackWhenQuiet(); }));
        return;
    }
    GiveBackAsked() = false;
    QThreadPool* releaser = FlexGrid::Releaser();
    if (!releaser) return;
    OnReleaser(releaser, [] {
        // Rows handed over since are freed first and ask again.
        if (Waiting() > 0 || Freed() == 0) return;
        Freed() = 0;
        GiveBackNow();
    });
}

void GiveBack() {
    QuietSinceAsked() = false;
    if (GiveBackAsked()) return;
    GiveBackAsked() = true;
    GiveBackWhenQuiet();
}

// Frees what a grid let go of on the releasing thread (the caller's reference being the last one, or else
// whoever holds it last frees it); without that thread, here. Once nothing else waits to be freed, a large
// amount freed goes back to the system.
void FreeAside(std::shared_ptr<std::vector<GridModel::Row>> rows, ado::RecordsetPtr rs, size_t count) {
    auto* releaser = static_cast<ReleasingPool*>(FlexGrid::Releaser());
    if (!releaser) return;
    ++Waiting();
    OnReleaser(releaser, [releaser, rows = std::move(rows), rs = std::move(rs), count]() mutable {
        if (rows) FreeNow(*rows);
        rows.reset();
        // A snapshot no one else reads any more is this thread's to free; one read elsewhere stays whole.
        std::vector<std::vector<QVariant>> snapshot = ado::TakeRowsIfLast(std::move(rs));
        FreeNow(snapshot);
        Freed() += count;
        if (--Waiting() > 0 || Freed() < kGiveBackRows) return;
        emit releaser->GiveBackAsked();
    });
}

// The rows of a recordset a grid lets go of: many go to the releasing thread, few are freed here.
void LetGoOf(ado::RecordsetPtr rs) {
    if (!rs) return;
    const size_t count = rs->Rows().size();
    if (count >= static_cast<size_t>(GridModel::kReleaseRows)) FreeAside(nullptr, std::move(rs), count);
}

QString CssColor(uint32_t v) {
    return ui::VbColor(v).name(QColor::HexRgb);
}

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    model_->SetRelease([](std::shared_ptr<std::vector<GridModel::Row>> rows) {
        const size_t count = rows->size();
        FreeAside(std::move(rows), nullptr, count);
    });
    setModel(model_);
    colWidth_.assign(model_->Cols(), -1);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // A click on a caption chooses no rows: they are chosen in the grid's body only.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ui::Connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnViewSelection(); });
    ui::Connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { OnViewSelection(); });
    ui::Connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowTopRow(); });
    ui::Connect(model_, &QAbstractItemModel::modelReset, this, [this] { FollowTopRow(); });
    ui::Connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { FollowTopRow(); });
    ApplyStyle();
    ApplyRowHeight();
    SyncView();
}

FlexGrid::~FlexGrid() {
    // A list emptied by a deletion still holds the recordset it was filled from.
    if (Rows() < kFreeAsideRows) {
        LetGoOf(std::move(recordset_));
        return;
    }
    // The grid follows its model no more; the views see it emptied.
    model_->disconnect(this);
    const size_t rows = static_cast<size_t>(Rows());
    FreeAside(std::static_pointer_cast<std::vector<GridModel::Row>>(model_->TakeRows()),
              std::move(recordset_), rows);
}

bool FlexGrid::GivesMemoryBack() {
#if VORENTA_JEMALLOC
    return true;
#else
    return false;
#endif
}

FlexGrid::GivenBack FlexGrid::LastGiveBack() {
    const std::lock_guard<std::mutex> hold(GivenBackLock());
    return LastGivenBack();
}

QThreadPool* FlexGrid::Releaser() {
    // One thread of its own, not the application's pool, whose threads the painting of windows takes too.
    // It belongs to the application, which waits for it as it ends.
    static QPointer<ReleasingPool> pool;
    if (!pool && QCoreApplication::instance()) {
        pool = new ReleasingPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        ui::Connect(
            pool.data(), &ReleasingPool::GiveBackAsked, pool.data(), [] { GiveBack(); },
            Qt::QueuedConnection);
    }
    return pool;
}

void FlexGrid::CheckCell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        throw std::out_of_range("grid cell (" + std::to_string(row) + ", " + std::to_string(col) +
                                ") is outside the grid");
}

void FlexGrid::SetRows(int n) {
    syncing_ = true;
    model_->SetRows(n);
    syncing_ = false;
    ClampSelection();
    SyncView();
}

void FlexGrid::SetCols(int n) {
    syncing_ = true;
    model_->SetCols(n);
    syncing_ = false;
    const int old = static_cast<int>(colWidth_.size());
    colWidth_.resize(std::max(n, 0), -1);
    for (int c = old; c < Cols(); ++c) setColumnHidden(c, false);
    ApplyColWidths();
    ClampSelection();
    SyncView();
}

void FlexGrid::SetFixedRows(int n) {
    syncing_ = true;
    model_->SetFixedRows(n);
    syncing_ = false;
    horizontalHeader()->setVisible(model_->HeaderRows() > 0);
    ApplyColWidths();
    ClampSelection();
    SyncView();
}

void FlexGrid::SetFixedCols(int n) {
    model_->SetFixedCols(n);
}

QString FlexGrid::TextMatrix(int row, int col) const {
    CheckCell(row, col);
    return model_->Text(row, col);
}

QVariant FlexGrid::RowData(int row) const {
    CheckCell(row, 0);
    return model_->Data(row);
}

void FlexGrid::SetRowData(int row, const QVariant& value) {
    CheckCell(row, 0);
    model_->SetData(row, value);
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text) {
    CheckCell(row, col);
    model_->SetText(row, col, text);
}

QString FlexGrid::Text() const {
    return TextMatrix(row_, col_);
}
void FlexGrid::SetText(const QString& text) {
    SetTextMatrix(row_, col_, text);
}

QString FlexGrid::Clip() const {
    return model_->Block(row_, col_, rowSel_, colSel_);
}

void FlexGrid::SetClip(const QString& text) {
    model_->SetBlock(row_, col_, rowSel_, colSel_, text);
}

void FlexGrid::SetFormatString(const QString& format) {
    formatString_ = format;
    // Row captions after ';' are not used by the system's grids.
    const QString cols = format.section(QLatin1Char(';'), 0, 0);
    const QStringList parts = cols.split(QLatin1Char('|'));
    SetCols(static_cast<int>(parts.size()));
    const QFontMetrics fm(horizontalHeader()->font());
    for (int c = 0; c < parts.size(); ++c) {
        QString caption = parts[c];
        int align = flexAlignLeftCenter;
        if (!caption.isEmpty()) {
            const QChar mark = caption[0];
            if (mark == QLatin1Char('^')) align = flexAlignCenterCenter;
            if (mark == QLatin1Char('>')) align = flexAlignRightCenter;
            if (mark == QLatin1Char('^') || mark == QLatin1Char('<') || mark == QLatin1Char('>'))
                caption.remove(0, 1);
        }
        model_->SetColAlignment(c, align);
        model_->SetFixedAlignment(c, align);
        if (Rows() > 0) model_->SetText(0, c, caption);
        // The captions are padded with blanks to make room for the column's values, counted in the
        // half-width cells of the system's original font, where a blank is as wide as a digit. Measured as
        // digits, the padding keeps a date or a time whole in any font.
        QString measured = caption;
        measured.replace(QLatin1Char(' '), QLatin1Char('0'));
        SetColWidth(c, static_cast<int>(ui::PixelsToTwips(fm.horizontalAdvance(measured) + 8)));
    }
}

void FlexGrid::AddItem(const QString& item, int index) {
    if (index < 0 || index > Rows()) index = Rows();
    syncing_ = true;
    model_->InsertRow(index, item);
    syncing_ = false;
    ClampSelection();
    SyncView();
}

bool FlexGrid::RemoveItem(int index) {
    if (index < 0 || index >= Rows()) return false;
    if (index >= FixedRows() && Rows() - FixedRows() <= 1) return false;
    syncing_ = true;
    model_->RemoveRow(index);
    syncing_ = false;
    ClampSelection();
    SyncView();
    return true;
}

bool FlexGrid::RemoveItems(int index, int count) {
    if (count <= 0 || index < FixedRows() || index + count > Rows()) return false;
    if (Rows() - FixedRows() - count < 1) return false;
    syncing_ = true;
    model_->RemoveRows(index, count);
    syncing_ = false;
    ClampSelection();
    SyncView();
    return true;
}

void FlexGrid::SetRow(int row) {
    CheckCell(row, std::max(0, std::min(col_, Cols() - 1)));
    row_ = rowSel_ = row;
    colSel_ = col_;
    noneChosen_ = row < FixedRows();
    SyncView();
}

void FlexGrid::SetCol(int col) {
    CheckCell(std::max(0, std::min(row_, Rows() - 1)), col);
    col_ = colSel_ = col;
    rowSel_ = row_;
    SyncView();
}

void FlexGrid::SetRowSel(int row) {
    CheckCell(row, std::max(0, std::min(col_, Cols() - 1)));
    rowSel_ = row;
    noneChosen_ = std::max(row_, rowSel_) < FixedRows();
    SyncView();
}

void FlexGrid::SetColSel(int col) {
    CheckCell(std::max(0, std::min(row_, Rows() - 1)), col);
    colSel_ = col;
    SyncView();
}

int FlexGrid::TopRow() const {
    const int v = rowAt(0);
    return v < 0 ? FixedRows() : model_->ToGridRow(v);
}

void FlexGrid::SetTopRow(int row) {
    const int v = model_->ToViewRow(row);
    if (v >= 0) verticalScrollBar()->setValue(v);
}

void FlexGrid::SelectNone() {
    if (FixedRows() <= 0 || Rows() <= 0) return;
    row_ = rowSel_ = 0;
    colSel_ = col_;
    noneChosen_ = true;
    SyncView();
}

void FlexGrid::SetSelectionMode(int mode) {
    selectionMode_ = mode;
    setSelectionBehavior(mode == flexSelectionByRow      ? QAbstractItemView::SelectRows
                         : mode == flexSelectionByColumn ? QAbstractItemView::SelectColumns
                                                         : QAbstractItemView::SelectItems);
    SyncView();
}

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid column outside the grid");
    if (colWidth_[col] >= 0) return colWidth_[col];
    return static_cast<int>(ui::PixelsToTwips(horizontalHeader()->defaultSectionSize()));
}

void FlexGrid::SetColWidth(int col, int twips) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid column outside the grid");
    colWidth_[col] = twips < 0 ? -1 : twips;
    setColumnHidden(col, twips == 0);
    if (twips > 0) horizontalHeader()->resizeSection(col, std::max(1, ui::TwipsToPixels(twips)));
    if (twips < 0) horizontalHeader()->resizeSection(col, horizontalHeader()->defaultSectionSize());
}

void FlexGrid::FitColumnWidth(int col, const QString& text) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid column outside the grid");
    // The text with the cell's margins on both sides and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int px = fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
    if (ColWidth(col) > 0 && ui::TwipsToPixels(ColWidth(col)) >= px) return;
    SetColWidth(col, static_cast<int>(ui::PixelsToTwips(px)));
}

void FlexGrid::SetColAlignment(int col, int flexAlign) {
    if (col < 0 || col >= Cols()) throw std::out_of_range("grid column outside the grid");
    model_->SetColAlignment(col, flexAlign);
}

int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= Rows()) throw std::out_of_range("grid row outside the grid");
    const int v = model_->ToViewRow(row);
    const int px = v < 0 ? horizontalHeader()->height() : rowHeight(v);
    return static_cast<int>(ui::PixelsToTwips(px));
}

void FlexGrid::SetRowHeightMin(int twips) {
    rowHeightMin_ = std::max(0, twips);
    ApplyRowHeight();
}

void FlexGrid::SetRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    setUpdatesEnabled(on);
    if (on) {
        if (pendingSync_) SyncView();
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
}

void FlexGrid::SetBackColor(uint32_t v) {
    backColor_ = v;
    model_->SetBackColor(ui::VbColor(v));
}
void FlexGrid::SetBackColorBkg(uint32_t v) {
    backColorBkg_ = v;
    ApplyStyle();
}
void FlexGrid::SetBackColorFixed(uint32_t v) {
    backColorFixed_ = v;
    ApplyStyle();
}
void FlexGrid::SetForeColorFixed(uint32_t v) {
    foreColorFixed_ = v;
    ApplyStyle();
}
void FlexGrid::SetForeColor(uint32_t v) {
    foreColor_ = v;
    model_->SetForeColor(ui::VbColor(v));
}
void FlexGrid::SetGridColor(uint32_t v) {
    gridColor_ = v;
    ApplyStyle();
}
void FlexGrid::SetGridColorFixed(uint32_t v) {
    gridColorFixed_ = v;
    ApplyStyle();
}
void FlexGrid::SetBackColorSel(uint32_t v) {
    backColorSel_ = v;
    ApplyStyle();
}
void FlexGrid::SetForeColorSel(uint32_t v) {
    foreColorSel_ = v;
    ApplyStyle();
}

void FlexGrid::SetAllowUserResizing(int v) {
    allowUserResizing_ = v;
    const bool cols = v == flexResizeColumns || v == flexResizeBoth;
    const bool rows = v == flexResizeRows || v == flexResizeBoth;
    horizontalHeader()->setSectionResizeMode(cols ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(rows ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void FlexGrid::SetScrollBars(int v) {
    scrollBars_ = v;
    const bool h = v == flexScrollBarHorizontal || v == flexScrollBarBoth;
    const bool vert = v == flexScrollBarVertical || v == flexScrollBarBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void FlexGrid::SetAppearance(int v) {
    appearance_ = v;
    ApplyStyle();
}

void FlexGrid::SetBorderStyle(int v) {
    borderStyle_ = v;
    ApplyStyle();
}

uint32_t FlexGrid::CellBackColor() const {
    CheckCell(row_, col_);
    const CellStyle s = model_->GetCellStyle(row_, col_);
    if (!s.back) return 0;
    const QColor c = *s.back;
    return ui::RGB(c.red(), c.green(), c.blue());
}

void FlexGrid::StyleFilledCells(const std::function<void(CellStyle&)>& change) {
    CheckCell(row_, col_);
    // FillStyle repeat applies a cell property to the whole selection, single to the current cell only.
    const bool repeat = fillStyle_ == flexFillRepeat;
    const int r1 = repeat ? std::min(row_, rowSel_) : row_;
    const int r2 = repeat ? std::max(row_, rowSel_) : row_;
    const int c1 = repeat ? std::min(col_, colSel_) : col_;
    const int c2 = repeat ? std::max(col_, colSel_) : col_;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            CellStyle s = model_->GetCellStyle(r, c);
            change(s);
            model_->SetCellStyle(r, c, s);
        }
}

void FlexGrid::SetCellBackColor(uint32_t v) {
    StyleFilledCells([v](CellStyle& s) { s.back = ui::VbColor(v); });
}

uint32_t FlexGrid::CellForeColor() const {
    CheckCell(row_, col_);
    const CellStyle s = model_->GetCellStyle(row_, col_);
    if (!s.fore) return 0;
    const QColor c = *s.fore;
    return ui::RGB(c.red(), c.green(), c.blue());
}

void FlexGrid::SetCellForeColor(uint32_t v) {
    StyleFilledCells([v](CellStyle& s) { s.fore = ui::VbColor(v); });
}

QColor FlexGrid::CellBackColorShown(int row, int col) const {
    CheckCell(row, col);
    const int v = model_->ToViewRow(row);
    if (v < 0) return ui::VbColor(backColorFixed_);
    return model_->data(model_->index(v, col), Qt::BackgroundRole).value<QColor>();
}

int FlexGrid::Left() const {
    return static_cast<int>(ui::PixelsToTwips(x()));
}
int FlexGrid::Top() const {
    return static_cast<int>(ui::PixelsToTwips(y()));
}
int FlexGrid::Width() const {
    return static_cast<int>(ui::PixelsToTwips(width()));
}
int FlexGrid::Height() const {
    return static_cast<int>(ui::PixelsToTwips(height()));
}

QRect FlexGrid::CurrentCellRect() const {
    if (row_ < 0 || row_ >= Rows() || col_ < 0 || col_ >= Cols()) return {};
    const int v = model_->ToViewRow(row_);
    const QHeaderView* h = horizontalHeader();
    if (v < 0) {
        // The header row: its sections sit in the header above the viewport.
        return QRect(h->pos().x() + h->sectionViewportPosition(col_), h->pos().y(), h->sectionSize(col_),
                     h->height());
    }
    // The cell with its share of the grid lines, as the control measures it.
    const QRect r(columnViewportPosition(col_), rowViewportPosition(v), columnWidth(col_), rowHeight(v));
    return r.translated(viewport()->pos());
}

int FlexGrid::CellLeft() const {
    return static_cast<int>(ui::PixelsToTwips(CurrentCellRect().x()));
}
int FlexGrid::CellTop() const {
    return static_cast<int>(ui::PixelsToTwips(CurrentCellRect().y()));
}
int FlexGrid::CellWidth() const {
    return static_cast<int>(ui::PixelsToTwips(CurrentCellRect().width()));
}
int FlexGrid::CellHeight() const {
    return static_cast<int>(ui::PixelsToTwips(CurrentCellRect().height()));
}

void FlexGrid::SetRecordset(ado::RecordsetPtr rs) {
    // The recordset replaced goes with the rows it filled: a large one is freed off the window thread.
    if (recordset_ != rs) LetGoOf(std::move(recordset_));
    recordset_ = std::move(rs);
    const int fixed = FixedRows();
    int cols = Cols();
    // Made as the model keeps them, so that it takes them over at once.
    std::vector<GridModel::Row> rows;
    const auto add = [&rows](std::vector<QString> cells) {
        rows.emplace_back();
        rows.back().cells = std::move(cells);
    };
    if (recordset_ && recordset_->State() == ado::adStateOpen) {
        const QStringList& names = recordset_->Columns();
        cols = static_cast<int>(names.size());
        const auto& data = recordset_->Rows();
        rows.reserve(data.size() + fixed + 1);
        for (int f = 0; f < fixed; ++f)
            add(f == 0 ? std::vector<QString>(names.begin(), names.end()) : std::vector<QString>());
        size_t n = 0;
        filling_ = {0, static_cast<qint64>(data.size())};
        for (const auto& src : data) {
            if ((++n & 255) == 0) {
                filling_.done = static_cast<qint64>(n);
                ui::KeepPainted();
            }
            std::vector<QString> cells;
            cells.reserve(src.size());
            for (const QVariant& v : src) cells.push_back(vb::CStr(v));
            add(std::move(cells));
        }
    } else {
        for (int f = 0; f < fixed; ++f) {
            std::vector<QString> cells;
            for (int c = 0; c < cols && f == 0; ++c) cells.push_back(model_->Text(0, c));
            add(std::move(cells));
        }
    }
    filling_ = {};
    if (static_cast<int>(rows.size()) == fixed) rows.emplace_back();
    syncing_ = true;
    model_->Reset(cols, std::move(rows));
    syncing_ = false;
    colWidth_.resize(cols, -1);
    for (int c = 0; c < cols; ++c) setColumnHidden(c, false);
    ApplyColWidths();
    row_ = rowSel_ = noneChosen_ ? 0 : fixed;
    col_ = colSel_ = 0;
    ClampSelection();
    SyncView();
}

void FlexGrid::mousePressEvent(QMouseEvent* e) try {
    // The right button pops up menus over the selection; it does not move it.
    if (e->button() != Qt::RightButton) QTableView::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    emit MouseDown(e->button(), e->modifiers(), static_cast<int>(ui::PixelsToTwips(p.x())),
                   static_cast<int>(ui::PixelsToTwips(p.y())));
} catch (...) {
    ui::TellUnhandled();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e) try {
    if (e->button() != Qt::RightButton) QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit Click();
} catch (...) {
    ui::TellUnhandled();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) try {
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) emit DblClick();
} catch (...) {
    ui::TellUnhandled();
}

void FlexGrid::changeEvent(QEvent* e) try {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) ApplyRowHeight();
} catch (...) {
    ui::TellUnhandled();
}

// A merged block scrolled partly out of view shows its text in its first row still in view.
void FlexGrid::FollowTopRow() {
    model_->SetFirstShownRow(model_->ToGridRow(std::max(0, rowAt(0))));
}

void FlexGrid::ClampSelection() {
    const int maxRow = std::max(0, Rows() - 1);
    const int maxCol = std::max(0, Cols() - 1);
    row_ = std::clamp(row_, 0, maxRow);
    rowSel_ = std::clamp(rowSel_, 0, maxRow);
    col_ = std::clamp(col_, 0, maxCol);
    colSel_ = std::clamp(colSel_, 0, maxCol);
}

void FlexGrid::SyncView() {
    if (!redraw_) {
        pendingSync_ = true;
        return;
    }
    pendingSync_ = false;
    syncing_ = true;
    // Moving the current cell must not scroll: the grid scrolls only through TopRow or the user.
    const int hv = horizontalScrollBar()->value();
    const int vv = verticalScrollBar()->value();
    QItemSelectionModel* sm = selectionModel();
    const int h = model_->HeaderRows();
    const int r1 = std::max(std::min(row_, rowSel_), h);
    const int r2 = std::max(row_, rowSel_);
    if (Rows() <= h || Cols() == 0 || r2 < h) {
        sm->clearSelection();
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int c1 = std::min(col_, colSel_);
        const int c2 = std::max(col_, colSel_);
        const int curRow = std::max(row_, h);
        sm->setCurrentIndex(model_->index(model_->ToViewRow(curRow), col_), QItemSelectionModel::NoUpdate);
        QItemSelection sel(model_->index(model_->ToViewRow(r1), c1),
                           model_->index(model_->ToViewRow(r2), c2));
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionMode_ == flexSelectionByRow) flags |= QItemSelectionModel::Rows;
        if (selectionMode_ == flexSelectionByColumn) flags |= QItemSelectionModel::Columns;
        sm->select(sel, flags);
    }
    horizontalScrollBar()->setValue(hv);
    verticalScrollBar()->setValue(vv);
    syncing_ = false;
}

void FlexGrid::OnViewSelection() {
    if (syncing_) return;
    const QModelIndex cur = selectionModel()->currentIndex();
    const QItemSelection selection = selectionModel()->selection();
    const int oldRow = row_, oldCol = col_, oldRowSel = rowSel_, oldColSel = colSel_;
    // What the grid takes as chosen is what the view highlights. The range that holds the current cell,
    // else (a step of the view between moving the cursor and highlighting) the one range there is.
    const QItemSelectionRange* range = nullptr;
    for (const QItemSelectionRange& r : selection) {
        if (cur.isValid() && r.contains(cur)) {
            range = &r;
            break;
        }
    }
    if (!range && !selection.isEmpty()) range = &selection.first();
    if (range) {
        const QItemSelectionRange& r = *range;
        const bool inRange = cur.isValid() && r.contains(cur);
        // The current index is the moving end of the user's selection, the opposite corner its anchor; a
        // current cell inside the block (the whole grid selected) keeps the block whole.
        if (inRange && (cur.row() == r.top() || cur.row() == r.bottom())) {
            rowSel_ = model_->ToGridRow(cur.row());
            row_ = model_->ToGridRow(cur.row() == r.top() ? r.bottom() : r.top());
        } else {
            row_ = model_->ToGridRow(r.top());
            rowSel_ = model_->ToGridRow(r.bottom());
        }
        if (inRange && (cur.column() == r.left() || cur.column() == r.right())) {
            colSel_ = cur.column();
            col_ = cur.column() == r.left() ? r.right() : r.left();
        } else {
            col_ = r.left();
            colSel_ = r.right();
        }
        if (selectionMode_ == flexSelectionByRow) {
            col_ = 0;
            colSel_ = Cols() - 1;
        }
        noneChosen_ = false;
        if (!cur.isValid()) {
            // A click after nothing was chosen: the keys go on from the cell chosen.
            syncing_ = true;
            selectionModel()->setCurrentIndex(model_->index(model_->ToViewRow(rowSel_), colSel_),
                                              QItemSelectionModel::NoUpdate);
            syncing_ = false;
        }
    } else if (FixedRows() > 0) {
        // Nothing highlighted (the view made its first cell current by itself when it got the focus by the
        // keyboard, or the highlight went with a click beside the rows): no row is chosen, and the arrow
        // keys start from the top again.
        row_ = rowSel_ = 0;
        colSel_ = col_;
        noneChosen_ = true;
        if (cur.isValid()) {
            syncing_ = true;
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            syncing_ = false;
        }
    } else if (cur.isValid()) {
        row_ = rowSel_ = model_->ToGridRow(cur.row());
        col_ = colSel_ = cur.column();
    }
    if (row_ != oldRow || col_ != oldCol) emit RowColChange();
    if (row_ != oldRow || col_ != oldCol || rowSel_ != oldRowSel || colSel_ != oldColSel) emit SelChange();
}

void FlexGrid::ApplyStyle() {
    const QString border = borderStyle_ == 0 ? QStringLiteral("none")
                                             : QStringLiteral("1px solid %1")
                                                   .arg(appearance_ == 0 ? QStringLiteral("#000000")
                                                                         : QStringLiteral("#808080"));
    setStyleSheet(
        QStringLiteral("QTableView { background-color: %1; gridline-color: %2;"
                       " selection-background-color: %3; selection-color: %4; border: %5; }"
                       " QHeaderView::section { background-color: %6; color: %7; border: 0px;"
                       " border-right: 1px solid %8; border-bottom: 1px solid %8; padding: 0px 2px; }")
            .arg(CssColor(backColorBkg_), CssColor(gridColor_), CssColor(backColorSel_),
                 CssColor(foreColorSel_), border, CssColor(backColorFixed_), CssColor(foreColorFixed_),
                 CssColor(gridColorFixed_)));
    model_->SetFixedColors(ui::VbColor(backColorFixed_), ui::VbColor(foreColorFixed_));
    model_->SetBackColor(ui::VbColor(backColor_));
    model_->SetForeColor(ui::VbColor(foreColor_));
}

void FlexGrid::ApplyColWidths() {
    for (int c = 0; c < Cols(); ++c) {
        const int w = colWidth_[c];
        setColumnHidden(c, w == 0);
        if (w > 0) horizontalHeader()->resizeSection(c, std::max(1, ui::TwipsToPixels(w)));
    }
}

void FlexGrid::ApplyRowHeight() {
    const int natural = fontMetrics().height() + 4;
    const int px = std::max(natural, ui::TwipsToPixels(rowHeightMin_));
    verticalHeader()->setDefaultSectionSize(px);
    horizontalHeader()->setMinimumHeight(px);
}

}  // namespace grid

#include "FlexGrid.moc"
