/*
 * Lays out a calendar board of day cells in seven columns inside a given frame, using the frame's
 * designer labels as templates. The constructor finds the week headers, the first cell (picture,
 * day caption and shift text) and the selection marker, and takes the cell pictures from hidden
 * labels or draws them. InitBoard derives the cell size from the picture, which Arrange relies on.
 * EnsureCells clones further cells from the first, Arrange places them from a starting weekday
 * position, and Select moves the marker over one. Presses on any part of a cell come out as
 * CellPressed. Positions are kept in twips and converted to pixels at each move.
 */
#include "roster/DayBoard.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "ui/Controls.h"
#include "ui/Guard.h"

namespace {
// Cell picture size in twips.
constexpr int kCellWidth = 720;
constexpr int kCellHeight = 600;
// Gap between cells and left margin of the first column.
constexpr int kGap = 60;
constexpr int kLeft = 135;

// Only direct children of the frame are searched, so labels inside nested widgets are not found.
QLabel* Named(QWidget* frame, const QString& name) {
    return frame->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}
}  // namespace

// Fallback cell pictures of 720 by 600 twips: the selected one is amber with a double border, the
// other light grey with a single border.
QPixmap CellPicture(bool selected) {
    QPixmap pm(ui::TwipsToPixels(kCellWidth), ui::TwipsToPixels(kCellHeight));
    pm.fill(selected ? QColor(0xFF, 0xE0, 0x8A) : QColor(0xF7, 0xF7, 0xF7));
    QPainter p(&pm);
    p.setPen(selected ? QColor(0xC0, 0x50, 0x00) : QColor(0x90, 0x90, 0x90));
    // Drawing to width-1 and height-1 keeps the one-pixel outline inside the pixmap; the selected
    // inner rectangle sits one pixel further in.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    if (selected) p.drawRect(1, 1, pm.width() - 3, pm.height() - 3);
    return pm;
}

DayBoard::DayBoard(QWidget* frame, int headerTop, int cellTop)
    : QObject(frame), frame_(frame), headerTop_(headerTop), cellTop_(cellTop) {
    // Headers lblWeek_0 to lblWeek_6 are kept in order if they exist; missing ones are skipped, so
    // headers_ may hold fewer than seven.
    for (int c = 0; c < 7; ++c)
        if (QLabel* l = Named(frame, QStringLiteral("lblWeek_%1").arg(c))) headers_.push_back(l);
    marker_ = Named(frame, QStringLiteral("imgTemp"));
    Cell first{Named(frame, QStringLiteral("imgPlan_0")), Named(frame, QStringLiteral("lblDay_0")),
               Named(frame, QStringLiteral("lblShift_0"))};
    // This check runs only in debug builds, yet the code below dereferences the marker and every
    // part of the first cell.
    Q_ASSERT(first.img && first.day && first.shift && marker_);
    cells_.push_back(first);
    Watch(first);
    // The marker must not take the presses meant for the cell under it.
    marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
    marker_->hide();
    // A designer picture, when present, is used instead of the drawn one; its label is hidden
    // either way.
    if (QLabel* l = Named(frame, QStringLiteral("imgNotSel"))) {
        if (!l->pixmap().isNull()) notSel_ = l->pixmap();
        l->hide();
    }
    if (QLabel* l = Named(frame, QStringLiteral("imgSel"))) {
        if (!l->pixmap().isNull()) sel_ = l->pixmap();
        l->hide();
    }
    if (notSel_.isNull()) notSel_ = CellPicture(false);
    if (sel_.isNull()) sel_ = CellPicture(true);
}

void DayBoard::Watch(const Cell& c) {
    for (QLabel* l : {c.img, c.day, c.shift}) l->installEventFilter(this);
}

int DayBoard::TextWidth(const QString& text) const {
    return static_cast<int>(ui::PixelsToTwips(QFontMetrics(frame_->font()).horizontalAdvance(text)));
}

void DayBoard::MoveTo(QWidget* w, int leftTwips, int topTwips) {
    w->move(ui::TwipsToPixels(leftTwips), ui::TwipsToPixels(topTwips));
}

void DayBoard::InitBoard() {
    // The cell size in twips comes from the unselected picture, so a designer picture of another
    // size changes the spacing of the whole board.
    w_ = static_cast<int>(ui::PixelsToTwips(notSel_.width()));
    h_ = static_cast<int>(ui::PixelsToTwips(notSel_.height()));
    for (size_t c = 0; c < headers_.size(); ++c) {
        QLabel* l = headers_[c];
        l->adjustSize();
        // Each header is centred over its column. With 720-twip cells and a 360-twip text, column
        // 2 starts at 135 + 2 × (720 + 60) = 1695, so the text starts at 1695 + 180 = 1875.
        MoveTo(l, kLeft + static_cast<int>(c) * (w_ + kGap) + (w_ - TextWidth(l->text())) / 2, headerTop_);
    }
    cells_[0].img->setPixmap(notSel_);
    cells_[0].img->setFixedSize(notSel_.size());
}

void DayBoard::UnloadCells() {
    // Cell 0 belongs to the designer and is never deleted; every other cell was created by
    // EnsureCells and is.
    while (cells_.size() > 1) {
        Cell c = cells_.back();
        cells_.pop_back();
        delete c.img;
        delete c.day;
        delete c.shift;
    }
}

void DayBoard::EnsureCells(int count) {
    const Cell first = cells_[0];  // a copy: the vector grows below
    // Only the missing cells are created. New ones copy font and palette from cell 0 (the shift
    // text also copies its style sheet) and stay hidden until Arrange shows them.
    for (int i = CellCount(); i < count; ++i) {
        Cell c;
        c.img = new QLabel(frame_);
        c.img->setObjectName(QStringLiteral("imgPlan_%1").arg(i));
        c.img->setPixmap(notSel_);
        c.img->setFixedSize(notSel_.size());
        c.day = new QLabel(frame_);
        c.day->setObjectName(QStringLiteral("lblDay_%1").arg(i));
        c.day->setFont(first.day->font());
        c.day->setPalette(first.day->palette());
        c.shift = new QLabel(frame_);
        c.shift->setObjectName(QStringLiteral("lblShift_%1").arg(i));
        c.shift->setFont(first.shift->font());
        c.shift->setPalette(first.shift->palette());
        c.shift->setStyleSheet(first.shift->styleSheet());
        c.img->hide();
        c.day->hide();
        c.shift->hide();
        cells_.push_back(c);
        Watch(c);
    }
}

void DayBoard::ClearShifts(int count) {
    // count is clamped to the cells that exist.
    for (int i = 0; i < count && i < CellCount(); ++i) cells_[i].shift->clear();
}

QString DayBoard::ShiftText(int i) const {
    if (i < 0 || i >= CellCount()) return QString();
    // As stored: '晚班 ' and ' 晚班' are two shifts, and a day left alone is written back as it was.
    return cells_[i].shift->text();
}

void DayBoard::CentreShift(int i) {
    Cell& c = cells_[i];
    c.shift->adjustSize();
    // A name wider than its cell is cut at the cell's edges: a label reaching into the next cell would
    // take the presses meant for that cell. The caption itself keeps the whole name.
    const int cellLeft = ui::TwipsToPixels(c.left);
    const int cellRight = ui::TwipsToPixels(c.left + w_);
    // The text is centred and shifted right by kGap, but never placed left of the cell. For a
    // 900-twip name in a 720-twip cell, (720 − 900) / 2 + 60 = −30, so the label starts at the
    // cell's left edge.
    const int left =
        std::max(cellLeft, ui::TwipsToPixels(c.left + (w_ - TextWidth(c.shift->text())) / 2 + kGap));
    const int width = std::max(0, std::min(c.shift->width(), cellRight - left));
    // The shift text sits 340 twips below the cell top, and its height is cut at the cell's
    // bottom.
    const int top = ui::TwipsToPixels(c.top + 340);
    const int height = std::max(0, std::min(c.shift->height(), ui::TwipsToPixels(c.top + h_) - top));
    c.shift->setGeometry(left, top, width, height);
}

void DayBoard::SetShift(int i, const QString& text) {
    if (i < 0 || i >= CellCount()) return;
    cells_[i].shift->setText(text);
    CentreShift(i);
}

void DayBoard::SetDayCaption(int i, const QString& text) {
    if (i < 0 || i >= CellCount()) return;
    cells_[i].day->setText(text);
}

QString DayBoard::DayCaption(int i) const {
    return i < 0 || i >= CellCount() ? QString() : cells_[i].day->text();
}

void DayBoard::Arrange(int count, int firstPos) {
    // firstPos is the board position of cell 0, so p % 7 gives the column and p / 7 the row. For
    // example, firstPos 3 and i 5 give p 8, which is column 1, row 1, with left = 135 + 780 = 915
    // for 720-twip cells.
    for (int i = 0; i < count && i < CellCount(); ++i) {
        Cell& c = cells_[i];
        const int p = firstPos + i;
        c.left = kLeft + (p % 7) * (w_ + kGap);
        c.top = cellTop_ + (p / 7) * (h_ + kGap);
        MoveTo(c.img, c.left, c.top);
        c.img->show();
        c.day->adjustSize();
        // The day caption is centred 40 twips below the cell top. Both texts are raised above the
        // picture so they stay visible.
        MoveTo(c.day, c.left + (w_ - TextWidth(c.day->text())) / 2, c.top + 40);
        c.day->show();
        c.day->raise();
        CentreShift(i);
        c.shift->show();
        c.shift->raise();
    }
    // Cells may have moved, so any marker from an earlier selection is hidden.
    marker_->hide();
}

int DayBoard::CellTop(int i) const {
    // An index out of range gives the top of the first row.
    if (i < 0 || i >= CellCount()) return cellTop_;
    return cells_[i].top;
}

void DayBoard::Select(int i) {
    if (i < 0 || i >= CellCount()) return;
    const Cell& c = cells_[i];
    // The marker takes the size and position of the cell's picture.
    marker_->setPixmap(sel_);
    marker_->setGeometry(c.img->geometry());
    marker_->show();
    // Over the picture, under the texts of the cell.
    marker_->raise();
    c.day->raise();
    c.shift->raise();
}

// A press on a cell's picture, day label or shift label emits that cell's index and is consumed;
// every other event passes on to QObject.
bool DayBoard::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < CellCount(); ++i) {
            const Cell& c = cells_[i];
            if (watched == c.img || watched == c.day || watched == c.shift) {
                emit CellPressed(i);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
