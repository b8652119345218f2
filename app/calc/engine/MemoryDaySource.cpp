/*
 * Keeps one employee's leave, overtime, swipe and field-work rows of a period in memory, and
 * answers the DaySource questions from them. LoadEmployee must run for each employee before any
 * per-day call. It binds the prepared candidate queries and keeps the rows the regvalues checks
 * accept. The per-day methods then scan these vectors, or binary-search the swipes sorted by
 * second. The swipe range is widened by the shifts' reach and by re-check overtime spans, so
 * overtime is read before the swipes.
 */
#include "calc/engine/MemoryDaySource.h"

#include <algorithm>

#include "ado/Command.h"
#include "calc/engine/CalcRun.h"
#include "calc/engine/DayCalc.h"
#include "calc/engine/RegisterValues.h"
#include "vbrt/Vb.h"

namespace {

const char* const kLeaveTables[LEAVE_KIND_COUNT] = {"T_BJ", "T_XJ", "T_SJ", "T_CC"};

}  // namespace

MemoryDaySource::MemoryDaySource(ado::Connection& conn, const ShiftTable& shifts) : shifts_(shifts) {
    for (int k = 0; k < LEAVE_KIND_COUNT; ++k)
        leaveCmd_[k] = std::make_unique<ado::Command>(
            conn, regvalues::LeaveCandidatesSql().arg(QString::fromLatin1(kLeaveTables[k])));
    swipeCmd_ = std::make_unique<ado::Command>(conn, regvalues::SwipeCandidatesSql());
    fieldWorkCmd_ = std::make_unique<ado::Command>(conn, regvalues::FieldWorkCandidatesSql());
    overtimeCmd_ = std::make_unique<ado::Command>(conn, regvalues::OvertimeCandidatesSql());
}

MemoryDaySource::~MemoryDaySource() = default;

void MemoryDaySource::LoadEmployee(const QString& empId, int64_t first, int64_t last) {
    empId_ = empId;
    const QString firstText = daycalc::DateText(first), lastText = daycalc::DateText(last);

    for (int k = 0; k < LEAVE_KIND_COUNT; ++k) {
        leave_[k].clear();
        auto& cmd = *leaveCmd_[k];
        cmd.Bind(1, empId).Bind(2, lastText).Bind(3, firstText);
        for (const auto& row : cmd.Rows()) {
            // Candidate rows are checked again against the period by LeaveRowCovers; rows that
            // fail are not kept.
            if (!regvalues::LeaveRowCovers(static_cast<LeaveKind>(k), row[3], row[0], row[1], row[4], row[5],
                                           row[2], first, last))
                continue;
            leave_[k].push_back({row[0].toString(), row[1].toString(), regvalues::NumberOf(row[2])});
        }
    }

    overtime_.clear();
    overtimeCmd_->Bind(1, empId).Bind(2, lastText).Bind(3, firstText).Bind(4, firstText);
    regvalues::SwipeReach reach(first, last, shifts_.EarliestReach(), shifts_.LatestReach());
    for (const auto& row : overtimeCmd_->Rows()) {
        if (!regvalues::OvertimeRowCounts(row[6], row[0], row[1], row[4], row[5], row[3], row[2], first,
                                          last))
            continue;
        OvertimeRow r{row[0].toString(),
                      row[1].toString(),
                      regvalues::NumberOf(row[2]) != 0,
                      regvalues::NumberOf(row[3]),
                      {vb::Text(row[0]), vb::Text(row[4]), vb::Text(row[1]), vb::Text(row[5])}};
        // The swipes its windows reach must be loaded too, whatever the shifts reach.
        if (r.Check) reach.AddRecheck(r.Span);
        overtime_.push_back(std::move(r));
    }

    swipes_.clear();
    swipeSeconds_.clear();
    // Read only after every overtime row has been seen, since AddRecheck may have widened the
    // reach.
    const int64_t reachFirst = reach.FirstDay(), reachLast = reach.LastDay();
    regvalues::BindSwipeCandidates(*swipeCmd_, empId, reachFirst, reachLast);
    for (const auto& row : swipeCmd_->Rows()) {
        const std::optional<int64_t> at = regvalues::SwipeRowMoment(row[0], row[1], reachFirst, reachLast);
        if (at) swipes_.push_back({*at, row[1].toString()});
    }
    // The stable sort keeps swipes of the same second in query order, so the first and last of
    // equal seconds are the ones the bound searches below pick.
    std::stable_sort(swipes_.begin(), swipes_.end(),
                     [](const SwipeRow& a, const SwipeRow& b) { return a.Second < b.Second; });
    // Only an employee with re-check windows in the period needs the moments apart.
    if (reach.HasRecheck()) {
        swipeSeconds_.reserve(swipes_.size());
        for (const SwipeRow& r : swipes_) swipeSeconds_.push_back(r.Second);
    }

    fieldWork_.clear();
    fieldWorkCmd_->Bind(1, empId).Bind(2, firstText).Bind(3, lastText);
    for (const auto& row : fieldWorkCmd_->Rows()) {
        if (!regvalues::FieldWorkRowCounts(row[7], row[0], first, last)) continue;
        fieldWork_.push_back({row[0].toString(), regvalues::FieldWorkCancels(row)});
    }
}

// Every row whose From..To range holds the date adds its hours. Plain text comparison works
// because all dates are "yyyy-mm-dd". For example, rows of 4 and 3.5 hours give 7.5, which CInt
// rounds to 8. A sum CInt cannot hold returns DB_FAIL with hasIt false.
eDB_RESULT MemoryDaySource::Leave(LeaveKind kind, const CalcDate& date, bool& hasIt, int16_t& hours) {
    hasIt = false;
    double sum = 0;
    bool found = false;
    for (const LeaveRow& r : leave_[kind]) {
        if (r.From <= date.Text && date.Text <= r.To) {
            found = true;
            sum += r.Hours;
        }
    }
    if (!found) return DB_OK;
    try {
        hours = vb::CInt(sum);
    } catch (const std::exception&) {
        return DB_FAIL;
    }
    hasIt = true;
    return DB_OK;
}

bool MemoryDaySource::FieldWork(const CalcDate& date, std::array<bool, 6>& cancel) {
    // The first matching row wins, in the order the query returned them.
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

eDB_RESULT MemoryDaySource::Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) {
    hasIt = false;
    retTime.clear();
    // Whole-minute bounds: any second of the start minute is inside, only second 0 of the end minute.
    const int64_t lo = from * 60, hi = to * 60;
    if (isIn) {
        // The earliest swipe at or after lo counts only if it does not pass hi.
        const auto it = std::lower_bound(swipes_.begin(), swipes_.end(), lo,
                                         [](const SwipeRow& r, int64_t s) { return r.Second < s; });
        if (it != swipes_.end() && it->Second <= hi) {
            hasIt = true;
            retTime = it->Time;
        }
    } else {
        // upper_bound lands past hi; stepping back gives the latest swipe at or before hi, kept
        // only if it is at or after lo.
        auto it = std::upper_bound(swipes_.begin(), swipes_.end(), hi,
                                   [](int64_t s, const SwipeRow& r) { return s < r.Second; });
        if (it != swipes_.begin() && (--it)->Second >= lo) {
            hasIt = true;
            retTime = it->Time;
        }
    }
    return DB_OK;
}

eDB_RESULT MemoryDaySource::Overtime(const CalcDate& date, int16_t, bool& hasIt, float& retHour) {
    // Row by row in id order, as the register adds them.
    hasIt = false;
    // retHour is added to, never reset, so the caller's starting value carries through.
    for (const OvertimeRow& r : overtime_) {
        // A re-check row counts on every date of its range; any other row counts only on its From
        // date.
        if (!(r.Check ? (r.From <= date.Text && date.Text <= r.To) : r.From == date.Text)) continue;
        hasIt = true;
        if (!r.Check) {
            retHour += static_cast<float>(r.Hours);
            continue;
        }
        // Re-check hours come from the sorted swipe seconds. Those are filled whenever a re-check
        // row exists, because such a row made HasRecheck true.
        retHour += static_cast<float>(recheck::HoursOnDay(recheck::Windows(r.Span, date.Julian, date.Julian),
                                                          date.Julian, swipeSeconds_));
    }
    return DB_OK;
}
