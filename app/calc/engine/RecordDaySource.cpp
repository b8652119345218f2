#include "calc/engine/RecordDaySource.h"

#include "ado/Connection.h"
#include "ado/Error.h"
#include "calc/engine/CalcRun.h"
#include "calc/engine/DayCalc.h"
#include "calc/engine/ShiftTable.h"

RecordDaySource::RecordDaySource(ado::Connection& conn) : conn_(conn) {
    for (ClsBase* r : std::initializer_list<ClsBase*>{&bj_, &xj_, &sj_, &cc_, &wq_, &shift_, &trans_, &jb_})
        r->HConnect(&conn);
}

eDB_RESULT RecordDaySource::Leave(LeaveKind kind, const CalcDate& date, bool& hasIt, int16_t& hours) {
    clsLeave* registers[LEAVE_KIND_COUNT] = {&bj_, &xj_, &sj_, &cc_};
    const quint64 errors = conn_.ErrorCount();
    return Answered(errors, registers[kind]->HasTheHoliday(date.Text, empId_, hasIt, hours));
}

bool RecordDaySource::FieldWork(const CalcDate& date, std::array<bool, 6>& cancel) {
    wq_.FEmpID(empId_);
    wq_.FDate(date.Text);
    QString err;
    const eDB_RESULT found = wq_.DoSearch(err, WQ_BYEMPIDDATE);
    if (found == DB_SELERR && !wq_.RowFound(found)) throw ado::Error(ado::hr::Fail, err);
    if (!wq_.RowFound(found)) return false;
    // A field-work entry whose flags cannot be read is not taken as none; its other columns the run
    // does not need.
    for (const QString& column : wq_.RowUnread())
        if (column.startsWith(QLatin1String("F_Cancel")))
            throw EmployeeLeftOut{FieldWorkUnreadableText(date.Text, wq_.RowError())};
    cancel = {wq_.FCancelIn1() != 0,  wq_.FCancelOut1() != 0, wq_.FCancelIn2() != 0,
              wq_.FCancelOut2() != 0, wq_.FCancelIn3() != 0,  wq_.FCancelOut3() != 0};
    return true;
}

const ShiftRule* RecordDaySource::Shift(const QString& name) {
    shift_.FKey(name);
    QString err;
    const eDB_RESULT found = shift_.DoSearch(err, 0);
    if (found == DB_SELERR && !shift_.RowFound(found)) throw ado::Error(ado::hr::Fail, err);
    if (!shift_.RowFound(found)) return nullptr;
    // Only the employees whose days name it are left out.
    if (!shift_.RowRead()) throw EmployeeLeftOut{UnreadableShiftText(shift_)};
    if (const QString times = ShiftTimesFault(shift_); !times.isEmpty()) throw EmployeeLeftOut{times};
    if (!fractions_) fractions_ = ShiftsWithAFraction(conn_);
    if (const auto f = fractions_->constFind(JetKey(shift_.FName())); f != fractions_->constEnd())
        throw EmployeeLeftOut{*f};
    rule_ = ShiftRuleOf(shift_);
    return &*rule_;
}

eDB_RESULT RecordDaySource::Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) {
    auto dayOf = [](CalcMoment m) { return (m >= 0 ? m : m - (kMinutesPerDay - 1)) / kMinutesPerDay; };
    const quint64 errors = conn_.ErrorCount();
    return Answered(errors,
                    trans_.HasTrans(daycalc::DateText(dayOf(from)), daycalc::DateText(dayOf(to)), empId_,
                                    daycalc::ClockText(from), daycalc::ClockText(to), isIn, hasIt, retTime));
}

eDB_RESULT RecordDaySource::Overtime(const CalcDate& date, int16_t hoursPerDay, bool& hasIt, float& retHour) {
    const quint64 errors = conn_.ErrorCount();
    return Answered(errors, jb_.HasTheHoliday(date.Text, hoursPerDay, empId_, hasIt, retHour));
}

// The day calculation takes any answer but DB_OK as "none" (a swipe without a time, hours beyond 16 bits);
// a statement that failed meanwhile is no such answer and ends the run with its error.
eDB_RESULT RecordDaySource::Answered(quint64 errorsBefore, eDB_RESULT r) const {
    if (r != DB_OK && conn_.ErrorCount() != errorsBefore) throw conn_.LastError();
    return r;
}
