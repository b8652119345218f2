#pragma once

#include <QDialog>
#include <memory>

#include "calc/modCalcForms.h"

namespace Ui {
class frmCalSu;
}

// Chooses a month and a scope and starts the monthly statistics; after a run it shows the monthly list
// for that month and scope and unloads itself.
class frmCalSu : public QDialog {
    Q_OBJECT
public:
    explicit frmCalSu(QWidget* parent = nullptr);
    ~frmCalSu() override;

    void cmdSaveClose_Click();
    void cmdClose_Click();

private:
    ScopeControls Scope() const;

    std::unique_ptr<Ui::frmCalSu> ui;
    CalcFormKeys* keys_ = nullptr;
};
