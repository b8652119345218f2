#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/engine/CalcRun.h"
#include "calc/engine/DayAttendance.h"

namespace ado {
class Connection;
}

// The daily attendance calculation: for every employee of a scope who takes part in attendance and every
// day of a period, the day's roster entry; for a day that has one, the computed day is stored as the
// employee's T_KQ row of that date. Each employee's days are one transaction. His department and rotation
// code are looked up by name as the database holds them when his rows are written; an employee whose
// department or rotation code names nothing and whom no roster placed on any day is reported as left out,
// and so is one whose roster names a shift that is not stored or cannot be read, whose registers hold a
// value that cannot be read, whose swipes or roster rows may include one written otherwise, or who has a
// stored day of the period whose date is written otherwise than the run writes it (he gets no rows of the
// run).
class DailyRun {
public:
    DailyRun(ado::Connection& conn, CalcSettings settings);

    CalcPath Path = CalcPath::Fast;

    // Runs over start..end ("yyyy-mm-dd", both included) for the employees of the scope. An error rolls
    // back the employee in hand and ends the run (Ok false); earlier employees stay written.
    CalcOutcome Run(const QString& start, const QString& end, const CalcScope& scope,
                    const CalcProgress& progress = {});
    // The same for a given list of employees, in its order (listVersion: see RunEmployees).
    CalcOutcome Run(const QString& start, const QString& end, const std::vector<EmpInfo>& employees,
                    const CalcProgress& progress = {}, int64_t listVersion = -1);

private:
    ado::Connection& conn_;
    CalcSettings settings_;
};

// The daily run's reading of employees' days first..last (Julian day numbers), without computing or writing
// them: what the monthly run asks before it sums a month, so that an employee the daily run leaves out is
// named there too instead of being given a month of no days. Their registers are first looked over for the
// whole list in a few statements; only an employee of whom that finds something, or whose stored days may be
// dated otherwise, has his own rows read as the daily run reads them. Throws ado::Error.
class DailyCheck {
public:
    // Made before the run's write transaction: the look-over reads there. `month` (year, month): the
    // monthly run's, whose records filed under a number that differs only by blanks are named too.
    DailyCheck(ado::Connection& conn, const CalcSettings& settings, CalcPath path, int64_t first,
               int64_t last, const std::vector<EmpInfo>& employees,
               std::optional<std::pair<int, int>> month = std::nullopt);
    ~DailyCheck();
    // Throws EmployeeLeftOut with the daily run's reason where it would leave him out. `storedDaysFine`: the
    // caller has found none of his daily records of the period's months dated otherwise than "yyyy-mm-dd".
    void Employee(const EmpInfo& emp, bool storedDaysFine = false);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The employees of a scope through the employee records: all (by department, then id), one department,
// or one employee. Empty when none matches; a failed read throws ado::Error. version (when given) gets the
// database's DataVersion from just before the read.
std::vector<EmpInfo> SelectEmployees(ado::Connection& conn, const CalcScope& scope,
                                     int64_t* version = nullptr);
