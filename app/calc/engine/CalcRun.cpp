#include "calc/engine/CalcRun.h"

#include <exception>
#include <memory>

#include "ado/Command.h"
#include "ado/Error.h"
#include "calc/engine/EmployeeBatch.h"

namespace {

QString TextOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The employee as stored now, his department's and rotation code's ids resolved in the same read (names
// compared trimmed, as the item lists compare them; the first in name order when two share one).
class StoredEmployee {
public:
    explicit StoredEmployee(ado::Connection& conn)
        : read_(conn, QStringLiteral("SELECT F_Name, F_Dept, F_Shift, F_IsKQ, "
                                     "(SELECT D.F_ID FROM T_Dept D WHERE trim(D.F_Name)=trim(E.F_Dept) "
                                     "ORDER BY D.F_Name LIMIT 1), "
                                     "(SELECT R.F_ID FROM T_RostCode R WHERE trim(R.F_Name)=trim(E.F_Shift) "
                                     "ORDER BY R.F_Name LIMIT 1), "
                                     "EXISTS (SELECT 1 FROM T_PBSet P WHERE trim(P.F_Name)=trim(E.F_Shift)) "
                                     "FROM T_Emp E WHERE E.F_EmpID=?")) {}

    // False when the number is not stored (any more).
    bool Read(const QString& id, EmpInfo& emp) {
        read_.Bind(1, id);
        const auto rows = read_.Rows();
        if (rows.empty()) return false;
        const auto& r = rows.front();
        emp.EmpID = id;
        emp.Name = TextOf(r[0]);
        emp.Dept = TextOf(r[1]);
        emp.Shift = TextOf(r[2]);
        emp.IsKQ = static_cast<int16_t>(r[3].toInt());
        // An empty name is no item, even where an item's name is empty.
        emp.DeptID = emp.Dept.trimmed().isEmpty() ? 0 : static_cast<int16_t>(r[4].toInt());
        emp.RostCodeID = emp.Shift.trimmed().isEmpty() ? 0 : static_cast<int16_t>(r[5].toInt());
        emp.ShiftIsPlan = !emp.Shift.trimmed().isEmpty() && r[6].toInt() != 0;
        return true;
    }

private:
    ado::Command read_;
};

}  // namespace

CalcOutcome RunEmployees(ado::Connection& conn, const std::vector<EmpInfo>& employees,
                         const CalcProgress& progress, const std::function<EmployeeStep()>& prepare) {
    CalcOutcome out;
    const EmpInfo* current = nullptr;
    // Finished employees not yet committed, and their rows.
    std::vector<EmpInfo> pending;
    int pendingRows = 0;
    EmployeeBatch batch(conn);
    try {
        StoredEmployee stored(conn);
        const EmployeeStep step = prepare();
        for (const EmpInfo& listed : employees) {
            if (progress.IsCancelled && progress.IsCancelled()) {
                out.Cancelled = true;
                break;
            }
            if (listed.IsKQ == 0) continue;
            current = &listed;
            batch.BeginEmployee();
            EmpInfo emp;
            if (!stored.Read(listed.EmpID, emp)) {
                batch.UndoEmployee();
                out.LeftOut.push_back(
                    {listed.EmpID, listed.Name, QStringLiteral("员工编号已不存在（已被改号或删除）")});
                current = nullptr;
                continue;
            }
            if (emp.IsKQ == 0) {  // taken out of attendance meanwhile
                batch.UndoEmployee();
                current = nullptr;
                continue;
            }
            int rows = 0;
            try {
                rows = step(emp);
            } catch (const EmployeeLeftOut& left) {
                batch.UndoEmployee();
                out.LeftOut.push_back({emp.EmpID, emp.Name, left.Reason});
                current = nullptr;
                continue;
            }
            pending.push_back(emp);
            pendingRows += rows;
            out.Rows += rows;
            ++out.Employees;
            current = nullptr;
            if (batch.EndEmployee()) {
                pending.clear();
                pendingRows = 0;
            }
        }
        batch.Finish();
        pending.clear();
        pendingRows = 0;
    } catch (const ado::Error& e) {
        out.Ok = false;
        out.Error = e.Description;
        out.ErrorNumber = e.Number;
    } catch (const std::exception& e) {
        out.Ok = false;
        out.Error = QString::fromUtf8(e.what());
    }
    const bool keptFinished = batch.FailEmployee();
    if (out.Ok) return out;
    if (current) {
        out.FailedEmpID = current->EmpID;
        out.FailedEmpName = current->Name;
    }
    if (!keptFinished) {
        out.Undone = pending;
        out.Employees -= static_cast<int>(pending.size());
        out.Rows -= pendingRows;
    }
    if (current) out.Undone.push_back(*current);
    return out;
}
