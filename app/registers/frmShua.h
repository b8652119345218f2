#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "ado/Recordset.h"

class QAction;
class QFileDialog;
class QMenu;
class QToolBar;

namespace Ui {
class frmShua;
}

// The accepted swipes (T_Trans) in a recordset-bound grid: empty until a refresh or a search, then
// deleted from row by row, exported, printed, previewed; the collection window opens from here.
class frmShua : public QWidget {
    Q_OBJECT
public:
    explicit frmShua(QWidget* parent = nullptr);
    ~frmShua() override;

    // Every swipe again, after the user confirms.
    void DoRefresh();

    void tlbMain_ButtonClick(const QString& key);
    void mnuEditDel_Click();
    void mnuEditPrint_Click();
    void mnuPreview_Click();
    void FindRecords();
    void OpenCollection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void ArrangeControls();
    void InitGrid();
    void ShowResult(ado::RecordsetPtr rs);
    bool HasRecord() const;
    bool DeleteSelectedRows();
    void PrintList(bool printAtOnce);

    std::unique_ptr<Ui::frmShua> ui;
    QToolBar* tlbMain = nullptr;
    QMenu* mnuEdit = nullptr;
    QFileDialog* cmDialog = nullptr;
    int16_t DeletedCount = 0;
    std::vector<int> widths_;  // column widths of InitGrid, kept over each rebinding
};
