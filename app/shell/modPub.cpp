/*
 * Shared helpers for the forms: choosing combo items, turning Enter into Tab, filtering keys,
 * disabling forms, checking date and time boxes, INI and file access, and grid styling, filling
 * and row removal. The functions keep no state of their own; they act on the widget they are given
 * or on the focused one. The hour and minute readers feed ReadTimeBoxes, which builds its text
 * only after both boxes pass. Both row-removal helpers use DataRowToRemove to turn kCurrentRow
 * into the grid's current row and to reject fixed or out-of-range rows.
 */
#include "shell/modPub.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

#include "ini/Ini.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "vbrt/Vb.h"

// ---- Input and validation ----

void SelectComboByItemData(QComboBox* combo, int32_t value) {
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        const qlonglong data = combo->itemData(i).toLongLong();
        // Item data is compared by its absolute value, so an item stored as -5 is chosen for value
        // 5. The first match wins, and no match leaves nothing chosen (index -1).
        if ((data < 0 ? -data : data) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(-1);
}

void SelectComboByText(QComboBox* combo, const QString& text) {
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        // Only the item text is trimmed; `text` is compared as given, so spaces around it never
        // match.
        if (vb::Trim(combo->itemText(i)) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(-1);
}

void SelectAllText(QLineEdit* box) {
    if (box) box->setSelection(0, static_cast<int>(box->text().size()));
}

void EnterToTab(int16_t& keyCode) {
    if (keyCode != 13) return;
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    // Only Enter (13) acts, and keyCode is left unchanged. The Tab press goes to the focused
    // widget and moves the focus. The release then goes to whichever widget has the focus
    // afterwards.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (QApplication::focusWidget()) QApplication::sendEvent(QApplication::focusWidget(), &release);
}

int16_t FilterKeyAscii(int16_t& keyAscii, const QString& allowed, bool allowBackspace) {
    QString set = allowed.toUpper();
    if (allowBackspace) set += QChar(8);
    // The key is read as one UTF-16 unit and matched without regard to case, so "a" passes when
    // `allowed` holds "A". A rejected key beeps and gives 0; the argument itself is not changed.
    const QChar typed = QChar(static_cast<char16_t>(static_cast<uint16_t>(keyAscii))).toUpper();
    if (keyAscii != 0 && set.contains(typed, Qt::CaseInsensitive)) return keyAscii;
    ui::Beep();
    return 0;
}

bool DropsNonDigitKey(const QKeyEvent* key) {
    // Control and Alt combinations always pass, and so do keys with no character (KeyAscii 0).
    // Only a typed character that is neither a digit nor backspace is dropped.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    int16_t ascii = ui::KeyAscii(key);
    return ascii != 0 && FilterKeyAscii(ascii, QStringLiteral("0123456789"), true) == 0;
}

void DisableForm(QWidget* form) {
    if (!form) return;
    form->setEnabled(false);
    form->setCursor(Qt::WaitCursor);
}

void EnableForm(QWidget* form) {
    if (!form) return;
    form->setEnabled(true);
    form->unsetCursor();
}

bool CheckDateRange(const QString& startDate, const QString& endDate) {
    const QString title = QStringLiteral("检查日期");
    if (startDate.isEmpty() || endDate.isEmpty()) {
        ui::MsgBox(QStringLiteral("日期不能为空!"), ui::vbInformation | ui::vbOKOnly, title);
        return false;
    }
    // The dates are compared as plain text, which orders them correctly only when both share one
    // fixed-width, year-first form such as 0000-00-00. Equal dates pass.
    if (QString::compare(startDate, endDate, Qt::CaseSensitive) > 0) {
        ui::MsgBox(QStringLiteral("起始日期不能大于截止日期!"), ui::vbInformation | ui::vbOKOnly, title);
        return false;
    }
    return true;
}

int16_t DaysInMonth(int16_t year, int16_t month) {
    if (month == 2) {
        // Leap years follow the Gregorian rule: a year divisible by 100 is a leap year only when
        // it is also divisible by 400.
        if (year % 400 == 0) return 29;
        if (year % 100 == 0) return 28;
        return year % 4 == 0 ? 29 : 28;
    }
    // Through July, odd months have 31 days; from August on, even months do. So month 7 gives 31,
    // month 8 gives 31 and month 9 gives 30.
    const bool odd = (month % 2) != 0;
    if (month < 8) return odd ? 31 : 30;
    return odd ? 30 : 31;
}

namespace {

std::optional<int> ReadRange(QLineEdit* box, int high, const QString& message) {
    // An empty box is hour or minute 0, as the time built from the boxes takes it.
    return ui::ReadNumberBox(box, 0, high, message, QStringLiteral("系统提示"), 0);
}

std::optional<int> ReadHour(QLineEdit* box) {
    return ReadRange(box, 23, QStringLiteral("不合法的小时数，合法的小时范围为0-23"));
}

std::optional<int> ReadMinute(QLineEdit* box) {
    // The message says "小时范围" for minutes too; it is the system's fixed text.
    return ReadRange(box, 59, QStringLiteral("不合法的分钟数，合法的小时范围为0-59"));
}

}  // namespace

bool CheckHourText(QLineEdit* box) {
    return ReadHour(box).has_value();
}

bool CheckMinuteText(QLineEdit* box) {
    return ReadMinute(box).has_value();
}

std::optional<QString> ReadTimeBoxes(QLineEdit* hour, QLineEdit* minute) {
    const std::optional<int> h = ReadHour(hour);
    if (!h) return std::nullopt;
    const std::optional<int> m = ReadMinute(minute);
    if (!m) return std::nullopt;
    // When both boxes are empty the result is an empty string rather than "00:00", so a blank time
    // stays blank. With only one box empty, that box counts as 0: hour 7 and an empty minute give
    // "07:00".
    if (ui::BoxText(hour).isEmpty() && ui::BoxText(minute).isEmpty()) return QString();
    // Each part is padded to two digits: 7 and 5 give "07:05".
    return QStringLiteral("%1:%2").arg(*h, 2, 10, QLatin1Char('0')).arg(*m, 2, 10, QLatin1Char('0'));
}

double BoxTextNumber(const QString& text) {
    // Every text ReadNumberBox takes is one DecimalNumber reads, to the same number.
    if (const std::optional<double> v = ui::DecimalNumber(text)) return *v;
    // Text that DecimalNumber rejects falls back to vb::Val's reading.
    return vb::Val(text);
}

// ---- INI and files ----

namespace {
// Values are read into a buffer of 256 characters.
constexpr int kIniBuffer = 255;
}  // namespace

double ReadIniNumber(const QString& section, const QString& key, const QString& iniFile) {
    // A missing key reads as the text None, which then goes through vb::Val like any other value.
    // Longer values are cut to 255 characters.
    const QString value = ini::ReadString(iniFile, section, key, QStringLiteral("None")).left(kIniBuffer);
    return vb::Val(value);
}

QString ReadIniString(const QString& section, const QString& key, const QString& iniFile) {
    // The value is cut to 255 characters first, then at its first NUL.
    return StripNull(ini::ReadString(iniFile, section, key, QString()).left(kIniBuffer));
}

QString StripNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

bool WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& iniFile) {
    return ini::WriteString(iniFile, section, key, value);
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(path);
    // A name holding * or ? is treated as a pattern: the result is true when any plain file in
    // that folder matches it. Without such characters, hidden files and folders count as absent.
    if (fi.fileName().contains(QLatin1Char('*')) || fi.fileName().contains(QLatin1Char('?'))) {
        const QDir dir = fi.dir();
        return !dir.entryList(QStringList{fi.fileName()}, QDir::Files).isEmpty();
    }
    return fi.isFile() && !fi.isHidden();
}

QString AskSaveFileName(QFileDialog* dialog, const QVariant& defaultName) {
    if (!dialog) return QString();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(vb::Text(defaultName));
    // Cancelling, or accepting with no file selected, gives an empty string.
    if (dialog->exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// ---- Grids ----

void SetGridStyle(grid::FlexGrid* grid, bool highlighted) {
    if (!grid) return;
    // The grid needs at least one row before that row can be made fixed as the header.
    if (grid->Rows() < 1) grid->SetRows(1);
    grid->SetFixedRows(1);
    grid->SetBackColor(highlighted ? 0x80000018 : 0xFFFFFF);
    grid->SetBackColorBkg(highlighted ? 0x80000018 : 0xFFFFFF);
    grid->SetBackColorFixed(highlighted ? 0xC0E0FF : 0xE0E0E0);
    grid->SetForeColorFixed(highlighted ? 0xC00000 : 0x80000012);
    grid->SetForeColor(0);
    grid->SetGridColor(highlighted ? 0x808080 : 0xE0E0E0);
    grid->SetGridColorFixed(highlighted ? 0x808080 : 0xE0E0E0);
    grid->SetAllowUserResizing(grid::flexResizeColumns);
    grid->SetScrollBars(grid::flexScrollBarBoth);
    // Appearance is set only for the highlighted style; otherwise the grid keeps its own.
    if (highlighted) grid->SetAppearance(0);
    grid->SetBorderStyle(0);
}

void SetHGridStyle(grid::FlexGrid* grid, bool highlighted) {
    // Styles the grid exactly as SetGridStyle does.
    SetGridStyle(grid, highlighted);
}

void SetGridSelColors(grid::FlexGrid* grid) {
    if (!grid) return;
    grid->SetForeColorSel(0xFFFFFF);
    grid->SetBackColorSel(0x800000);
}

void SetHGridSelColors(grid::FlexGrid* grid) {
    SetGridSelColors(grid);
}

void FillGridFromClip(grid::FlexGrid* grid, const QString& text, int32_t& rows, int16_t& cols) {
    if (!grid) return;
    // A list refilled after a deletion still has no row chosen: the user picks one.
    const bool noneChosen = grid->NothingChosen();
    // The grid is first cut to its fixed rows, so a `rows` count at or below them leaves the list
    // empty. `rows` and `cols` are totals that include the fixed row.
    grid->SetRows(grid->FixedRows());
    if (rows <= grid->FixedRows()) return;
    // Drawing is switched off only when it is on. Because this comes after the early return, every
    // path that switches it off also switches it on again at the end.
    if (grid->Redraw()) grid->SetRedraw(false);
    grid->SetRows(rows);
    grid->SetCols(cols);
    grid->SetRow(grid->FixedRows());
    grid->SetCol(0);
    // The selection spans every data cell so that SetClip fills the whole grid from the first data
    // cell. The cursor then goes back to that cell.
    grid->SetRowSel(grid->Rows() - 1);
    grid->SetColSel(grid->Cols() - 1);
    grid->SetClip(text);
    grid->SetRow(grid->FixedRows());
    grid->SetCol(0);
    if (noneChosen) grid->SelectNone();
    grid->SetRedraw(true);
}

namespace {

// The data row a removal names, or -1 when it names none.
int32_t DataRowToRemove(const grid::FlexGrid* grid, int32_t row) {
    if (row == kCurrentRow) row = grid->Row();
    return row >= grid->FixedRows() && row < grid->Rows() ? row : -1;
}

}  // namespace

bool RemoveGridRow(grid::FlexGrid* grid, int32_t row) {
    if (!grid) return false;
    row = DataRowToRemove(grid, row);
    if (row < 0) return false;
    // The last data row is dropped by shrinking Rows to the fixed rows rather than through
    // RemoveItem.
    if (grid->Rows() == grid->FixedRows() + 1) {
        grid->SetRows(grid->FixedRows());
        return true;
    }
    return grid->RemoveItem(row);
}

bool RemoveHGridRow(grid::FlexGrid* grid, int32_t row) {
    if (!grid) return false;
    row = DataRowToRemove(grid, row);
    if (row < 0) return false;
    if (grid->Rows() == grid->FixedRows() + 1) {
        // This grid keeps one data row instead: its last row is emptied rather than removed.
        ClearHGridRow(grid);
        return true;
    }
    return grid->RemoveItem(row);
}

void ClearHGridRow(grid::FlexGrid* grid) {
    if (!grid) return;
    // The grid is cut to two rows, which takes one fixed row. Row 1 is cleared only from the first
    // non-fixed column on, so fixed columns keep their text.
    grid->SetRows(2);
    for (int c = grid->FixedCols(); c < grid->Cols(); ++c) grid->SetTextMatrix(1, c, QString());
}

void PlaceTextOnCell(grid::FlexGrid* grid, QLineEdit* box) {
    if (!grid || !box) return;
    // The cell's position is given in twips and converted to pixels. It is mapped from the grid
    // into the box's window and then into the box's parent, so the box covers the cell wherever
    // that parent sits; a box without a parent gets global coordinates.
    QPoint topLeft(ui::TwipsToPixels(grid->CellLeft()), ui::TwipsToPixels(grid->CellTop()));
    QWidget* container = box->parentWidget();
    topLeft = container ? grid->mapTo(container->window(), topLeft) : grid->mapToGlobal(topLeft);
    if (container) topLeft = container->mapFrom(container->window(), topLeft);
    box->setGeometry(topLeft.x(), topLeft.y(), ui::TwipsToPixels(grid->CellWidth()),
                     ui::TwipsToPixels(grid->CellHeight()));
    // The box takes the cell's text, is raised above its siblings and gets the focus, ready for
    // editing.
    box->setText(grid->Text());
    box->setVisible(true);
    box->raise();
    box->setFocus();
}
