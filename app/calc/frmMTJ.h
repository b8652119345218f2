#pragma once

#include <QPointer>
#include <memory>

#include "calc/frmMTJE.h"
#include "calc/modCalcList.h"

namespace Ui {
class frmMTJ;
}

// The monthly statistics rows of a condition, one row per employee and month; rows are corrected in the
// editor beside the list.
class frmMTJ : public CalcListWindow {
    Q_OBJECT
public:
    explicit frmMTJ(QWidget* parent = nullptr);
    ~frmMTJ() override;

    frmMTJE* Editor() const { return eFRMEDIT; }
    void eFRMEDIT_EForEdit(const MTJEditValues& v);

protected:
    void OpenEditor(int row) override;

private:
    std::unique_ptr<Ui::frmMTJ> ui;
    QPointer<frmMTJE> eFRMEDIT;
};
