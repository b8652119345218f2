#pragma once

#include <QString>
#include <optional>

#include "calc/engine/DayAttendance.h"
#include "calc/engine/DaySource.h"

// The computation of one employee's day from its roster entry: rest day, leave, field work, shift and
// swipes, attendance type, registered overtime. Reads only through the DaySource; writes nothing.
namespace daycalc {

// The whole day: `day` starts from its start values with ShiftCode = entry.
void CalcDay(const CalcSettings& settings, DaySource& source, const CalcDate& date, const QString& entry,
             DayAttendance& day);

// The single steps, in the order CalcDay runs them.
void LeaveStep(const CalcSettings& settings, DaySource& source, const CalcDate& date, DayAttendance& day);
void FieldWorkStep(DaySource& source, const CalcDate& date, DayAttendance& day);
// False when the shift does not exist (slots stay empty, WorkHours 0, the type as the leave step left it).
bool ShiftStep(const CalcSettings& settings, DaySource& source, const CalcDate& date, DayAttendance& day);
void OvertimeStep(const CalcSettings& settings, DaySource& source, const CalcDate& date, DayAttendance& day);

// The limit time of a slot, in minutes from the day's midnight (negative: the evening before; 1440 and
// more: the next day). On-duty slots add the late tolerance, off-duty slots subtract the early one.
int LimitMinute(const ShiftRule& shift, int slot);
// Minutes of a clock text "h:mm" / "hh:mm" (seconds ignored); nullopt when it is not a time of day.
std::optional<int> ClockMinutes(const QString& text);
// "hh:mm" of a moment's time of day.
QString ClockText(CalcMoment moment);
// The day text "yyyy-mm-dd" of a Julian day number (clocktime::JulianDay reads it back).
QString DateText(int64_t julian);

}  // namespace daycalc
