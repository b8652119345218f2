#pragma once

#include <QString>

#include "core/clsShift.h"
#include "reference/ListForm.h"
#include "reference/frmShfE.h"

// The shifts with their duty periods, overtime period, limits and switches; 14 columns shown, the raw
// values behind them in 25 hidden columns.
class frmShf : public RecordList<clsShift, frmShfE> {
    Q_OBJECT
public:
    explicit frmShf(QWidget* parent = nullptr);

    // "hh:mm" of a time in use that is not 00:00, else empty; hours of the next day keep their value.
    static QString FormatTime(int16_t hour, int16_t minute, bool used);
    static int16_t UsedValue(int16_t value, int16_t used) { return used != 0 ? value : 0; }

    void mnuPreview_Click();

protected:
    std::vector<std::pair<const char*, int>> ShownColumns() const override { return {{"F_Type", 1}}; }
    QStringList RowValues(clsShift& record) override;
    void SetKey(clsShift& record, int row) override;
    void HandOverRow(frmShfE& editor, int row) override;
    void eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values) override;
    void showEvent(QShowEvent* e) override;

private:
    bool hidden_ = false;
};
