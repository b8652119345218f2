#pragma once

#include <QString>
#include <functional>

#include "calc/engine/CalcRun.h"
#include "calc/engine/DayAttendance.h"

class QWidget;

// The two calculations as their dialogs start them: the dialog collects the period and the scope and
// calls one of these on the process connection. Both show the hourglass, disable the dialog, show the wait
// window with its Cancel button and the employee in hand, and report a failure in a message box.

// The input a refused start points at, so the dialog can put the focus there.
enum class CalcInput { None, Dates, Year, Month, Dept, EmpID };

// Daily records of startDate..endDate ("yyyy-mm-dd"). True when the run reached its end (also when it was
// cancelled or nobody matched the scope); false when an input was refused (with its message) or an error
// ended the run (rows of the employees before it stay written).
bool CalcDayKaoQin(QWidget* form, const QString& startDate, const QString& endDate, const CalcScope& scope,
                   CalcInput* refused = nullptr);

// Monthly statistics of the year and month the dialog's boxes hold (their leading numbers). Results as above.
bool CalcMonthStat(QWidget* form, const QString& yearText, const QString& monthText, const CalcScope& scope,
                   CalcInput* refused = nullptr);

// The texts a run's end shows: the failure (the error, the employee in hand, whose rows it undid), and
// the employees it did not calculate with the reason (empty when none).
QString FailureText(const CalcOutcome& out);
QString LeftOutText(const CalcOutcome& out);

// Called after each step a run shows in the wait window, while the run holds the database (tests act there).
void SetCalcStepObserver(std::function<void()> observer);

// The process's rest-day name, standard work hours and the attendance-type texts of the string table.
CalcSettings CurrentCalcSettings();
