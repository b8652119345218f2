#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

#include "calc/modCalcForms.h"

namespace Ui {
class frmCalLi;
}

// Chooses a period and a scope and starts the daily calculation; after a run it shows the daily-record
// list for that period and scope and unloads itself.
class frmCalLi : public QDialog {
    Q_OBJECT
public:
    explicit frmCalLi(QWidget* parent = nullptr);
    ~frmCalLi() override;

    // The date shortcuts relative to `today`; the buttons use the current date.
    void SetShortcutDates(const QString& which, const QDate& today);
    void cmdSaveClose_Click();
    void cmdClose_Click();

private:
    ScopeControls Scope() const;

    std::unique_ptr<Ui::frmCalLi> ui;
    CalcFormKeys* keys_ = nullptr;
};
