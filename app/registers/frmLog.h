#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "ado/Recordset.h"

class QFileDialog;
class QMenu;
class QToolBar;

namespace Ui {
class frmLog;
}

// The log of the collection runs (T_Log) in a recordset-bound grid: empty until a refresh or a search,
// then deleted from (the selected rows or every listed row), printed and previewed. It never writes a
// log row.
class frmLog : public QWidget {
    Q_OBJECT
public:
    explicit frmLog(QWidget* parent = nullptr);
    ~frmLog() override;

    // Every log row again, after the user confirms.
    void DoRefresh();

    void tlbMain_ButtonClick(const QString& key);
    void FindRecords();
    void DeleteRecords(bool IsAll);
    void PrintList(bool printAtOnce);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void InitGrid();
    void ShowResult(ado::RecordsetPtr rs);
    bool HasRecord() const;
    bool DeleteRows(bool IsAll);

    std::unique_ptr<Ui::frmLog> ui;
    QToolBar* tlbMain = nullptr;
    QMenu* mnuEdit = nullptr;
    int16_t DeletedCount = 0;
    std::vector<int> widths_;  // column widths of InitGrid, kept over each rebinding
};
