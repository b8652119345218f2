/*
 * A month calendar dialog for picking one date. The first showing reads InDate, puts its year and
 * month into two boxes that follow their scroll-bar spinners, and fills a 7×7 grid: a caption row
 * of weekdays and six week rows, with the chosen day painted blue. Editing a box, moving a spinner
 * or pressing Page keys refills the grid and keeps the same day number where the month has it.
 * OutDate runs the dialog modally and hands back RetDate as "yyyy-MM-dd" only when a real day was
 * confirmed; one event filter on every child routes the keys.
 */
#include "shell/frmRiLi.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <climits>

#include "grid/FlexGrid.h"
#include "shell/modPub.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmRiLi.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kYearMin = 1919;
// Also the highest year FillMonth will show.
constexpr int kYearMax = 9999;
constexpr uint32_t kBarColor = 0x808000;      // teal
constexpr uint32_t kSelectedBack = 0xFF0000;  // blue
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr int kGridWidth = 3890;   // twips
constexpr int kGridHeight = 2100;  // seven rows of 300
constexpr int kBarHeight = 435;

// The box's whole text as a number; 0 (no year, no month: no days shown) when it is none ("2O26" is no
// year 2).
int BoxNumber(const QLineEdit* box) {
    // The full int range is allowed here; the callers check the range they need.
    return ui::WholeNumber(box->text(), INT_MIN, INT_MAX).value_or(0);
}

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

frmRiLi::frmRiLi(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmRiLi>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->ImgOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui->ImgCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Takes focus only by click; the grid hands focus to it to get rid of modifier keys.
    ui->txtFocus->setFocusPolicy(Qt::ClickFocus);
    // Typing passes digits only (the key filter below). A paste goes in as every box takes one, and a text
    // that is no year or month shows no days, so OK has nothing to confirm.

    ui::Connect(ui->ImgOk, &QToolButton::clicked, this, [this] { Confirm(); });
    ui::Connect(ui->ImgCancel, &QToolButton::clicked, this, [this] { Cancel(); });
    ui::MakeUpDown(ui->VScrollYear);
    ui::MakeUpDown(ui->VScrollMonth);
    // Spinner to box: the new text goes through textChanged to BoxChanged, which refills the grid.
    // BoxChanged sets the spinner with its signals blocked, so the two never loop.
    ui::Connect(ui->VScrollYear, &QScrollBar::valueChanged, this,
                [this](int v) { ui->txtYear->setText(QString::number(v)); });
    ui::Connect(ui->VScrollMonth, &QScrollBar::valueChanged, this,
                [this](int v) { ui->txtMonth->setText(QString::number(v)); });
    ui::Connect(ui->txtYear, &QLineEdit::textChanged, this,
                [this] { BoxChanged(ui->txtYear, ui->VScrollYear); });
    ui::Connect(ui->txtMonth, &QLineEdit::textChanged, this,
                [this] { BoxChanged(ui->txtMonth, ui->VScrollMonth); });
    ui::Connect(ui->msfGrid, &grid::FlexGrid::RowColChange, this, [this] { GridRowColChange(); });
    ui::Connect(ui->msfGrid, &grid::FlexGrid::Click, this, [this] { GridClick(); });
    ui::Connect(ui->msfGrid, &grid::FlexGrid::DblClick, this, [this] { Confirm(); });

    // The window sees every key before its controls do.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    installEventFilter(this);
}

frmRiLi::~frmRiLi() = default;

// FormLoad runs on the first showing only, so a later exec keeps the month and day last shown
// instead of reading InDate again.
void frmRiLi::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        FormLoad();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// Modal; dateText is changed only when Confirm accepted a date. The second argument is not used.
bool frmRiLi::OutDate(QString& dateText, const QVariant&) {
    exec();
    if (!confirmed_) return false;
    dateText = RetDate;
    return true;
}

// Row-major position: with 7 columns, row 2 column 3 gives 17.
void frmRiLi::faIndex(int row, int col, int& index) const {
    index = row * ui->msfGrid->Cols() + col;
}

void frmRiLi::FormLoad() {
    ArrangeCalendar();
    // While loading_ is set, BoxChanged returns at once, so setting both boxes fills the grid only
    // once, at the end.
    loading_ = true;
    const QString in = vb::Trim(InDate);
    QDate d = in.isEmpty() ? QDate::currentDate() : vb::ParseDate(in);
    // An InDate that does not parse falls back to today.
    if (!d.isValid()) d = QDate::currentDate();
    curDate_ = d;
    // The remembered day number that FillMonth tries to keep when the month changes.
    curDay_ = d.day();
    ui->txtYear->setText(QString::number(d.year()));
    ui->txtMonth->setText(QString::number(d.month()));
    InitSpinners();
    InitDayGrid();
    loading_ = false;
    FillMonth();
    confirmed_ = false;
}

void frmRiLi::ArrangeCalendar() {
    ui::SetBackColor(this, 0x000000);
    ui::SetBackColor(ui->picBar, kBarColor);
    ui->msfGrid->setGeometry(ui::TwipsToPixels(10), ui::TwipsToPixels(kBarHeight + 10),
                             ui::TwipsToPixels(kGridWidth), ui::TwipsToPixels(kGridHeight));
    // Grid plus margins: 4000 × 2655 twips.
    setFixedSize(ui::TwipsToPixels(kGridWidth + 110), ui::TwipsToPixels(kGridHeight + kBarHeight + 120));
}

void frmRiLi::InitSpinners() {
    // The boxes already hold the date's numbers; a year outside the spinner's range stays in its box.
    const QSignalBlocker y(ui->VScrollYear);
    const QSignalBlocker m(ui->VScrollMonth);
    ui->VScrollYear->setRange(kYearMin, kYearMax);
    ui->VScrollYear->setSingleStep(1);
    ui->VScrollYear->setPageStep(1);
    // QScrollBar::setValue clamps to the range, so a box year of 1900 puts the spinner at 1919
    // while the box keeps 1900.
    ui->VScrollYear->setValue(BoxNumber(ui->txtYear));
    ui->VScrollMonth->setRange(1, 12);
    ui->VScrollMonth->setSingleStep(1);
    ui->VScrollMonth->setPageStep(1);
    ui->VScrollMonth->setValue(BoxNumber(ui->txtMonth));
}

void frmRiLi::InitDayGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    g->SetRows(7);
    g->SetCols(7);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    g->SetFormatString(QStringLiteral("^日|^一|^二|^三|^四|^五|^六"));
    g->SetBackColorFixed(0xE0E0E0);
    g->SetForeColorFixed(0x800000);
    g->SetBackColorSel(0x8000000D);
    g->SetForeColorSel(0xFFFFFF);
    g->SetBackColorBkg(0x8000000E);
    g->SetGridColor(0xFFFFFF);
    g->SetGridColorFixed(0xC0C0C0);
    g->SetRowHeightMin(300);
    for (int c = 0; c < 7; ++c) g->SetColWidth(c, 560);
    g->SetScrollBars(grid::flexScrollBarNone);
    g->SetBorderStyle(0);
    g->horizontalHeader()->setSectionsClickable(false);
}

void frmRiLi::FillMonth() {
    // An empty box leaves the grid as it is, e.g. while the user is retyping the year.
    if (ui::BoxText(ui->txtYear).isEmpty() || ui::BoxText(ui->txtMonth).isEmpty()) return;
    const int y = BoxNumber(ui->txtYear);
    const int m = BoxNumber(ui->txtMonth);
    grid::FlexGrid* g = ui->msfGrid;
    g->SetRows(7);
    g->SetCols(7);
    // Non-numbers arrive here as 0 and fall in this branch.
    if (m < 1 || m > 12 || y < 1 || y > kYearMax) {
        // No such month: the grid shows no days, and OK has no day to confirm.
        g->SetRedraw(false);
        for (int r = 1; r < 7; ++r)
            for (int c = 0; c < 7; ++c) g->SetTextMatrix(r, c, QString());
        // Removes the highlight from the last selected cell; savedRow_ and savedCol_ stay as they
        // were.
        PaintCell(savedRow_, savedCol_, false);
        g->SetRedraw(true);
        return;
    }
    const int n = DaysInMonth(static_cast<int16_t>(y), static_cast<int16_t>(m));
    // Qt numbers Monday 1 to Sunday 7, and % 7 maps Sunday to 0, which matches the caption row.
    const int w = QDate(y, m, 1).dayOfWeek() % 7;  // Sunday 0 .. Saturday 6
    // Blanks the cells of row 1 before day 1.
    for (int c = 0; c < w; ++c) g->SetTextMatrix(1, c, QString());
    FillDayCells(w, 1, n, false);
    // Clears every position after the last day; FillDayCells stops once it passes the last row.
    FillDayCells(w, n + 1, 42, true);
    // Keeps the day where the month has it, e.g. 31 becomes 28 in a 28-day month.
    const int d = std::min(curDay_, n);
    const int p = w + d - 1;
    // With day 1 in column w=3 and d=28, p=30 lands on row 5, column 2.
    SelectCell(1 + p / 7, p % 7);
}

// Day k goes to position w+k-1: with w=3, day 1 is at p=4, column 3 of row 1, and day 4 at p=7
// becomes column 6 of row 1.
void frmRiLi::FillDayCells(int w, int first, int last, bool empty) {
    grid::FlexGrid* g = ui->msfGrid;
    for (int k = first; k <= last; ++k) {
        const int p = w + k;
        int col = p % 7;
        int row = p / 7 + 1;
        if (col == 0) {
            col = 6;
            --row;
        } else {
            --col;
        }
        // Stops at the grid's last row, so positions beyond 42 cells are never written.
        if (row > g->Rows() - 1) break;
        int index = 0;
        faIndex(row, col, index);
        g->SetTextMatrix(index / g->Cols(), index % g->Cols(), empty ? QString() : QString::number(k));
    }
}

QString frmRiLi::GetPickedDate() const {
    const int y = BoxNumber(ui->txtYear);
    const int m = BoxNumber(ui->txtMonth);
    const grid::FlexGrid* g = ui->msfGrid;
    // The day comes from the text of the current cell.
    const int d = static_cast<int>(vb::Val(g->TextMatrix(g->Row(), g->Col())));
    // Only a real day of a four-digit year is a date.
    if (y < 1000 || y > kYearMax || !QDate::isValid(y, m, d)) return QString();
    // Zero-padded, e.g. 2026, 3 and 5 give "2026-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

void frmRiLi::PaintCell(int row, int col, bool selected) {
    grid::FlexGrid* g = ui->msfGrid;
    // Cells in the caption row or outside the grid are ignored, so an unset saved cell paints
    // nothing.
    if (row < g->FixedRows() || row >= g->Rows() || col < 0 || col >= g->Cols()) return;
    grid::CellStyle s;
    s.back = ui::VbColor(selected ? kSelectedBack : kWhite);
    s.fore = ui::VbColor(selected ? kWhite : kBlack);
    g->Model()->SetCellStyle(row, col, s);
}

// Makes (row, col) the selected day: the cell left is painted white, the new one blue.
void frmRiLi::SelectCell(int row, int col) {
    grid::FlexGrid* g = ui->msfGrid;
    g->SetRedraw(false);
    PaintCell(savedRow_, savedCol_, false);
    g->SetRow(row);
    g->SetCol(col);
    PaintCell(row, col, true);
    g->SetRedraw(true);
    savedRow_ = row;
    savedCol_ = col;
    // Remembered so that later months keep this day number.
    curDay_ = static_cast<int>(vb::Val(g->TextMatrix(row, col)));
}

void frmRiLi::GridRowColChange() {
    grid::FlexGrid* g = ui->msfGrid;
    const int r = g->Row();
    const int c = g->Col();
    // The caption row and the cells outside the month keep the previous day selected.
    if (r < g->FixedRows() || vb::Trim(g->TextMatrix(r, c)).isEmpty()) {
        // Puts the grid's cursor back on the previously selected day.
        g->SetRow(savedRow_);
        g->SetCol(savedCol_);
        return;
    }
    SelectCell(r, c);
}

void frmRiLi::GridClick() {
    // The selection never spans more than the selected day.
    ui->msfGrid->SetRow(savedRow_);
    ui->msfGrid->SetCol(savedCol_);
}

void frmRiLi::Confirm() {
    const QString picked = GetPickedDate();
    if (picked.isEmpty()) {
        // Nothing valid to confirm: a beep, and the dialog stays open.
        ui::Beep();
        return;
    }
    RetDate = picked;
    confirmed_ = true;
    accept();
}

void frmRiLi::Cancel() {
    reject();
}

void frmRiLi::reject() try {
    // Esc, the Cancel button and the close button all clear the result, so OutDate returns false.
    RetDate.clear();
    confirmed_ = false;
    QDialog::reject();
} catch (...) {
    ui::TellUnhandled();
}

bool frmRiLi::PageKeys(int key, Qt::KeyboardModifiers mods) {
    QScrollBar* spinner = nullptr;
    // Ctrl steps the month and Shift the year; Ctrl wins when both are held. With neither, nothing
    // moves.
    if (mods & Qt::ControlModifier)
        spinner = ui->VScrollMonth;
    else if (mods & Qt::ShiftModifier)
        spinner = ui->VScrollYear;
    if (!spinner) return false;
    // The month does not wrap into the next or previous year.
    const int next = spinner->value() + (key == Qt::Key_PageUp ? 1 : -1);
    // A step out of range does nothing, e.g. month 12 with PageUp.
    if (next < spinner->minimum() || next > spinner->maximum()) return false;
    // The spinner's valueChanged writes the box, and that refills the grid.
    spinner->setValue(next);
    return true;
}

// Changes only the box's text, within the spinner's range: year 9999 with Up stays, and a box
// holding 1900 goes up to 1901 but not down.
void frmRiLi::StepBox(QLineEdit* box, QScrollBar* spinner, int delta) {
    const int n = BoxNumber(box);
    if (delta > 0 && n < spinner->maximum()) box->setText(QString::number(n + 1));
    if (delta < 0 && n > spinner->minimum()) box->setText(QString::number(n - 1));
}

void frmRiLi::BoxChanged(QLineEdit* box, QScrollBar* spinner) {
    if (loading_) return;
    const int n = BoxNumber(box);
    // Only an in-range number moves the spinner. Its signals are blocked, so it does not write
    // back and reformat the text being typed, e.g. "02".
    if (n >= spinner->minimum() && n <= spinner->maximum()) {
        const QSignalBlocker block(spinner);
        spinner->setValue(n);
    }
    const QString t = ui::BoxText(box);
    // The year refills only at four or more characters, so typing "2", "20", "202" does not show
    // those years; the month refills on any text.
    if (box == ui->txtYear ? t.size() >= 4 : !t.isEmpty()) FillMonth();
}

bool frmRiLi::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->txtYear || watched == ui->txtMonth)
            SelectAllText(static_cast<QLineEdit*>(watched));
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const int key = k->key();
    const Qt::KeyboardModifiers mods = k->modifiers();

    // The window's own keys.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter confirms from any control, through the OK button.
        ui::ClickByKey(ui->ImgOk);
        return true;
    }
    if (key == Qt::Key_Escape) {
        ui::ClickByKey(ui->ImgCancel);
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Page keys are always consumed, even when PageKeys changed nothing.
        PageKeys(key, mods);
        return true;
    }
    // Arrows bring focus to the grid first, then still go on to the control that received them.
    if (IsArrow(key) && QApplication::focusWidget() != ui->msfGrid) ui->msfGrid->setFocus();

    // The controls' keys.
    if (watched == ui->txtYear || watched == ui->txtMonth) {
        auto* box = static_cast<QLineEdit*>(watched);
        QScrollBar* spinner = box == ui->txtYear ? ui->VScrollYear : ui->VScrollMonth;
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBox(box, spinner, key == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // Keys that DropsNonDigitKey reports as dropped never reach the box.
        if (DropsNonDigitKey(k)) return true;
    } else if (watched == ui->msfGrid) {
        // With a modifier held the grid gives up the focus, so it never extends its selection.
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
            ui->txtFocus->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
