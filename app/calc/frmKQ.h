#pragma once

#include <QPointer>
#include <memory>

#include "calc/frmKQE.h"
#include "calc/modCalcForms.h"
#include "calc/modCalcList.h"

namespace Ui {
class frmKQ;
}

// The daily attendance records of a condition, one row per employee and day; absent and abnormal days
// show their type cell coloured. Records are corrected in the editor beside the list.
class frmKQ : public CalcListWindow {
    Q_OBJECT
public:
    explicit frmKQ(QWidget* parent = nullptr);
    ~frmKQ() override;

    // The editor opened last; only its saves reach the grid.
    frmKQE* Editor() const { return eFRMEDIT; }
    void eFRMEDIT_EForEdit(const KQEditValues& v);

protected:
    void OpenEditor(int row) override;
    void AfterFill() override { ColourTypeCells(); }
    void AfterRowShown(int row) override;

private:
    void ColourTypeCells();
    void ColourTypeCell(int row, const QString& type, bool whiteOtherwise);

    std::unique_ptr<Ui::frmKQ> ui;
    QPointer<frmKQE> eFRMEDIT;
    QString absent_, abnormal_;
};
