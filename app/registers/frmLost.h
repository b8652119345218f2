#pragma once

#include <QWidget>
#include <memory>

#include "core/mdlConst.h"

class QAction;
class QFileDialog;
class QMenu;
class QToolBar;
class clsTransLost;

namespace Ui {
class frmLost;
}

// The swipes the collection rejected (T_TransLost). The user types an employee id into a row, which fills
// the card, name and department from the employee register, and re-files the row as an accepted swipe:
// the insert into T_Trans and the deletion from T_TransLost are one transaction. Rows are also deleted,
// searched, exported, printed and previewed.
class frmLost : public QWidget {
    Q_OBJECT
public:
    explicit frmLost(QWidget* parent = nullptr);
    ~frmLost() override;

    void tlbMain_ButtonClick(const QString& key);
    void RefreshAll();
    void FindRecords();
    // BTN_SAVE: the current row into T_Trans; false when nothing was filed.
    bool RefileCurrentRow();
    void DeleteRecords(bool IsAll);
    void PrintList(bool printAtOnce);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void InitGrid();
    bool HasRecord() const;
    bool DeleteRows(bool IsAll);
    // Deletes the T_TransLost row of a grid row and shows a refusal (in use is its own message only for
    // selected rows); the grid row stays.
    eDB_RESULT DeleteStored(clsTransLost& lost, int row, bool IsAll);
    void RemoveRow(int row);
    void OpenEditBox();
    void CommitEdit();
    void ShowCount();

    std::unique_ptr<Ui::frmLost> ui;
    QToolBar* tlbMain = nullptr;
    QMenu* mnuEdit = nullptr;
    QFileDialog* cmDialog = nullptr;
    QString OldEmpID;
    int mouseRow_ = -1;  // the grid row under the last mouse press
};
