#include "calc/engine/MemoryDaySource.h"

#include <algorithm>

#include "ado/Command.h"
#include "calc/engine/DayCalc.h"
#include "vbrt/Vb.h"

namespace {

const char* const kLeaveTables[LEAVE_KIND_COUNT] = {"T_BJ", "T_XJ", "T_SJ", "T_CC"};

// Seconds of a stored swipe time "hh:mm" or "hh:mm:ss"; -1 for any other text, which the register's text
// comparisons would not place where its clock says.
int SwipeSeconds(const QString& time) {
    if (time.size() != 5 && time.size() != 8) return -1;
    const std::optional<int> minutes = daycalc::ClockMinutes(time);
    if (!minutes || time[0] > QLatin1Char('2') || time[0] < QLatin1Char('0')) return -1;
    int seconds = 0;
    if (time.size() == 8) {
        const QChar a = time[6], b = time[7];
        if (!a.isDigit() || !b.isDigit() || a > QLatin1Char('5')) return -1;
        seconds = (a.unicode() - '0') * 10 + (b.unicode() - '0');
    }
    return *minutes * 60 + seconds;
}

}  // namespace

MemoryDaySource::MemoryDaySource(ado::Connection& conn, const ShiftTable& shifts) : shifts_(shifts) {
    overtimeRecords_.HConnect(&conn);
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
    overtimeCmd_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("SELECT F_DateFr, F_DateTo, F_KQCheck FROM T_JB "
                             "WHERE F_EmpID=? AND F_DateFr<=? AND (F_DateFr>=? OR F_DateTo>=?)"));
}

MemoryDaySource::~MemoryDaySource() = default;

void MemoryDaySource::LoadEmployee(const QString& empId, int64_t first, int64_t last) {
    empId_ = empId;
    const QString firstText = daycalc::DateText(first), lastText = daycalc::DateText(last);

    for (int k = 0; k < LEAVE_KIND_COUNT; ++k) {
        leave_[k].clear();
        auto& cmd = *leaveCmd_[k];
        cmd.Bind(1, empId).Bind(2, lastText).Bind(3, firstText);
        for (const auto& row : cmd.Rows())
            leave_[k].push_back(
                {row[0].toString(), row[1].toString(), row[2].isNull() ? 0.0 : row[2].toDouble()});
    }

    swipes_.clear();
    const int64_t reachFirst = first + (shifts_.EarliestReach() - (kMinutesPerDay - 1)) / kMinutesPerDay;
    const int64_t reachLast = last + shifts_.LatestReach() / kMinutesPerDay;
    swipeCmd_->Bind(1, empId).Bind(2, daycalc::DateText(reachFirst)).Bind(3, daycalc::DateText(reachLast));
    for (const auto& row : swipeCmd_->Rows()) {
        const std::optional<int64_t> day = daycalc::JulianOf(row[0].toString());
        const QString time = row[1].toString();
        const int seconds = SwipeSeconds(time);
        if (!day || seconds < 0) continue;
        swipes_.push_back({*day * 86400 + seconds, time});
    }
    std::stable_sort(swipes_.begin(), swipes_.end(),
                     [](const SwipeRow& a, const SwipeRow& b) { return a.Second < b.Second; });

    fieldWork_.clear();
    fieldWorkCmd_->Bind(1, empId).Bind(2, firstText).Bind(3, lastText);
    for (const auto& row : fieldWorkCmd_->Rows()) {
        FieldWorkRow r;
        r.Date = row[0].toString();
        for (int i = 0; i < 6; ++i) r.Cancel[i] = row[i + 1].toInt() != 0;
        fieldWork_.push_back(r);
    }

    overtime_.clear();
    overtimeCmd_->Bind(1, empId).Bind(2, lastText).Bind(3, firstText).Bind(4, firstText);
    for (const auto& row : overtimeCmd_->Rows()) {
        overtime_.push_back({row[0].toString(), row[1].toString(), row[2].toInt() != 0});
    }
}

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
        const auto it = std::lower_bound(swipes_.begin(), swipes_.end(), lo,
                                         [](const SwipeRow& r, int64_t s) { return r.Second < s; });
        if (it != swipes_.end() && it->Second <= hi) {
            hasIt = true;
            retTime = it->Time;
        }
    } else {
        auto it = std::upper_bound(swipes_.begin(), swipes_.end(), hi,
                                   [](int64_t s, const SwipeRow& r) { return s < r.Second; });
        if (it != swipes_.begin() && (--it)->Second >= lo) {
            hasIt = true;
            retTime = it->Time;
        }
    }
    return DB_OK;
}

eDB_RESULT MemoryDaySource::Overtime(const CalcDate& date, int16_t hoursPerDay, bool& hasIt, float& retHour) {
    hasIt = false;
    for (const OvertimeRow& r : overtime_) {
        const bool applies = r.Check ? (r.From <= date.Text && date.Text <= r.To) : r.From == date.Text;
        if (applies) return overtimeRecords_.HasTheHoliday(date.Text, hoursPerDay, empId_, hasIt, retHour);
    }
    return DB_OK;
}
