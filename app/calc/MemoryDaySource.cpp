/*
 * Answers a day calculation's questions from memory. LoadEmployee reads one employee's leave,
 * swipes, field work and overtime for a date range with statements prepared once. Leave,
 * FieldWork, Swipe and Overtime then answer each date from those vectors. Every load replaces what
 * the previous one read, so it must run for each employee before his days are asked about. Shift
 * rules come from the ShiftTable held by reference, which must outlive this object.
 */
#include "calc/MemoryDaySource.h"

#include <algorithm>

#include "ado/Command.h"
#include "calc/DayCalc.h"

namespace {

// Indexed by LeaveKind: entry k is the table that leaveCmd_[k] reads.
const char* const kLeaveTables[LEAVE_KIND_COUNT] = {"T_BJ", "T_XJ", "T_SJ", "T_CC"};

// The hour of a clock text, or -1 when it cannot be read. A clock of 1050 minutes gives 17.
int HourPart(const QString& time) {
    const std::optional<int> m = daycalc::ClockMinutes(time);
    return m ? *m / 60 : -1;
}

}  // namespace

MemoryDaySource::MemoryDaySource(ado::Connection& conn, const ShiftTable& shifts) : shifts_(shifts) {
    // A leave row is taken when its range overlaps the loaded range. Parameter 2 is bound to the
    // last date and parameter 3 to the first.
    for (int k = 0; k < LEAVE_KIND_COUNT; ++k)
        leaveCmd_[k] = std::make_unique<ado::Command>(
            conn, QStringLiteral("SELECT F_DateFr, F_DateTo, F_Hour FROM %1 WHERE F_EmpID=? AND F_DateFr<=? "
                                 "AND F_DateTo>=?")
                      .arg(QString::fromLatin1(kLeaveTables[k])));
    swipeCmd_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("SELECT F_Date, F_Time FROM T_Trans WHERE F_EmpID=? AND F_Date>=? AND F_Date<=? "
                             "ORDER BY F_Date, F_Time"));
    fieldWorkCmd_ = std::make_unique<ado::Command>(
        conn,
        QStringLiteral("SELECT F_Date, F_CancelIn1, F_CancelOut1, F_CancelIn2, F_CancelOut2, F_CancelIn3, "
                       "F_CancelOut3 FROM T_WQ WHERE F_EmpID=? AND F_Date>=? AND F_Date<=? "
                       "ORDER BY F_Date, F_ID"));
    // Takes rows starting no later than the last date that also start or end on or after the first
    // date.
    overtimeCmd_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("SELECT F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck FROM T_JB "
                             "WHERE F_EmpID=? AND F_DateFr<=? AND (F_DateFr>=? OR F_DateTo>=?)"));
}

MemoryDaySource::~MemoryDaySource() = default;

void MemoryDaySource::LoadEmployee(const QString& empId, int64_t first, int64_t last) {
    const QString firstText = daycalc::DateText(first), lastText = daycalc::DateText(last);

    for (int k = 0; k < LEAVE_KIND_COUNT; ++k) {
        leave_[k].clear();
        auto& cmd = *leaveCmd_[k];
        cmd.Bind(1, empId).Bind(2, lastText).Bind(3, firstText);
        for (const auto& row : cmd.Rows())
            leave_[k].push_back({row[0].toString(), row[1].toString(), row[2].toInt()});
    }

    swipes_.clear();
    // Widens the swipe window by the earliest minute any shift slot reaches. A reach of -30 gives
    // (-30-1439)/1440 = -1, one day earlier; a reach of 0 gives 0, the same day.
    const int64_t reachFirst = first + (shifts_.EarliestReach() - (kMinutesPerDay - 1)) / kMinutesPerDay;
    // Division truncates: a latest reach of 1500 minutes adds one day, and 1439 adds none.
    const int64_t reachLast = last + shifts_.LatestReach() / kMinutesPerDay;
    swipeCmd_->Bind(1, empId).Bind(2, daycalc::DateText(reachFirst)).Bind(3, daycalc::DateText(reachLast));
    for (const auto& row : swipeCmd_->Rows()) {
        const std::optional<int64_t> day = daycalc::JulianOf(row[0].toString());
        const QString time = row[1].toString();
        const std::optional<int> clock = daycalc::ClockMinutes(time);
        if (!day || !clock || time.size() != 5) continue;  // not a stored swipe the window texts can reach
        // A swipe is stored as an absolute minute. Day D at "08:05" becomes D*1440+485, so swipes
        // across midnight compare in order.
        swipes_.push_back({*day * kMinutesPerDay + *clock, time});
    }
    // Swipe binary-searches by this moment. The stable sort keeps query order among equal moments,
    // so lower_bound meets the first of them.
    std::stable_sort(swipes_.begin(), swipes_.end(),
                     [](const SwipeRow& a, const SwipeRow& b) { return a.At < b.At; });

    fieldWork_.clear();
    fieldWorkCmd_->Bind(1, empId).Bind(2, firstText).Bind(3, lastText);
    for (const auto& row : fieldWorkCmd_->Rows()) {
        FieldWorkRow r;
        r.Date = row[0].toString();
        // The six cancel flags follow the six columns after F_Date; any nonzero value is true.
        for (int i = 0; i < 6; ++i) r.Cancel[i] = row[i + 1].toInt() != 0;
        fieldWork_.push_back(r);
    }

    overtime_.clear();
    overtimeCmd_->Bind(1, empId).Bind(2, lastText).Bind(3, firstText).Bind(4, firstText);
    for (const auto& row : overtimeCmd_->Rows()) {
        OvertimeRow r;
        r.From = row[0].toString();
        r.To = row[1].toString();
        r.Check = row[5].toInt() != 0;
        // Checked overtime counts whole hours between the two clock texts. From "18:00" to "21:30"
        // gives 21 - 18 = 3. The row is invalid when either text cannot be read.
        if (r.Check) {
            const int to = HourPart(row[3].toString()), from = HourPart(row[2].toString());
            r.Valid = to >= 0 && from >= 0;
            r.Hours = static_cast<float>(to - from);
        } else {
            r.Hours = static_cast<float>(row[4].toInt());
        }
        overtime_.push_back(r);
    }
}

// Adds the hours of every row whose range holds the date. When none does, it returns DB_FAIL and
// leaves hasIt and hours untouched.
eDB_RESULT MemoryDaySource::Leave(LeaveKind kind, const CalcDate& date, bool& hasIt, int16_t& hours) {
    int sum = 0;
    bool found = false;
    for (const LeaveRow& r : leave_[kind]) {
        if (r.From <= date.Text && date.Text <= r.To) {
            found = true;
            sum += r.Hours;
        }
    }
    if (!found) return DB_FAIL;
    hasIt = true;
    hours = static_cast<int16_t>(sum);
    return DB_OK;
}

// The first matching row wins, and rows were loaded in F_ID order within a date.
bool MemoryDaySource::FieldWork(const CalcDate& date, std::array<bool, 6>& cancel) {
    for (const FieldWorkRow& r : fieldWork_) {
        if (r.Date == date.Text) {
            cancel = r.Cancel;
            return true;
        }
    }
    return false;
}

const ShiftRule* MemoryDaySource::Shift(const QString& name) {
    return shifts_.Find(name);
}

// An in-swipe takes the earliest swipe in [from, to]; an out-swipe takes the latest. With swipes
// at 480 and 1020 and a window of [400, 1100], "in" gives 480 and "out" gives 1020.
eDB_RESULT MemoryDaySource::Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) {
    hasIt = false;
    retTime.clear();
    auto byMoment = [](const SwipeRow& r, CalcMoment m) { return r.At < m; };
    if (isIn) {
        const auto it = std::lower_bound(swipes_.begin(), swipes_.end(), from, byMoment);
        if (it != swipes_.end() && it->At <= to) {
            hasIt = true;
            retTime = it->Time;
        }
    } else {
        auto it = std::upper_bound(swipes_.begin(), swipes_.end(), to,
                                   [](CalcMoment m, const SwipeRow& r) { return m < r.At; });
        if (it != swipes_.begin() && (--it)->At >= from) {
            hasIt = true;
            retTime = it->Time;
        }
    }
    return DB_OK;
}

// Checked rows apply over their whole range, unchecked ones only on F_DateFr. Hours are added to
// retHour without resetting it. An invalid row that applies returns DB_FAIL, possibly after
// earlier rows were already added.
eDB_RESULT MemoryDaySource::Overtime(const CalcDate& date, int16_t, bool& hasIt, float& retHour) {
    for (const OvertimeRow& r : overtime_) {
        const bool applies = r.Check ? (r.From <= date.Text && date.Text <= r.To) : r.From == date.Text;
        if (!applies) continue;
        if (!r.Valid) return DB_FAIL;
        hasIt = true;
        retHour += r.Hours;
    }
    return DB_OK;
}
