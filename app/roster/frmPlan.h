#pragma once

#include "core/clsPBSet.h"
#include "reference/ListForm.h"
#include "roster/frmPlanE.h"

// The roster plans: every plan with its week and day cells; a plan an employee uses is not deleted.
class frmPlan : public RecordList<clsPBSet, frmPlanE> {
    Q_OBJECT
public:
    explicit frmPlan(QWidget* parent = nullptr);

protected:
    std::vector<std::pair<const char*, int>> ShownColumns() const override { return {{"F_Type", 1}}; }
    void showEvent(QShowEvent* e) override;

    QStringList RowValues(clsPBSet& record) override;
    void SetKey(clsPBSet& record, int row) override;
    void HandOverRow(frmPlanE& editor, int row) override;

private:
    bool headerSet_ = false;
};
