#pragma once

#include "core/clsRoster.h"
#include "reference/ListForm.h"
#include "roster/frmRoster.h"

// The roster list: the rosters of the current month with their 31 day entries, found for any month through
// the query builder; added and changed through the roster editor.
class frmRostB : public RecordList<clsRoster, frmRoster> {
    Q_OBJECT
public:
    explicit frmRostB(QWidget* parent = nullptr);

    // Empties the grid and loads the rosters of the current month.
    void LoadMonth();
    // The query builder for rosters; its matches replace the grid.
    void FindRecords();

protected:
    std::vector<std::pair<const char*, int>> ShownColumns() const override { return {{"FSCL_MONTH", 0}}; }
    void showEvent(QShowEvent* e) override;

    QStringList RowValues(clsRoster& record) override;
    void SetKey(clsRoster& record, int row) override;
    void HandOverRow(frmRoster& editor, int row) override;
    int32_t LoadMode() const override { return 0; }
    void Search() override { FindRecords(); }
    void eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values) override;

private:
    bool monthLoaded_ = false;
};
