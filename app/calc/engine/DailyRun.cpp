#include "calc/engine/DailyRun.h"

#include <QDate>
#include <QSet>
#include <exception>
#include <memory>
#include <optional>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Error.h"
#include "calc/engine/DayCalc.h"
#include "calc/engine/KQWriter.h"
#include "calc/engine/MemoryDaySource.h"
#include "calc/engine/RecordDaySource.h"
#include "calc/engine/RegisterValues.h"
#include "calc/engine/RosterSource.h"
#include "calc/engine/ShiftTable.h"
#include "core/clsEmp.h"
#include "records/ClockTime.h"
#include "records/StoredValues.h"
#include "vbrt/Vb.h"

namespace {

QString MonthKey(const QString& date) {
    return date.left(4) + date.mid(5, 2);
}

QStringList MonthsOf(int64_t first, int64_t last) {
    QStringList months;
    for (int64_t d = first; d <= last; ++d) {
        const QString m = MonthKey(daycalc::DateText(d));
        if (months.isEmpty() || months.last() != m) months << m;
    }
    return months;
}

// The parts a run reads and writes through, for one way of running.
struct RunParts {
    std::unique_ptr<ShiftTable> shifts;
    std::unique_ptr<RosterSource> roster;
    std::unique_ptr<DaySource> days;
    std::unique_ptr<KQWriter> writer;
    std::function<void(const EmpInfo&)> beginEmployee;
    std::unique_ptr<regvalues::RegisterCheck> check;
    std::unique_ptr<regvalues::DailyDateCheck> dates;
    // Rows filed under a number that differs from an employee's only by blanks at its ends.
    std::unique_ptr<regvalues::NumberTwins> twins;
    // The run's days, each with its month's key and its index in the month's roster, made once for all
    // employees.
    struct Day {
        CalcDate date;
        QString month;
        int index;
    };
    std::vector<Day> period;
    int64_t periodFirst = 0;
    const std::vector<Day>& Period(int64_t first, int64_t last) {
        if (period.empty() || periodFirst != first || period.back().date.Julian != last) {
            period.clear();
            periodFirst = first;
            for (int64_t j = first; j <= last; ++j) {
                CalcDate date{daycalc::DateText(j), j};
                const QString month = MonthKey(date.Text);
                const int index = date.Text.mid(8, 2).toInt() - 1;
                period.push_back({std::move(date), month, index});
            }
        }
        return period;
    }
};

RunParts FastParts(ado::Connection& conn, int64_t first, int64_t last) {
    RunParts p;
    p.shifts = std::make_unique<ShiftTable>();
    // The shifts and the roster days that name them, read as of one moment: a shift renamed between the
    // two reads would leave its days naming nothing.
    std::optional<ado::Transaction> together;
    if (!conn.InTransaction()) together.emplace(conn);
    p.shifts->Load(conn);
    p.roster = std::make_unique<RosterMemorySource>(conn, MonthsOf(first, last));
    if (together) together->Commit();
    auto memory = std::make_unique<MemoryDaySource>(conn, *p.shifts);
    MemoryDaySource* source = memory.get();
    p.days = std::move(memory);
    p.writer = std::make_unique<KQFastWriter>(conn);
    p.beginEmployee = [source, first, last](const EmpInfo& emp) {
        source->LoadEmployee(emp.EmpID, first, last);
    };
    return p;
}

RunParts ReferenceParts(ado::Connection& conn, int64_t first, int64_t last) {
    RunParts p;
    // Only for how far the shifts' windows reach: the swipes checked are those the fast path reads.
    p.shifts = std::make_unique<ShiftTable>();
    p.shifts->Load(conn);
    p.roster = std::make_unique<RosterQuerySource>(conn);
    auto records = std::make_unique<RecordDaySource>(conn);
    RecordDaySource* source = records.get();
    p.days = std::move(records);
    p.writer = std::make_unique<KQRecordWriter>(conn);
    // The record classes would take a value no editor stores as it stands, as 0 or not at all.
    p.check =
        std::make_unique<regvalues::RegisterCheck>(conn, p.shifts->EarliestReach(), p.shifts->LatestReach());
    // The fast writer finds a stored day written otherwise among the rows it reads.
    p.dates = std::make_unique<regvalues::DailyDateCheck>(conn);
    regvalues::RegisterCheck* check = p.check.get();
    regvalues::DailyDateCheck* dates = p.dates.get();
    p.beginEmployee = [source, check, dates, first, last](const EmpInfo& emp) {
        source->SetEmployee(emp.EmpID);
        check->Employee(emp.EmpID, first, last);
        dates->Employee(emp.EmpID, first, last);
    };
    return p;
}

// The parts for the run's employees; `month`: the monthly run's, whose record is looked for under a number
// that differs from his only by blanks too.
RunParts Parts(ado::Connection& conn, CalcPath path, int64_t first, int64_t last,
               const std::vector<EmpInfo>& employees, std::optional<std::pair<int, int>> month = {}) {
    RunParts p = path == CalcPath::Fast ? FastParts(conn, first, last) : ReferenceParts(conn, first, last);
    QStringList ids;
    for (const EmpInfo& e : employees) ids << e.EmpID;
    p.twins = std::make_unique<regvalues::NumberTwins>(conn, ids, first, last, p.shifts->EarliestReach(),
                                                       p.shifts->LatestReach(), month);
    return p;
}

// Why a roster day is left out: its entry names no stored shift, so the day could not be timed.
QString UnknownShiftText(const QString& date, const QString& entry) {
    return QStringLiteral("排班中%1的班次“%2”不存在").arg(date, storedvalues::Shown(entry));
}

// The shift a roster day names; null when none is stored. One that cannot be read leaves the employee out,
// named with the day.
const ShiftRule* RosterShift(DaySource& days, const CalcDate& date, const QString& entry) {
    try {
        return days.Shift(entry);
    } catch (const EmployeeLeftOut& e) {
        throw EmployeeLeftOut{QStringLiteral("排班中%1的%2").arg(date.Text, e.Reason)};
    }
}

}  // namespace

std::vector<EmpInfo> SelectEmployees(ado::Connection& conn, const CalcScope& scope, int64_t* version) {
    if (version) *version = DataVersion(conn);
    clsEmp emp;
    emp.HConnect(&conn);
    QString err;
    eDB_RESULT found;
    if (scope.kind == CalcScope::DEPT) {
        emp.FDept(vb::Trim(scope.Value));
        found = emp.DoSearch(err, EMP_BYDEPT);
    } else if (scope.kind == CalcScope::EMP) {
        emp.FKey(scope.Value);
        found = emp.DoSearch(err, 0);
    } else {
        found = emp.DoSearch(err, -1);
    }
    std::vector<EmpInfo> list;
    // A failed search is no empty scope: a run over nobody would be told as done.
    if (found == DB_SELERR && !emp.RowFound(found)) throw ado::Error(ado::hr::Fail, err);
    // A row that cannot be read whole still names its employee (the number is text), who is then left out.
    if (!emp.RowFound(found)) return list;
    while (!emp.ISEOF()) {
        list.push_back({emp.FEmpID(), emp.FName(), emp.FDept(), emp.FShift(), emp.FIsKQ()});
        if (!emp.RowRead()) list.back().Unreadable = UnreadableEmployeeText(emp.RowError());
        emp.MoveNext();
    }
    return list;
}

CalcOutcome DailyRun::Run(const QString& start, const QString& end, const CalcScope& scope,
                          const CalcProgress& progress) {
    int64_t version = -1;
    std::vector<EmpInfo> list;
    try {
        list = SelectEmployees(conn_, scope, &version);
    } catch (const std::exception& e) {
        return ListFailure(e);
    }
    return Run(start, end, list, progress, version);
}

DailyRun::DailyRun(ado::Connection& conn, CalcSettings settings)
    : conn_(conn), settings_(std::move(settings)) {}

namespace {

// Why an employee whom no roster placed was left out, when a name of his leads nowhere; empty otherwise
// (an employee without any roster simply has no days, as the rosters say).
QString DanglingNames(const EmpInfo& emp) {
    QStringList why;
    // Blank as the run's look-up of names calls it blank: no name at all.
    if (!vb::TrimKeyBlanks(emp.Dept).isEmpty() && emp.DeptID == 0)
        why << QStringLiteral("部门“%1”不存在").arg(vb::TrimKeyBlanks(emp.Dept));
    if (!vb::TrimKeyBlanks(emp.Shift).isEmpty() && emp.RostCodeID == 0 && !emp.ShiftIsPlan)
        why << QStringLiteral("轮值组合“%1”不存在").arg(vb::TrimKeyBlanks(emp.Shift));
    if (why.isEmpty()) return QString();
    return why.join(QStringLiteral("，")) + QStringLiteral("，找不到该员工的排班");
}

// One employee's days first..last as his roster places them: each computed and written, or, when
// `write` is false, only read as far as placing and timing them reads (the roster, the shifts it names, his
// registers, swipes and stored days; without `ownRows`, the roster and the shifts alone). Returns the rows
// written; throws EmployeeLeftOut where he cannot be placed.
int EmployeeDays(RunParts& parts, const CalcSettings& settings, const EmpInfo& emp, int64_t first,
                 int64_t last, const CalcProgress* progress, bool write, bool ownRows = true) {
    if (parts.twins) parts.twins->Employee(emp.EmpID);
    RosterKeys keys;
    keys.EmpID = emp.EmpID;
    keys.RostCodeID = emp.RostCodeID;
    keys.DeptID = emp.DeptID;
    if (ownRows) {
        if (parts.beginEmployee) parts.beginEmployee(emp);
        parts.writer->BeginEmployee(emp, daycalc::DateText(first), daycalc::DateText(last));
    }
    const QString* month = nullptr;
    const QStringList* roster = nullptr;
    int rows = 0;
    bool placed = false;
    DayAttendance day;
    for (const RunParts::Day& d : parts.Period(first, last)) {
        const CalcDate& date = d.date;
        if (!month || d.month != *month) {
            roster = parts.roster->Days(d.month, keys);
            month = &d.month;
        }
        if (progress && progress->OnStep) progress->OnStep(emp, date.Text);
        if (!roster) continue;
        const QString entry = roster->value(d.index);
        if (vb::Trim(entry).isEmpty()) continue;  // no roster that day: an existing row stays
        placed = true;
        if (vb::Trim(entry) != settings.RestName && !RosterShift(*parts.days, date, entry))
            throw EmployeeLeftOut{UnknownShiftText(date.Text, entry)};
        if (!write) continue;
        daycalc::CalcDay(settings, *parts.days, date, entry, day);
        parts.writer->Write(emp, date, day);
        ++rows;
    }
    if (!placed) {
        const QString why = DanglingNames(emp);
        if (!why.isEmpty()) throw EmployeeLeftOut{why};
    }
    return rows;
}

}  // namespace

struct DailyCheck::State {
    ado::Connection& conn;
    RunParts parts;
    CalcSettings settings;
    int64_t first, last;
    QStringList ids;         // the numbers looked over, as the readers bind them
    QSet<QString> asked;     // JetKey of each
    QSet<QString> mayLeave;  // those whose registers may leave them out
    std::unique_ptr<ado::Command> version;
    int64_t seen = -1;   // the data version mayLeave was read at
    bool stale = false;  // the data version cannot be read: who may have changed what is unknown

    // Looks the registers over for the whole list (the version first: a commit made meanwhile is seen as
    // one made after).
    void LookOver() {
        const auto now = version->Rows();
        seen = now.empty() ? -1 : now.front()[0].toLongLong();
        stale = seen < 0;
        mayLeave = regvalues::MayLeaveOut(conn, ids, first, last, parts.shifts->EarliestReach(),
                                          parts.shifts->LatestReach());
    }
};

DailyCheck::DailyCheck(ado::Connection& conn, const CalcSettings& settings, CalcPath path, int64_t first,
                       int64_t last, const std::vector<EmpInfo>& employees,
                       std::optional<std::pair<int, int>> month)
    : state_(new State{
          conn, Parts(conn, path, first, last, employees, month), settings, first, last, {}, {}, {}, {}}) {
    State& s = *state_;
    for (const EmpInfo& e : employees) {
        // The look-ups compare without Latin case: one spelling asks for all.
        if (s.asked.contains(JetKey(e.EmpID))) continue;
        s.ids << e.EmpID;
        s.asked.insert(JetKey(e.EmpID));
    }
    // Before the run's write transaction: a database of an earlier version gets the index the look-over
    // reads the swipes by (without it, it reads them all).
    regvalues::EnsureOddSwipeIndex(conn);
    s.version = std::make_unique<ado::Command>(conn, QStringLiteral("PRAGMA data_version"));
    s.LookOver();
}

DailyCheck::~DailyCheck() = default;

void DailyCheck::Employee(const EmpInfo& emp, bool storedDaysFine) {
    State& s = *state_;
    // Another connection can commit only between the run's transactions, and may have changed anyone's
    // registers: the first employee after such a commit has everyone looked over again, inside the write
    // transaction that takes his month, where no other commit can come until it ends.
    if (!s.stale) {
        const auto version = s.version->Rows();
        if (version.empty() || version.front()[0].toLongLong() != s.seen) s.LookOver();
    }
    // His own rows are read as the daily run reads them only where they may leave him out: for everyone
    // else that reading finds nothing, and the roster alone decides.
    const QString key = JetKey(emp.EmpID);
    const bool ownRows = !storedDaysFine || !s.asked.contains(key) || s.stale || s.mayLeave.contains(key);
    EmployeeDays(s.parts, s.settings, emp, s.first, s.last, nullptr, false, ownRows);
}

CalcOutcome DailyRun::Run(const QString& start, const QString& end, const std::vector<EmpInfo>& employees,
                          const CalcProgress& progress, int64_t listVersion) {
    CalcOutcome out;
    const std::optional<int64_t> first = clocktime::JulianDay(start), last = clocktime::JulianDay(end);
    if (!first || !last) {
        out.Ok = false;
        out.Error = QStringLiteral("Invalid date: %1 %2").arg(start, end);
        return out;
    }

    // The parts live here; the employee step refers to them.
    RunParts parts;
    return RunEmployees(
        conn_, employees, progress,
        [&]() -> EmployeeStep {
            parts = Parts(conn_, Path, *first, *last, employees);
            return [&](const EmpInfo& emp) {
                return EmployeeDays(parts, settings_, emp, *first, *last, &progress, true);
            };
        },
        listVersion);
}
