#include "calc/engine/CalcRun.h"

#include <exception>

#include "ado/Error.h"
#include "calc/engine/EmployeeBatch.h"

CalcOutcome RunEmployees(ado::Connection& conn, const std::vector<EmpInfo>& employees,
                         const CalcProgress& progress, const std::function<EmployeeStep()>& prepare) {
    CalcOutcome out;
    const EmpInfo* current = nullptr;
    EmployeeBatch batch(conn);
    try {
        const EmployeeStep step = prepare();
        for (const EmpInfo& emp : employees) {
            if (progress.IsCancelled && progress.IsCancelled()) {
                out.Cancelled = true;
                break;
            }
            if (emp.IsKQ == 0) continue;
            current = &emp;
            batch.BeginEmployee();
            const int rows = step(emp);
            batch.EndEmployee();
            out.Rows += rows;
            ++out.Employees;
            current = nullptr;
        }
        batch.Finish();
    } catch (const ado::Error& e) {
        out.Ok = false;
        out.Error = e.Description;
        out.ErrorNumber = e.Number;
    } catch (const std::exception& e) {
        out.Ok = false;
        out.Error = QString::fromUtf8(e.what());
    }
    batch.FailEmployee();
    if (!out.Ok && current) {
        out.FailedEmpID = current->EmpID;
        out.FailedEmpName = current->Name;
    }
    return out;
}
