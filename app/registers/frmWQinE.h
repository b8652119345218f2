#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "registers/RegisterEditor.h"

class QCheckBox;

namespace Ui {
class frmWQinE;
}

// The entry form of one field-work record: employee, date, start and end time, the clockings of the three
// duty periods that it excuses, approver and reason. The field-work list sets the members below and shows
// it modally; each stored record is announced by EForEdit.
class frmWQinE : public RegisterEditor {
    Q_OBJECT
public:
    explicit frmWQinE(QWidget* parent = nullptr);
    ~frmWQinE() override;

    // The record being modified. The id is kept whole: records beyond 32767 stay editable.
    int64_t RecordID = 0;
    QString EmpID;
    QString EmpName;
    QString DeptName;
    QString WQDate;
    QString TimeFr;
    QString TimeTo;
    QString Reason;
    QString Ratify;
    int16_t CancelIn1 = 0;
    int16_t CancelOut1 = 0;
    int16_t CancelIn2 = 0;
    int16_t CancelOut2 = 0;
    int16_t CancelIn3 = 0;
    int16_t CancelOut3 = 0;

    bool SaveRecord() override;
    bool ReadStored() override;

    // The six flags in column order (In1, Out1, In2, Out2, In3, Out3).
    using Flags = std::array<int16_t, 6>;

signals:
    void EForEdit(bool IsEdit, int64_t id, const QString& empId, const QString& empName, const QString& dept,
                  const QString& date, const QString& timeFr, const QString& timeTo, const QString& reason,
                  const QString& ratify, const frmWQinE::Flags& flags);

private:
    void FormLoad() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    std::array<QCheckBox*, 6> Checks() const;

    std::unique_ptr<Ui::frmWQinE> ui;
};
