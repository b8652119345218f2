#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "calc/engine/DaySource.h"
#include "core/clsShift.h"
#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsJB.h"
#include "records/clsSJ.h"
#include "records/clsTrans.h"
#include "records/clsWQ.h"
#include "records/clsXJ.h"

namespace ado {
class Connection;
}

// Answers the day computation by asking the record classes, one lookup per day and question: the way the
// registers themselves answer, against which the in-memory answers are checked.
class RecordDaySource : public DaySource {
public:
    explicit RecordDaySource(ado::Connection& conn);
    void SetEmployee(const QString& empId) { empId_ = empId; }

    eDB_RESULT Leave(LeaveKind kind, const CalcDate& date, bool& hasIt, int16_t& hours) override;
    bool FieldWork(const CalcDate& date, std::array<bool, 6>& cancel) override;
    const ShiftRule* Shift(const QString& name) override;
    eDB_RESULT Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) override;
    eDB_RESULT Overtime(const CalcDate& date, int16_t hoursPerDay, bool& hasIt, float& retHour) override;

private:
    eDB_RESULT Answered(quint64 errorsBefore, eDB_RESULT r) const;
    ado::Connection& conn_;
    QString empId_;
    clsBJ bj_;
    clsXJ xj_;
    clsSJ sj_;
    clsCC cc_;
    clsWQ wq_;
    clsShift shift_;
    clsTrans trans_;
    clsJB jb_;
    std::optional<ShiftRule> rule_;
    std::optional<QHash<QString, QString>> fractions_;  // ShiftsWithAFraction, read at the first shift
};
