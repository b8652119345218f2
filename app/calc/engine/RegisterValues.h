#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "calc/engine/DaySource.h"
#include "records/RecheckOvertime.h"
#include "records/StoredValues.h"

namespace ado {
class Command;
class Connection;
}  // namespace ado

// The register and daily-record values a run uses, read as their editors store them. A value that cannot be
// read, or that no editor would store, makes the run leave the employee out with the reason
// (EmployeeLeftOut): counted as 0, as it stands or not at all, it would give him a plausible wrong day.
namespace regvalues {

// Why a stored value is no number from lo to hi (whole when `whole`): "“x”不是数字", "-8不在0到24之间";
// empty when it is one.
QString NumberFault(const QVariant& v, double lo, double hi, bool whole = false);
// The number of a stored value NumberFault finds none in.
double NumberOf(const QVariant& v);

// "事假记录（编号12）的每天统计小时无法读取：-8不在0到24之间".
QString RowFaultText(const QString& record, const QVariant& key, const QString& field, const QString& fault);

// A leave row of `kind` (F_ID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_Hour as stored): whether it covers
// a day of first..last (Julian day numbers). Throws EmployeeLeftOut when a value cannot be read, or the row
// is one its editor refuses, and it may touch the period: a date that cannot be read (unless the other date
// rules the period out), an end before its start (its days taken either way round), a time that is neither
// empty nor "hh:mm", hours that are no whole number from 0 to 24. The times take no other part.
bool LeaveRowCovers(LeaveKind kind, const QVariant& id, const QVariant& from, const QVariant& to,
                    const QVariant& timeFr, const QVariant& timeTo, const QVariant& hours, int64_t first,
                    int64_t last);

// A registered-overtime row (F_ID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck as
// stored): whether it may count on a day of first..last, as the register looks it up. Throws
// EmployeeLeftOut when a value it needs cannot be read.
bool OvertimeRowCounts(const QVariant& id, const QVariant& dateFr, const QVariant& dateTo,
                       const QVariant& timeFr, const QVariant& timeTo, const QVariant& hours,
                       const QVariant& check, int64_t first, int64_t last);

// A field-work row (F_ID, F_Date as stored): whether it is of a day of first..last. Throws EmployeeLeftOut
// when its date cannot be read.
bool FieldWorkRowCounts(const QVariant& id, const QVariant& date, int64_t first, int64_t last);

// The rows of a leave table (%1) an employee's run must look at: those covering a day of the period, those
// whose end lies before their start and would cover one taken the other way round, and those whose dates
// cannot be read. F_DateFr, F_DateTo, F_Hour, F_ID, F_TimeFr, F_TimeTo. Binds: employee, last day, first day.
QString LeaveCandidatesSql();
// The same for T_JB. Binds: employee, last day, first day, first day.
QString OvertimeCandidatesSql();

// The employee's T_WQ rows of a period and those whose date cannot be read: F_Date, the six cancel flags,
// F_ID, by date and id. Binds: employee, first day, last day.
QString FieldWorkCandidatesSql();
// The six cancel flags of such a row, read as the field-work record reads them. Throws EmployeeLeftOut
// naming the date and the flags that cannot be read: neither "cancelled" nor "not cancelled" can be told.
std::array<bool, 6> FieldWorkCancels(const std::vector<QVariant>& row);

// The days whose swipes an employee's days first..last may use: those the shifts' scan windows reach
// (earliest, latest: minutes from a day's midnight, as ShiftTable gives them) and those his re-check
// registrations' windows reach.
class SwipeReach {
public:
    SwipeReach(int64_t first, int64_t last, int earliest, int latest);
    void AddRecheck(const recheck::Registration& r);
    bool HasRecheck() const { return recheckFrom_ <= recheckTo_; }
    int64_t FirstDay() const;
    int64_t LastDay() const;

private:
    int64_t first_, last_, shiftFirst_, shiftLast_;
    int64_t recheckFrom_, recheckTo_;  // seconds; from > to: none
};

// The employee's swipes of the days first..last, every one of his whose date is not written "yyyy-mm-dd",
// and those of the months of first..last written so but no day ('2004-03-00', '2004-03-32', '2004-02-30'):
// F_Date, F_Time. BindSwipeCandidates binds it.
QString SwipeCandidatesSql();
void BindSwipeCandidates(ado::Command& cmd, const QString& empId, int64_t first, int64_t last);
// The moment (seconds since the start of the day numbering) of such a row when it is a swipe of a day of
// first..last, nullopt when it is of another day. Throws EmployeeLeftOut when its date or time is not written
// as swipes are ("yyyy-mm-dd", "hh:mm") and it may be of those days: dropped, the day would lose a swipe.
std::optional<int64_t> SwipeRowMoment(const QVariant& date, const QVariant& time, int64_t first,
                                      int64_t last);

// A condition true for a T_KQ row whose summed values the editor would not store, or whose date is not
// written "yyyy-mm-dd" as the daily run writes it (the run would keep it beside the day's own row).
QString DailyRowFaultySql();

// The employee's register rows of a period, checked through the candidate queries: the record path's
// check, which the in-memory path makes while it loads the same rows.
class RegisterCheck {
public:
    // Swipes as far as the shifts' windows reach (earliest, latest as SwipeReach takes them) and his
    // re-check registrations'. Throws ado::Error.
    RegisterCheck(ado::Connection& conn, int earliest, int latest);
    ~RegisterCheck();
    // Throws EmployeeLeftOut naming the first value that cannot be read, ado::Error on a failed read.
    void Employee(const QString& empId, int64_t first, int64_t last);

private:
    int earliest_, latest_;
    std::unique_ptr<ado::Command> leave_[LEAVE_KIND_COUNT], overtime_, fieldWork_, swipes_;
};

// A daily record whose date falls in a run's period but is not written as the run writes it: the run
// would add the day's own row beside it, and the month would count the day twice.
// The employee's records of the months of first..last (Julian day numbers) as the database finds them by
// year and month. Binds: employee, year, first month, last month (one year at a time).
QString DailyMonthsWhere();
// His records without a date (NULL): a day of any month. Binds: employee.
QString UndatedDailyWhere();

// The employee's daily records that a run over first..last reads: those without a date, then those of the
// period's months year after year, each year's by date. `columns` are selected. Throws ado::Error.
class DailyMonthRows {
public:
    DailyMonthRows(ado::Connection& conn, const QString& columns);
    ~DailyMonthRows();
    std::vector<std::vector<QVariant>> Rows(const QString& empId, int64_t first, int64_t last);

private:
    std::unique_ptr<ado::Command> months_, undated_;
};

// Why a record with this date leaves its employee out of a run over first..last: its date is not
// "yyyy-mm-dd" and may be a day of the period (the run would write the day's own row beside it). Empty when
// it does not.
QString DailyDateLeavesOut(const QVariant& date, int64_t first, int64_t last);
// Why a record of this date, read so, leaves him out.
QString DailyDateText(const QVariant& date, const storedvalues::Date& read);

// The employee's daily records of a period, checked so: the record path's check, which the fast writer
// makes among the rows it reads.
class DailyDateCheck {
public:
    explicit DailyDateCheck(ado::Connection& conn);  // throws ado::Error
    ~DailyDateCheck();
    // Throws EmployeeLeftOut naming the first such record (by date) of the days first..last.
    void Employee(const QString& empId, int64_t first, int64_t last);

private:
    std::unique_ptr<DailyMonthRows> rows_;
};

// The index of the swipes not written as the terminals file them (IX_Trans_Odd), which the look-over below
// reads instead of every swipe, as the schema defines it; the condition of the swipes it holds; and making
// it where it is missing or holds an earlier definition (false when it cannot be made, or an index of that
// name is defined otherwise).
QString OddSwipeIndexSql();
QString OddSwipeSql();
bool EnsureOddSwipeIndex(ado::Connection& conn);

// The employees among `ids` whose register rows may leave them out of a run over first..last: a row or swipe
// that RegisterCheck (and the in-memory reader, which reads the same) may find unreadable, or a re-checked
// overtime (its windows reach swipes beyond the shifts' reach, given as SwipeReach takes it). Each condition
// takes in at least every row those checks leave him out for: whoever is not returned passes them. A few
// statements for the whole set, by the employees' indexes. JetKey of each number found; throws ado::Error.
QSet<QString> MayLeaveOut(ado::Connection& conn, const QStringList& ids, int64_t first, int64_t last,
                          int earliest, int latest);

// Rows filed under a number that differs from a listed employee's only by blanks at its ends ('E01 ', '
// E04', 'E01' with a full-width blank: every vb::IsKeyBlank): the runs read an employee's rows by his number
// as stored, so such a row would be neither read nor named, and a daily or monthly row so filed would stay
// beside his own. Any such row a run over first..last would read for him (registers and swipes of the period,
// daily records of its months, and with a month the monthly record) leaves him out, named. Found by walking
// each table's distinct numbers on its employee index, once before the run's write transaction; walked again
// only when another connection has committed since (SQLite's data version), which inside a write transaction
// it cannot.
class NumberTwins {
public:
    // `ids`: the run's employees; `month` (year, month): the monthly record too. Throws ado::Error.
    NumberTwins(ado::Connection& conn, const QStringList& ids, int64_t first, int64_t last, int earliest,
                int latest, std::optional<std::pair<int, int>> month = std::nullopt);
    ~NumberTwins();
    // Throws EmployeeLeftOut naming the first such row of his, ado::Error on a failed read.
    void Employee(const QString& empId);

private:
    void Load();
    ado::Connection& conn_;
    QSet<QString> listed_;  // JetKey of each number
    int64_t first_, last_;
    int earliest_, latest_;
    std::optional<std::pair<int, int>> month_;
    std::unique_ptr<ado::Command> version_;
    int64_t seen_ = -1;
    QHash<QString, QString> why_;  // JetKey of the number: why he is left out
};

// The employee's daily records of a month as the monthly run sums them.
class DailyRowCheck {
public:
    explicit DailyRowCheck(ado::Connection& conn);  // throws ado::Error
    ~DailyRowCheck();
    // Throws EmployeeLeftOut naming the first value of the month's records that cannot be read.
    void Employee(const QString& empId, int year, int month);

private:
    std::unique_ptr<ado::Command> rows_;
};

}  // namespace regvalues
