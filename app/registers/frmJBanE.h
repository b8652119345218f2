#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "registers/RegisterEditor.h"

class clsJB;

namespace Ui {
class frmJBanE;
}

// The entry form of overtime: entered hours from a start date and time, or a re-check of the swipes up to
// an end date and time; for one employee, for every employee of a department (IsByDept), or a change of
// the list's current row (IsEdit). Every stored record is announced by EForEdit; a department's records
// are followed by EForEditEnd, so the list can show them all at once.
class frmJBanE : public RegisterEditor {
    Q_OBJECT
public:
    explicit frmJBanE(QWidget* parent = nullptr);
    ~frmJBanE() override;

    // The record being modified. The id is kept whole: records beyond 32767 stay editable.
    int64_t RecordID = 0;
    QString EmpID;
    QString EmpName;
    int16_t KQCheck = 0;
    QString DateFr;
    QString DateTo;
    QString TimeFr;
    QString TimeTo;
    QString Reason;
    QString Ratify;
    int16_t JBHours = 0;
    bool IsByDept = false;

    bool SaveRecord() override;
    bool ReadStored() override;

signals:
    void EForEdit(bool IsEdit, int64_t id, const QString& empId, const QString& empName, const QString& dept,
                  const QString& dateFr, const QString& timeFr, const QString& dateTo, const QString& timeTo,
                  const QString& reason, const QString& ratify, int16_t hours, int16_t kqCheck);
    // Every record of a department's save has been announced.
    void EForEditEnd();

protected:
    void ClearForNew() override;

private:
    void FormLoad() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    void EnableRecheck(bool on);
    void OptionClick();
    // Adds the record `fill` gives to every employee of `members` (number and name) of the department
    // `dept`; true when any was stored (the user has been told of the others).
    bool SaveDepartment(clsJB& jb, const std::function<void(int64_t, const QString&)>& fill,
                        const QString& dept, const std::vector<std::pair<QString, QString>>& members);

    std::unique_ptr<Ui::frmJBanE> ui;
};
