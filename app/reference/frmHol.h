#pragma once

#include "core/clsHoliday.h"
#include "reference/ListForm.h"
#include "reference/frmHolE.h"

// The annual holidays: named periods with a first and a last day.
class frmHol : public RecordList<clsHoliday, frmHolE> {
    Q_OBJECT
public:
    explicit frmHol(QWidget* parent = nullptr);

protected:
    std::vector<std::pair<const char*, int>> ShownColumns() const override {
        return {{"F_Name", 1}, {"F_DateFr", 2}, {"F_DateTo", 3}};
    }
    QStringList RowValues(clsHoliday& record) override;
    // By its name: the number may be what could not be read.
    QString UnreadRowName(const QStringList& cells) const override { return cells.value(1); }
    void SetKey(clsHoliday& record, int row) override;
    void HandOverRow(frmHolE& editor, int row) override;
};
