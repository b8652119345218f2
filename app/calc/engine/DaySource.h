#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "calc/engine/DayAttendance.h"
#include "core/mdlConst.h"

// A moment as the calculation counts it: minutes since the start of the Julian day numbering, so that
// windows and differences across midnight need no special case.
using CalcMoment = int64_t;
constexpr CalcMoment kMinutesPerDay = 1440;

// One calendar day of a run: its text "yyyy-mm-dd" (what the registers compare) and its Julian day number.
struct CalcDate {
    QString Text;
    int64_t Julian = 0;
    CalcMoment Midnight() const { return Julian * kMinutesPerDay; }
};

// The four leave registers, in the order the leave step asks them.
enum LeaveKind { LEAVE_BJ, LEAVE_XJ, LEAVE_SJ, LEAVE_CC, LEAVE_KIND_COUNT };

// What the computation of one day asks about one employee. Two implementations answer alike: one asks
// the record classes day by day, the other answers from the employee's rows loaded once for the period.
class DaySource {
public:
    virtual ~DaySource() = default;

    // The leave register's hours on the date: DB_OK with hasIt set when a row covers it.
    virtual eDB_RESULT Leave(LeaveKind kind, const CalcDate& date, bool& hasIt, int16_t& hours) = 0;
    // The first field-work row of the date: true with its six cancel flags.
    virtual bool FieldWork(const CalcDate& date, std::array<bool, 6>& cancel) = 0;
    // The shift of that name; null when there is none. Throws EmployeeLeftOut when it cannot be read whole.
    virtual const ShiftRule* Shift(const QString& name) = 0;
    // The earliest (isIn) or latest swipe from `from` to `to`, both included: DB_OK with hasIt and its
    // time "hh:mm" as stored.
    virtual eDB_RESULT Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) = 0;
    // Registered overtime of the date, added to retHour: DB_OK, or DB_FAIL when it cannot be read.
    virtual eDB_RESULT Overtime(const CalcDate& date, int16_t hoursPerDay, bool& hasIt, float& retHour) = 0;
};
