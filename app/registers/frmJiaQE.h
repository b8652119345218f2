#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "registers/RegisterEditor.h"

class clsLeave;

namespace Ui {
class frmJiaQE;
}

// The record class of a leave kind (QK_BJ, QK_CC, QK_XJ, QK_SJ); null for any other kind.
std::unique_ptr<clsLeave> LeaveOfKind(int32_t kind);

// The entry form of one absence record of the four leave kinds (sick leave, business trip, vacation,
// personal leave): employee, start and end date and time, hours counted per day, approver and reason.
// The leave list sets the members below and shows it modally; each stored record is announced by EForEdit.
class frmJiaQE : public RegisterEditor {
    Q_OBJECT
public:
    explicit frmJiaQE(QWidget* parent = nullptr);
    ~frmJiaQE() override;

    // The record being modified (IsEdit), as the list's row holds it.
    int64_t RecordID = 0;
    QString EmpID;
    QString EmpName;
    QString DeptName;
    QString DateFr;
    QString DateTo;
    QString TimeFr;
    QString TimeTo;
    QString Reason;
    QString Ratify;
    int16_t Hour = 0;
    // eQUERY_KIND 1..4: QK_BJ, QK_CC, QK_XJ, QK_SJ.
    int32_t LeaveKind = 0;

    bool SaveRecord() override;
    bool ReadStored() override;

signals:
    void EForEdit(bool IsEdit, int64_t id, const QString& empId, const QString& empName, const QString& dept,
                  const QString& dateFr, const QString& timeFr, const QString& dateTo, const QString& timeTo,
                  const QString& reason, const QString& ratify, int16_t hour);

private:
    void FormLoad() override;
    std::vector<stored::Shown::Field> ShownFields() override;

    std::unique_ptr<Ui::frmJiaQE> ui;
};
