#pragma once

#include "core/clsEmp.h"
#include "reference/ListForm.h"
#include "reference/frmEmpE.h"

// The employees, grouped by department and by id within it; found through the employee picker.
class frmEmp : public RecordList<clsEmp, frmEmpE> {
    Q_OBJECT
public:
    explicit frmEmp(QWidget* parent = nullptr);

    void mnuPreview_Click();

protected:
    std::vector<std::pair<const char*, int>> ShownColumns() const override {
        return {{"F_Name", 1}, {"F_Dept", 3}, {"F_CardID", 5}};
    }
    QStringList RowValues(clsEmp& record) override;
    void SetKey(clsEmp& record, int row) override;
    void HandOverRow(frmEmpE& editor, int row) override;
    void eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values) override;
    void Search() override;
    void RefreshAll() override;
    void showEvent(QShowEvent* e) override;

private:
    // lblCount after a load: the rows read, or its previous text when none were.
    void CountLoaded();
    bool counted_ = false;
};
