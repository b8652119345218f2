#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "calc/engine/CalcRun.h"
#include "calc/engine/DayAttendance.h"

namespace ado {
class Connection;
}

// One employee's month as the statistics store it.
struct MonthFigures {
    // Day counts of "上班", "异常出勤", the rest day, "休假", "出差", "旷工", "病假", "事假", then the rest.
    float WK = 0, YC = 0, GX = 0, XJ = 0, CC = 0, KG = 0, BJ = 0, SJ = 0, QT = 0;
    // Hours are summed in double and stored as singles.
    double JB = 0, JBX = 0, JBP = 0;  // overtime in all, on rest days, on ordinary days
    int32_t CDNum = 0, CDMinute = 0, ZTNum = 0, ZTMinute = 0;
    double WKHours = 0, QJHours = 0;
};

// The monthly statistics: for every employee of a scope who takes part in attendance, the month's daily
// records counted per attendance type and summed, stored as his one T_MTJ row of that year and month. An
// employee the daily run over the month would leave out is left out with the same reason (DailyCheck).
class MonthlyRun {
public:
    MonthlyRun(ado::Connection& conn, CalcSettings settings);

    CalcPath Path = CalcPath::Fast;

    // An error rolls back the employee in hand and ends the run (Ok false); earlier rows stay written.
    CalcOutcome Run(int16_t year, int16_t month, const CalcScope& scope, const CalcProgress& progress = {});
    CalcOutcome Run(int16_t year, int16_t month, const std::vector<EmpInfo>& employees,
                    const CalcProgress& progress = {}, int64_t listVersion = -1);

private:
    ado::Connection& conn_;
    CalcSettings settings_;
};
