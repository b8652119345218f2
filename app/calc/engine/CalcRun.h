#pragma once

#include <QString>
#include <cstdint>
#include <exception>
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
    QString Value;  // the department name, compared trimmed; the employee number exactly as stored
};

// One employee as the employee table gives him.
struct EmpInfo {
    QString EmpID;
    QString Name;
    QString Dept;
    QString Shift;  // the name of his rotation code (or of a plan)
    int16_t IsKQ = 0;
    // Read with the employee inside the transaction that writes his rows: the ids his department and
    // rotation code have at that moment (0: no such item), and whether Shift names a plan.
    int16_t DeptID = 0;
    int16_t RostCodeID = 0;
    bool ShiftIsPlan = false;
    // Why he cannot be calculated as stored (empty when he can): his row, or the id of his department or
    // rotation code, cannot be read whole. Such an employee is left out, never calculated with what could
    // be read.
    QString Unreadable{};
};

// An employee the run did not calculate, and why.
struct LeftOutEmployee {
    QString EmpID;
    QString Name;
    QString Reason;
};

// Thrown by an employee step that cannot place the employee; it has written nothing of his.
struct EmployeeLeftOut {
    QString Reason;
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
    QString FailedEmpID;     // the employee in hand when the error came
    QString FailedEmpName;   // and his name
    QString Error;           // the error's description
    int32_t ErrorNumber = 0;
    // The employees whose rows of this run the error undid, in run order: the one in hand alone, or every
    // employee since the last commit when the database ended the whole transaction (a full disk).
    std::vector<EmpInfo> Undone;
    // The employees of the list who take part in attendance and whom the error, or the cancel, kept the run
    // from reaching.
    std::vector<EmpInfo> NotReached;
    // Employees of the list the run did not calculate: the number is gone, his department or rotation
    // code names nothing and no roster placed him, or a value his rows need cannot be read.
    std::vector<LeftOutEmployee> LeftOut;
};

// What a run does for one employee: writes his rows and returns how many. Throws on any failure, or
// EmployeeLeftOut before writing anything when it cannot place him.
using EmployeeStep = std::function<int(const EmpInfo& emp)>;

// The frame of both runs: `prepare` readies the run and gives its employee step; the step runs for every
// employee of the list who takes part in attendance, in order, after asking whether to stop. Inside the
// transaction that takes his rows the employee is read again, so the step sees him, his department and his
// rotation code as they stand then, and a number that no longer exists (renumbered or deleted meanwhile)
// gets no rows: he is reported as left out. Each employee's rows are undone as a whole when his step fails;
// the run then ends, and the outcome names whose rows the failure undid.
// listVersion: DataVersion taken just before the list was read from the employee table (-1: unknown), so
// the list can stand for the stored employees while nobody has committed since.
CalcOutcome RunEmployees(ado::Connection& conn, const std::vector<EmpInfo>& employees,
                         const CalcProgress& progress, const std::function<EmployeeStep()>& prepare,
                         int64_t listVersion = -1);

// Why an employee is left out whose stored row cannot be read whole, `why` naming the failure and columns.
QString UnreadableEmployeeText(const QString& why);

// The width of every employee-number column the runs read and write (T_Emp, the registers, T_KQ, T_MTJ).
constexpr int kEmpIdWidth = 10;
// The widths of the copies a day's and a month's rows keep of the employee's name and department, and of
// a day's type and swipe texts: the runs cut the copies to them, on either way of writing.
constexpr int kNameCopyWidth = 20, kDeptCopyWidth = 50, kDayTextWidth = 10;
// Why an employee number cannot be compared as stored: longer than its column (his rows would be cut onto
// another number) or with a blank at an end (his registers, filed by the number as the editors keep it, would
// not be found). Empty when it can.
QString EmpIdFault(const QString& empId);

// Why an employee is left out whose field work of `date` cannot be read whole.
QString FieldWorkUnreadableText(const QString& date, const QString& why);

// A record class answered a failure: the error the connection raised for it since `errorsBefore`, else
// `otherwise`. A failed read is never taken as "none".
[[noreturn]] void ThrowReadFailure(ado::Connection& conn, quint64 errorsBefore, const QString& otherwise);

// The outcome of a run that failed before it reached any employee (its list could not be read).
CalcOutcome ListFailure(const std::exception& e);

// SQLite's count of the commits other connections made to the database; throws ado::Error.
int64_t DataVersion(ado::Connection& conn);
