#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "calc/engine/CalcRun.h"
#include "calc/engine/DayAttendance.h"

namespace ado {
class Connection;
}

// The daily attendance calculation: for every employee of a scope who takes part in attendance and every
// day of a period, the day's roster entry; for a day that has one, the computed day is stored as the
// employee's T_KQ row of that date. Each employee's days are one transaction.
class DailyRun {
public:
    // Item id of a rotation-code or department name (0 when it is not a known item).
    using ItemIdOf = std::function<int16_t(const QString& name)>;

    DailyRun(ado::Connection& conn, CalcSettings settings, ItemIdOf rostCodeId, ItemIdOf deptId);

    CalcPath Path = CalcPath::Fast;

    // Runs over start..end ("yyyy-mm-dd", both included) for the employees of the scope. An error rolls
    // back the employee in hand and ends the run (Ok false); earlier employees stay written.
    CalcOutcome Run(const QString& start, const QString& end, const CalcScope& scope,
                    const CalcProgress& progress = {});
    // The same for a given list of employees, in its order.
    CalcOutcome Run(const QString& start, const QString& end, const std::vector<EmpInfo>& employees,
                    const CalcProgress& progress = {});

private:
    ado::Connection& conn_;
    CalcSettings settings_;
    ItemIdOf rostCodeId_, deptId_;
};

// The employees of a scope through the employee records: all (by department, then id), one department,
// or one employee. Empty when none matches or the search fails.
std::vector<EmpInfo> SelectEmployees(ado::Connection& conn, const CalcScope& scope);
