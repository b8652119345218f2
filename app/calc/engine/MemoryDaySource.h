#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "calc/engine/DaySource.h"
#include "calc/engine/ShiftTable.h"
#include "records/RecheckOvertime.h"

namespace ado {
class Command;
class Connection;
}  // namespace ado

// Answers the day computation from one employee's rows of the period, read with a handful of prepared
// queries per employee instead of several queries per day. Gives the same answers as the record classes.
class MemoryDaySource : public DaySource {
public:
    // Prepares its queries on conn; throws ado::Error.
    MemoryDaySource(ado::Connection& conn, const ShiftTable& shifts);
    ~MemoryDaySource() override;

    // Reads the employee's swipes, leave, field work and overtime for the days first..last (Julian day
    // numbers), with the swipes around them that the shifts' windows reach. Throws ado::Error.
    void LoadEmployee(const QString& empId, int64_t first, int64_t last);

    eDB_RESULT Leave(LeaveKind kind, const CalcDate& date, bool& hasIt, int16_t& hours) override;
    bool FieldWork(const CalcDate& date, std::array<bool, 6>& cancel) override;
    const ShiftRule* Shift(const QString& name) override;
    eDB_RESULT Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) override;
    eDB_RESULT Overtime(const CalcDate& date, int16_t hoursPerDay, bool& hasIt, float& retHour) override;

private:
    struct LeaveRow {
        QString From, To;
        double Hours = 0;
    };
    struct SwipeRow {
        int64_t Second = 0;  // seconds since the start of the day numbering
        QString Time;
    };
    struct FieldWorkRow {
        QString Date;
        std::array<bool, 6> Cancel{};
    };
    struct OvertimeRow {
        QString From, To;
        bool Check = false;
        double Hours = 0;                         // entered hours
        recheck::Registration Span;               // a re-check registration's dates and times
    };

    const ShiftTable& shifts_;
    QString empId_;
    std::array<std::unique_ptr<ado::Command>, LEAVE_KIND_COUNT> leaveCmd_;
    std::unique_ptr<ado::Command> swipeCmd_, fieldWorkCmd_, overtimeCmd_;
    std::array<std::vector<LeaveRow>, LEAVE_KIND_COUNT> leave_;
    std::vector<SwipeRow> swipes_;
    std::vector<int64_t> swipeSeconds_;  // the same moments, for the re-check registrations
    std::vector<FieldWorkRow> fieldWork_;  // by date, the first row of each date first
    std::vector<OvertimeRow> overtime_;
};
