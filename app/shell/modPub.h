#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "grid/FlexGrid.h"

class QComboBox;
class QFileDialog;
class QKeyEvent;
class QLineEdit;
class QWidget;

// Shared procedures of every form: input conventions and checks, INI and file helpers, grid helpers.

// ---- Input and validation ----

// Selects the first entry whose item data (Qt::UserRole), taken as an absolute value, equals value;
// no entry (index -1) when none does.
void SelectComboByItemData(QComboBox* combo, int32_t value);
// Selects the first entry whose text, trimmed of blanks, equals text exactly (text itself is not trimmed).
void SelectComboByText(QComboBox* combo, const QString& text);
// Selects the box's whole text.
void SelectAllText(QLineEdit* box);
// With key code 13 (Enter), moves the focus to the next control in tab order, as a Tab keystroke would.
void EnterToTab(int16_t& keyCode);
// The character code to keep: keyAscii when its character (case ignored) is in allowed, or is Backspace
// (8) with allowBackspace; otherwise a beep and 0.
int16_t FilterKeyAscii(int16_t& keyAscii, const QString& allowed, bool allowBackspace);
// The key filter of a box that takes digits: true, after a beep, for a character typed that is no digit
// and no Backspace. A key held with Ctrl or Alt passes, so a paste (Ctrl+V) lands in the box as in every
// other box: the save reads what it brings, whole, and names the box if it is no number it may take.
bool DropsNonDigitKey(const QKeyEvent* key);
// Locks a form (disabled, hourglass pointer) during a long operation, and unlocks it.
void DisableForm(QWidget* form);
void EnableForm(QWidget* form);
// True when both dates ("yyyy-mm-dd") are given and the start is not after the end; otherwise a message.
bool CheckDateRange(const QString& startDate, const QString& endDate);
int16_t DaysInMonth(int16_t year, int16_t month);
// True when the box holds an hour 0..23 (minute 0..59) as its whole text (ui::ReadNumberBox; an empty box
// is 0); otherwise a message and False, with the box focused and selected.
bool CheckHourText(QLineEdit* box);
bool CheckMinuteText(QLineEdit* box);
// "hh:mm" of an hour and a minute box, each read by its check above, the hour first: an empty box beside a
// filled one counts as "00", so a time is stored whole; two empty boxes (blanks alone are empty) give no
// time, an empty text. Nullopt when a check refused its box (told, the box focused).
std::optional<QString> ReadTimeBoxes(QLineEdit* hour, QLineEdit* minute);
// The number a number box's text gives a save: as its check read it (ui::ReadNumberBox, the blanks at the
// ends aside, a wide one too, so "　5" is 5 and never 0), else as Val reads it (a stored value the box shows
// unchanged, no check read it); 0 for none.
double BoxTextNumber(const QString& text);

// ---- INI and files ----

// The value's leading number; 0 for a missing file, section or key, an empty value or one without a number.
double ReadIniNumber(const QString& section, const QString& key, const QString& iniFile);
// The value's text; empty when missing. Values are cut to 255 characters.
QString ReadIniString(const QString& section, const QString& key, const QString& iniFile);
QString StripNull(const QString& text);
// Writes value under key in section, creating what is missing. Returns false when the file cannot be
// written (ini::LastError says why; the file is then as it was).
bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& iniFile);
// True for an ordinary file (folders and hidden files are missing); a name with wildcards exists when any
// ordinary file matches it.
bool FileExists(const QString& path);
// Shows the caller's save dialog (title, filter and default suffix set beforehand) with defaultName
// filled in; the chosen name, or the empty text when the user cancelled.
QString AskSaveFileName(QFileDialog* dialog, const QVariant& defaultName);

// ---- Grids ----
// The grid's common look; every list follows it with SetGridSelColors.
void SetGridStyle(grid::FlexGrid* grid, bool highlighted);
void SetHGridStyle(grid::FlexGrid* grid, bool highlighted);
void SetGridSelColors(grid::FlexGrid* grid);
void SetHGridSelColors(grid::FlexGrid* grid);
// Loads a row text block; rows = the total row count wanted (fixed rows included), cols the column count.
void FillGridFromClip(grid::FlexGrid* grid, const QString& text, int32_t& rows, int16_t& cols);
// Removes one data row, or all data rows when only one is left; kCurrentRow: the current row. A row that
// is not a data row of the grid is refused (false) and nothing is removed.
constexpr int32_t kCurrentRow = -1;
bool RemoveGridRow(grid::FlexGrid* grid, int32_t row = kCurrentRow);
// The same for the bound grid, which keeps one blank data row instead of none.
bool RemoveHGridRow(grid::FlexGrid* grid, int32_t row = kCurrentRow);
// Header and one blank data row.
void ClearHGridRow(grid::FlexGrid* grid);
// Removes the current data row of any grid-like object, or all data rows when only one is left.
template <class Grid>
void RemoveGridRowLate(Grid* grid) {
    if (grid->FixedRows() + 1 == grid->Rows())
        grid->SetRows(grid->FixedRows());
    else
        grid->RemoveItem(grid->Row());
}
// Lays box (which shares the grid's parent) over the current cell, fills it with the cell's text,
// shows it and gives it the focus.
void PlaceTextOnCell(grid::FlexGrid* grid, QLineEdit* box);
