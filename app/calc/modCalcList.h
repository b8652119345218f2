#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/mdlConst.h"
#include "grid/FlexGrid.h"

class CalcFormKeys;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;

// The frame of the daily-record list and the monthly statistics list: toolbar, grid bound to the rows a
// condition finds, find through the query builder, edit in an editor beside the list, delete of the
// selected rows, export, print and preview, and the calculation dialog. Each list states its kind,
// columns and editor; everything else is here. Opened from the menu, a list shows no rows.
class CalcListWindow : public QWidget {
    Q_OBJECT
public:
    explicit CalcListWindow(QWidget* parent = nullptr);
    ~CalcListWindow() override;

    // Shows the rows the WHERE fragment finds; an empty fragment asks first and becomes " 1=1 ".
    void DoRefresh(QString& where);
    // The same for callers that hand the condition over as it is (the calculation dialogs).
    void DoRefreshWith(const QString& where);
    void FindRecords();
    // A row to act on: not the header alone, not the one blank row of an empty result.
    bool HasRecord() const;
    void DeleteSelected();  // asks, then deletes the selected rows
    void EditCurrentRow();
    void PrintList(bool printAtOnce);
    void ExportList();
    void OpenCalculation();
    // Runs a toolbar button's command by its key.
    void ButtonClick(const QString& key);

    grid::FlexGrid* Grid() const { return grid_; }
    QToolBar* ToolBar() const { return tlbMain_; }
    QMenu* EditMenu() const { return mnuEdit_; }
    QFileDialog* FileDialog() const { return cmDialog_; }

protected:
    struct Setup {
        eQUERY_KIND kind;
        const char* table;  // the table a deletion takes the rows' records from
        int cols;
        int idCol;
        QString format;
        std::vector<int> mergeCols;
        QString reportKey;
        QString calcWindow;  // the calculation dialog's window name
        QString calcTip;     // tool tip and menu caption of the calculation
        QString editTip;
        std::vector<int> hourCols;  // shown with at most two decimals; the editor gets the stored value
        // The table's columns a cell shows verbatim (its text is the stored value's text), by grid column,
        // and those shown verbatim except that 0 shows empty: what a deletion expects to find. Hours
        // (rounded), formatted dates and yes/no flags are not among them.
        std::vector<std::pair<const char*, int>> shownCols;
        std::vector<std::pair<const char*, int>> nonZeroCols;
        std::vector<int> keyCols;  // the cells that name a row in a message (an employee and his day)
        std::vector<const char*> hourColumns;  // the table's columns of hourCols, in their order
        // Flags shown as 是 or blank, by grid column; any other cell shows a stored value no flag reads.
        std::vector<std::pair<const char*, int>> flagCols;
        bool dated = false;  // the rows have a day (F_Date), shown formatted
    };
    // Call from the derived constructor after its setupUi.
    void Init(const Setup& setup, grid::FlexGrid* grid, QFrame* fraBar, QFrame* fraList, QLabel* lblCount,
              QLabel* lblMsg);
    // Opens the editor for the current row (HasRecord holds).
    virtual void OpenEditor(int row) = 0;
    // After every fill (refresh or find).
    virtual void AfterFill() {}
    // After a row was read again from the database.
    virtual void AfterRowShown(int /*row*/) {}
    // The data row whose id cell holds id; -1 when none.
    int RowOfId(int64_t id) const;
    // The stored value of an hours cell, whatever its display rounds it to.
    double HourValue(int row, int col) const;
    // Shows an edited hours value and keeps it as the stored one.
    void SetHourCell(int row, int col, double value);
    // After an editor's save: the row of that record shows it as stored, every column read again through
    // the list's own search (a number renumbered meanwhile, the stored name). A failed read is told and the
    // row keeps what it shows.
    void ShowSavedRow(int64_t id);

    int32_t DeletedCount = 0;

private:
    void ShowRecordset(ado::RecordsetPtr rs);
    void DeleteSelectedRows();
    // Shows the stored records of these ids in their rows again, as a refresh would; a row whose record is
    // gone leaves the list. Runs under the caller's wait window; returns why the records could not be read
    // (the rows not read stay as they were), empty when they were.
    QString ShowStoredRows(const std::vector<int64_t>& ids);
    // A row as a message names it.
    QString RowKey(int row) const;
    // The row listing each record, by its id; the blank row of an empty result lists none. Kept painted
    // under the caller's wait window: a year's list has hundreds of thousands of rows.
    QHash<int64_t, int> RowsById() const;
    // Names the cells of the number columns whose stored value is no number (they show it as stored) or a
    // number beyond what they show, by row and column, for TellOddCells to tell once the list is shown.
    void NoteOddCells(const ado::Recordset& rs);
    // Names the rows listed whose day is no date as the runs read it (storedvalues::ReadDate): the list shows
    // it formatted, as another text. Read from the table.
    void NoteOddDays();
    // A number column as a message names it: its heading and its stored column.
    QString Heading(const ado::Recordset& rs, int col) const;
    void TellOddCells();
    void RoundHourCells();
    void RoundHourRow(int row);
    static std::pair<qint64, int> HourKey(qint64 id, int col) { return {id, col}; }

    Setup setup_;
    grid::FlexGrid* grid_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QLabel* lblMsg_ = nullptr;
    QToolBar* tlbMain_ = nullptr;
    QMenu* mnuEdit_ = nullptr;
    QFileDialog* cmDialog_ = nullptr;
    CalcFormKeys* keys_ = nullptr;
    QHash<std::pair<qint64, int>, double> storedHours_;
    // The wait window's count while the list is read, listed and checked.
    QString Counted() const;
    // How far the rows just listed are checked (their hours rounded, odd values noted), for the wait
    // window's count; total 0 when no check goes on.
    grid::FlexGrid::Filling checked_;
    QStringList oddCells_;   // (id, column) -> the hours cell's value as stored
    QString oddDaysUnread_;  // why NoteOddDays could not read, for TellOddCells
};
