#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ado {
class Connection;
}

// What the two calculation runs share: the scope, the employees, progress and cancel, the outcome.

// All employees, the employees of one department (by name), or one employee (by id).
struct CalcScope {
    enum Kind { ALL, DEPT, EMP };
    Kind kind = ALL;
    QString Value;  // the department name or the employee id, trimmed by the run
};

// One employee as the employee table gives him.
struct EmpInfo {
    QString EmpID;
    QString Name;
    QString Dept;
    QString Shift;  // the name of his rotation code
    int16_t IsKQ = 0;
};

// Which way a run reads and writes. Fast reads each employee's rows once and writes with prepared
// statements; Reference asks the record classes day by day. Both give the same rows.
enum class CalcPath { Fast, Reference };

// Called for every employee and day the run reaches (date empty in the monthly run), and asked before
// each employee whether to stop. Either may be empty.
struct CalcProgress {
    std::function<void(const EmpInfo& emp, const QString& date)> OnStep;
    std::function<bool()> IsCancelled;
};

struct CalcOutcome {
    bool Ok = true;          // false: an error ended the run
    bool Cancelled = false;  // stopped before an employee because cancel was asked
    int Employees = 0;       // employees whose rows were written
    int Rows = 0;            // rows written
    QString FailedEmpID;     // the employee whose rows were rolled back when the error came
    QString FailedEmpName;   // and his name
    QString Error;           // the error's description
    int32_t ErrorNumber = 0;
};

// What a run does for one employee: writes his rows and returns how many. Throws on any failure.
using EmployeeStep = std::function<int(const EmpInfo& emp)>;

// The frame of both runs: `prepare` readies the run and gives its employee step; the step runs for every
// employee of the list who takes part in attendance, in order, after asking whether to stop. Each employee's
// rows are undone as a whole when his step fails; the run then ends, earlier employees stay written.
CalcOutcome RunEmployees(ado::Connection& conn, const std::vector<EmpInfo>& employees,
                         const CalcProgress& progress, const std::function<EmployeeStep()>& prepare);
