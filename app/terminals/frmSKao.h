#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "terminals/CollectProgress.h"
#include "terminals/SwipeCollector.h"

namespace grid {
class FlexGrid;
}

namespace Ui {
class frmSKao;
}

// The swipe collection window: terminals are moved from the registered ones (msfHad) to the chosen ones
// (msfSel), a run reads the chosen terminals in that order and files their swipes, and column 6 of the
// chosen list tells how each went. Command1 files the staged swipes of the last run that were never filed.
// While a run waits for a terminal the window stays painted and cmdCancel ends the run.
class frmSKao : public QDialog, private CollectView {
    Q_OBJECT
public:
    explicit frmSKao(QWidget* parent = nullptr);
    ~frmSKao() override;

    // The run over the chosen terminals; false when none is chosen or the run could not complete.
    bool CollectFromTerminals();

private:
    void Form_Load();
    void InitTerminalGrid(grid::FlexGrid* grid, bool WithStatus);
    void LoadTerminals();
    void UpdateButtons();
    void MoveTerminalRows(grid::FlexGrid* source, grid::FlexGrid* target, bool All);
    void RemoveTerminalRow(grid::FlexGrid* grid, int row);

    void cmdAdd_Click();
    void cmdAddAll_Click();
    void cmdDel_Click();
    void cmdDelAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Command1_Click();
    QStringList Problems() const;

    // CollectView
    void Busy(bool on) override;
    void HoldInput(bool on);
    void ShowProgress(const QString& caption, float max) override;
    void SetProgress(float value) override;
    void CloseProgress() override;
    void TerminalResult(int index, const QString& text) override;
    void Status(const QString& text) override;
    void Message(const QString& prompt, int buttons, const QString& title) override;

    void closeEvent(QCloseEvent* e) override;
    void reject() override;

    std::unique_ptr<Ui::frmSKao> ui;
    CollectProgress progress_;
    // The run in progress: while it is set, cmdCancel cancels it instead of closing the form.
    SwipeCollector* running_ = nullptr;
    std::vector<CollectOutcome> outcomes_;
    // The addresses of the terminals of the last run, in its order (as outcomes_).
    std::vector<QString> runAddresses_;
    bool cancelled_ = false;
};
