#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "calc/engine/DayAttendance.h"

namespace ado {
class Connection;
}
class clsShift;

// The rule fields of the shift record's current row.
ShiftRule ShiftRuleOf(const clsShift& shift);
// What a run says of a stored shift that cannot be read whole.
QString UnreadableShiftText(const clsShift& shift);
// What a run says of a stored shift one of whose times holds an hour or minute no editor stores (a minute
// of 75, none at all); empty when none does. The shift's row is its current one.
QString ShiftTimesFault(clsShift& shift);

// The shifts one of whose whole-number columns holds a fraction (a start hour of 13.5): the shift record
// would take it rounded, and time every day of the shift wrongly. JetKey of the name: why. Throws ado::Error.
QHash<QString, QString> ShiftsWithAFraction(ado::Connection& conn);

// Every shift of T_Shift, read once for a run and found by name as the database compares names
// (ASCII letters without case).
class ShiftTable {
public:
    // Every shift through the shift records. Throws ado::Error when they cannot be read; a shift that
    // cannot be read whole is kept with the reason, for the days that name it.
    void Load(ado::Connection& conn);
    void Add(const ShiftRule& rule);

    // The shift of that name, null when there is none. Throws EmployeeLeftOut when it cannot be read
    // whole: every day of it would be timed wrongly.
    const ShiftRule* Find(const QString& name) const;

    // How far the scan windows of all shifts reach around a day, in minutes from its midnight: the earliest
    // window start and the latest window end (0 and 1440 at least).
    int EarliestReach() const { return earliest_; }
    int LatestReach() const { return latest_; }

private:
    std::vector<ShiftRule> rules_;
    QHash<QString, int> index_;
    QHash<QString, QString> unreadable_;  // JetKey of the name: why the shift cannot be read
    int earliest_ = 0;
    int latest_ = 1440;
};

// The key under which the database finds a text: ASCII letters folded to lower case.
QString JetKey(const QString& text);
