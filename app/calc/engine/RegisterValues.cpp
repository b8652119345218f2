#include "calc/engine/RegisterValues.h"

#include <QDate>
#include <QStringList>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/JetSql.h"
#include "calc/engine/CalcRun.h"
#include "calc/engine/DayCalc.h"
#include "calc/engine/ShiftTable.h"
#include "core/clsRecord.h"
#include "mkdb/MakeDatabase.h"
#include "records/ClockTime.h"
#include "records/StoredValues.h"
#include "vbrt/Vb.h"

namespace regvalues {

namespace {

const char* const kLeaveTables[LEAVE_KIND_COUNT] = {"T_BJ", "T_XJ", "T_SJ", "T_CC"};
const char* const kLeaveRecords[LEAVE_KIND_COUNT] = {"病假记录", "休假记录", "事假记录", "出差记录"};

// The leave editors take whole hours from 1 to 24 a day; the overtime editor whole hours as its 16-bit
// column holds them; the daily-record editor counts as 16-bit whole numbers and hours from 0 on.
constexpr double kLeaveHoursMax = 24;
constexpr double kSmallIntMax = 32767;
constexpr double kSingleMax = FLT_MAX;

QString Number(double d) {
    return QString::number(d, 'g', 12);
}

[[noreturn]] void Unreadable(const QString& record, const QVariant& id, const QString& field,
                             const QString& fault) {
    throw EmployeeLeftOut{RowFaultText(record, id, field, fault)};
}

}  // namespace

QString NumberFault(const QVariant& v, double lo, double hi, bool whole) {
    if (v.isNull()) return QStringLiteral("没有值");
    double d = 0;
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
            d = v.toDouble();
            break;
        case QMetaType::QString: {
            bool ok = false;
            d = v.toString().trimmed().toDouble(&ok);
            if (!ok) return storedvalues::Quoted(v) + QStringLiteral("不是数字");
            break;
        }
        default:
            return QStringLiteral("不是数字");
    }
    if (!std::isfinite(d) || d < lo || d > hi)
        return QStringLiteral("%1不在%2到%3之间").arg(vb::Text(v), Number(lo), Number(hi));
    if (whole && d != std::floor(d)) return vb::Text(v) + QStringLiteral("不是整数");
    return QString();
}

double NumberOf(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble() : v.toDouble();
}

QString RowFaultText(const QString& record, const QVariant& key, const QString& field, const QString& fault) {
    return QStringLiteral("%1（%2）的%3无法读取：%4").arg(record, storedvalues::Shown(key), field, fault);
}

bool LeaveRowCovers(LeaveKind kind, const QVariant& id, const QVariant& from, const QVariant& to,
                    const QVariant& timeFr, const QVariant& timeTo, const QVariant& hours, int64_t first,
                    int64_t last) {
    const storedvalues::Date f = storedvalues::ReadDate(from), t = storedvalues::ReadDate(to);
    const QString record = QString::fromUtf8(kLeaveRecords[kind]);
    const QVariant key = QStringLiteral("编号%1").arg(vb::Text(id));
    // An end before the start (the editor refuses it): which days were meant cannot be told, so it is out
    // only when both lie on one side of the period.
    if (f.day && t.day && *f.day > *t.day) {
        if (*t.day > last || *f.day < first) return false;
        throw EmployeeLeftOut{
            QStringLiteral("%1（%2）的结束日期%3早于起始日期%4")
                .arg(record, storedvalues::Shown(key), storedvalues::Quoted(to), storedvalues::Quoted(from))};
    }
    // A date that reads rules the period out whatever the other one holds.
    if ((f.day && *f.day > last) || (t.day && *t.day < first)) return false;
    if (!f.day) Unreadable(record, key, QStringLiteral("起始日期"), f.fault);
    if (!t.day) Unreadable(record, key, QStringLiteral("结束日期"), t.fault);
    // The times count for nothing, but one the editor would not store says the row is none of its.
    const storedvalues::SwipeTime tf = storedvalues::ReadLeaveTime(timeFr),
                                  tt = storedvalues::ReadLeaveTime(timeTo);
    if (!tf.fault.isEmpty()) Unreadable(record, key, QStringLiteral("起始时间"), tf.fault);
    if (!tt.fault.isEmpty()) Unreadable(record, key, QStringLiteral("结束时间"), tt.fault);
    if (*f.day == *t.day && tf.minute >= 0 && tt.minute >= 0 && tt.minute < tf.minute)
        throw EmployeeLeftOut{QStringLiteral("%1（%2）的结束时间%3早于起始时间%4")
                                  .arg(record, storedvalues::Shown(key), storedvalues::Quoted(timeTo),
                                       storedvalues::Quoted(timeFr))};
    // A business trip's hours are not counted, but hours that do not read would drop the trip itself.
    // The editors store whole hours: a fraction would be cut by one reader and summed by another.
    const QString fault = NumberFault(hours, 0, kLeaveHoursMax, true);
    if (!fault.isEmpty()) Unreadable(record, key, QStringLiteral("每天统计小时"), fault);
    return true;
}

bool OvertimeRowCounts(const QVariant& id, const QVariant& dateFr, const QVariant& dateTo,
                       const QVariant& timeFr, const QVariant& timeTo, const QVariant& hours,
                       const QVariant& check, int64_t first, int64_t last) {
    const QString record = QStringLiteral("加班记录");
    const QVariant key = QStringLiteral("编号%1").arg(vb::Text(id));
    const storedvalues::Date fr = storedvalues::ReadDate(dateFr), to = storedvalues::ReadDate(dateTo);
    const std::optional<int64_t> f = fr.day, t = to.day;
    if (f && *f > last) return false;
    const QString checkFault = NumberFault(check, -kSmallIntMax - 1, kSmallIntMax, true);
    if (!checkFault.isEmpty()) {
        // Either kind of registration might be meant: out only when neither could reach the period.
        if (f && *f < first && t && *t < first) return false;
        Unreadable(record, key, QStringLiteral("是否复核刷卡"), checkFault);
    }
    const bool recheck = NumberOf(check) != 0;
    if (!recheck) {
        // Entered hours count on the start date alone.
        if (!f) Unreadable(record, key, QStringLiteral("起始日期"), fr.fault);
        if (*f < first) return false;
        const QString fault = NumberFault(hours, 0, kSmallIntMax, true);
        if (!fault.isEmpty()) Unreadable(record, key, QStringLiteral("加班小时数"), fault);
        return true;
    }
    // The re-check windows are built from the dates and times as stored: one written another way, or a
    // time with no value, would move the window without a word.
    if ((f && *f > last) || (t && *t < first)) return false;
    if (!f) Unreadable(record, key, QStringLiteral("起始日期"), fr.fault);
    if (!t) Unreadable(record, key, QStringLiteral("复核日期"), to.fault);
    const QString fromFault = storedvalues::ReadRegisterTime(timeFr).fault;
    const QString toFault = storedvalues::ReadRegisterTime(timeTo).fault;
    if (timeFr.isNull()) Unreadable(record, key, QStringLiteral("起始时间"), fromFault);
    if (timeTo.isNull()) Unreadable(record, key, QStringLiteral("复核时间"), toFault);
    if (!fromFault.isEmpty()) Unreadable(record, key, QStringLiteral("起始时间"), fromFault);
    if (!toFault.isEmpty()) Unreadable(record, key, QStringLiteral("复核时间"), toFault);
    return true;
}

bool FieldWorkRowCounts(const QVariant& id, const QVariant& date, int64_t first, int64_t last) {
    const storedvalues::Date d = storedvalues::ReadDate(date);
    if (!d.day)
        Unreadable(QStringLiteral("外勤记录"), QStringLiteral("编号%1").arg(vb::Text(id)),
                   QStringLiteral("日期"), d.fault);
    return first <= *d.day && *d.day <= last;
}

namespace {

// A date column holding anything ReadDate finds no date in.
QString NoDate(const char* column) {
    return storedvalues::NotDateSql(QString::fromLatin1(column));
}

}  // namespace

QString LeaveCandidatesSql() {
    return QStringLiteral(
               "SELECT F_DateFr, F_DateTo, F_Hour, F_ID, F_TimeFr, F_TimeTo FROM %1 WHERE F_EmpID=?1 AND "
               "(F_DateFr<=?2 AND F_DateTo>=?3 OR F_DateFr>F_DateTo AND F_DateTo<=?2 AND F_DateFr>=?3 OR ") +
           NoDate("F_DateFr") + QStringLiteral(" OR ") + NoDate("F_DateTo") + QStringLiteral(")");
}

QString OvertimeCandidatesSql() {
    return QStringLiteral(
               "SELECT F_DateFr, F_DateTo, F_KQCheck, F_JBHours, F_TimeFr, F_TimeTo, F_ID FROM T_JB "
               "WHERE F_EmpID=? AND (F_DateFr<=? AND (F_DateFr>=? OR F_DateTo>=?) OR ") +
           NoDate("F_DateFr") + QStringLiteral(" OR typeof(F_KQCheck)<>typeof(0) OR F_KQCheck<>0 AND (") +
           NoDate("F_DateTo") + QStringLiteral(")) ORDER BY F_ID");
}

QString FieldWorkCandidatesSql() {
    return QStringLiteral(
               "SELECT F_Date, F_CancelIn1, F_CancelOut1, F_CancelIn2, F_CancelOut2, F_CancelIn3, "
               "F_CancelOut3, F_ID FROM T_WQ WHERE F_EmpID=? AND (F_Date>=? AND F_Date<=? OR ") +
           NoDate("F_Date") + QStringLiteral(") ORDER BY F_Date, F_ID");
}

SwipeReach::SwipeReach(int64_t first, int64_t last, int earliest, int latest)
    : first_(first),
      last_(last),
      shiftFirst_(first + (earliest - (kMinutesPerDay - 1)) / kMinutesPerDay),
      shiftLast_(last + latest / kMinutesPerDay),
      recheckFrom_(INT64_MAX),
      recheckTo_(INT64_MIN) {}

void SwipeReach::AddRecheck(const recheck::Registration& r) {
    for (const recheck::Window& w : recheck::Windows(r, first_, last_)) {
        recheckFrom_ = std::min(recheckFrom_, w.From - recheck::kReachSeconds);
        recheckTo_ = std::max(recheckTo_, w.To + recheck::kReachSeconds);
    }
}

int64_t SwipeReach::FirstDay() const {
    return HasRecheck() ? std::min(shiftFirst_, recheckFrom_ / 86400) : shiftFirst_;
}

int64_t SwipeReach::LastDay() const {
    return HasRecheck() ? std::max(shiftLast_, recheckTo_ / 86400) : shiftLast_;
}

QString SwipeCandidatesSql() {
    // The shape alone is checked in SQL, cheaply on the employee's index; a day that is none is told by the
    // reader. Such a text sorts between real days, so beyond first..last it is looked for among the texts
    // of the months: after the last day of the month before, before the first day of the month after.
    // What is no text, or holds bytes after its ten characters (which GLOB does not read past a NUL), is
    // taken wherever it lies.
    return QStringLiteral(
        "SELECT F_Date, F_Time FROM T_Trans WHERE F_EmpID=? AND (F_Date>=? AND F_Date<=? OR "
        "typeof(F_Date)<>typeof('') OR length(CAST(F_Date AS BLOB))<>10 OR NOT F_Date GLOB "
        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' OR F_Date>? COLLATE BINARY AND F_Date<? COLLATE BINARY "
        "AND NOT (substr(F_Date,6,2) BETWEEN '01' AND '12' AND substr(F_Date,9,2) BETWEEN '01' AND '28')) "
        "ORDER BY F_Date, F_Time");
}

namespace {

// The texts of the months of first..last: after the last day of the month before first's, before the
// first day of the month after last's.
std::pair<QString, QString> MonthsAround(int64_t first, int64_t last) {
    const QDate from = QDate::fromJulianDay(first), to = QDate::fromJulianDay(last);
    return {daycalc::DateText(QDate(from.year(), from.month(), 1).toJulianDay() - 1),
            daycalc::DateText(QDate(to.year(), to.month(), 1).addMonths(1).toJulianDay())};
}

}  // namespace

void BindSwipeCandidates(ado::Command& cmd, const QString& empId, int64_t first, int64_t last) {
    const auto [before, after] = MonthsAround(first, last);
    cmd.Bind(1, empId)
        .Bind(2, daycalc::DateText(first))
        .Bind(3, daycalc::DateText(last))
        .Bind(4, before)
        .Bind(5, after);
}

std::optional<int64_t> SwipeRowMoment(const QVariant& date, const QVariant& time, int64_t first,
                                      int64_t last) {
    const storedvalues::Date day = storedvalues::ReadDate(date);
    if (!day.MayBeIn(first, last)) return std::nullopt;
    // Named by its date and time; made only for a row that leaves its employee out (this reads every swipe).
    auto key = [&] { return QStringLiteral("%1 %2").arg(storedvalues::Shown(date), storedvalues::Shown(time)); };
    if (!day.day) Unreadable(QStringLiteral("刷卡记录"), key(), QStringLiteral("日期"), day.fault);
    const storedvalues::SwipeTime at = storedvalues::ReadSwipeTime(time);
    if (!at.fault.isEmpty()) Unreadable(QStringLiteral("刷卡记录"), key(), QStringLiteral("时间"), at.fault);
    return *day.day * 86400 + at.minute * 60;
}

namespace {

const char* const kDailyCounts[] = {"F_CDNum", "F_CDMinute", "F_ZTNum", "F_ZTMinute"};
const char* const kDailyHours[] = {"F_JBHours", "F_SBSJ", "F_QJSJ"};
const char* const kDailyCaptions[] = {"迟到次数", "迟到分钟", "早退次数", "早退分钟",
                                      "加班小时", "上班小时", "请假小时"};

}  // namespace

std::array<bool, 6> FieldWorkCancels(const std::vector<QVariant>& row) {
    static const char* const kCancel[6] = {"F_CancelIn1",  "F_CancelOut1", "F_CancelIn2",
                                           "F_CancelOut2", "F_CancelIn3",  "F_CancelOut3"};
    std::array<bool, 6> cancel{};
    QStringList unread;
    QString first;
    for (int i = 0; i < 6; ++i) {
        try {
            // A fraction would be taken rounded: 0.4 as not cancelled, 1.5 as cancelled.
            const QVariant& v = row[i + 1];
            if (v.typeId() == QMetaType::Double && v.toDouble() != std::floor(v.toDouble()))
                throw std::runtime_error(
                    QStringLiteral("%1不是整数").arg(vb::Text(v)).toUtf8().toStdString());
            cancel[i] = clsRecord::SmallNumberOf(v) != 0;
        } catch (const std::exception& e) {
            if (first.isEmpty()) first = QString::fromUtf8(e.what());
            unread << QString::fromLatin1(kCancel[i]);
        }
    }
    if (!unread.isEmpty())
        throw EmployeeLeftOut{FieldWorkUnreadableText(
            vb::Text(row[0]), QStringLiteral("%1（%2）").arg(first, unread.join(QStringLiteral("、"))))};
    return cancel;
}

QString DailyRowFaultySql() {
    // Types are named by typeof() of a constant: a text literal with letters is compared in the text
    // collation in the statements the program prepares, a call per row.
    // A date written otherwise ('2004-3-2', '2004-03-02 00:00:00') is summed by its year and month.
    QStringList fine{QStringLiteral("NOT (%1)").arg(NoDate("F_Date"))};
    for (const char* c : kDailyCounts)
        fine << QStringLiteral("typeof(%1)=typeof(0) AND %1 BETWEEN 0 AND 32767").arg(QString::fromLatin1(c));
    // A text or blob sorts after every number, so the range alone refuses it (the columns are NOT NULL).
    for (const char* c : kDailyHours)
        fine << QStringLiteral("%1 BETWEEN 0 AND %2").arg(QString::fromLatin1(c), Number(kSingleMax));
    return QStringLiteral("NOT (%1)").arg(fine.join(QStringLiteral(" AND ")));
}

RegisterCheck::RegisterCheck(ado::Connection& conn, int earliest, int latest)
    : earliest_(earliest), latest_(latest) {
    for (int k = 0; k < LEAVE_KIND_COUNT; ++k)
        leave_[k] = std::make_unique<ado::Command>(
            conn, LeaveCandidatesSql().arg(QString::fromLatin1(kLeaveTables[k])));
    overtime_ = std::make_unique<ado::Command>(conn, OvertimeCandidatesSql());
    fieldWork_ = std::make_unique<ado::Command>(conn, FieldWorkCandidatesSql());
    swipes_ = std::make_unique<ado::Command>(conn, SwipeCandidatesSql());
}

RegisterCheck::~RegisterCheck() = default;

void RegisterCheck::Employee(const QString& empId, int64_t first, int64_t last) {
    const QString firstText = daycalc::DateText(first), lastText = daycalc::DateText(last);
    for (int k = 0; k < LEAVE_KIND_COUNT; ++k) {
        leave_[k]->Bind(1, empId).Bind(2, lastText).Bind(3, firstText);
        for (const auto& row : leave_[k]->Rows())
            LeaveRowCovers(static_cast<LeaveKind>(k), row[3], row[0], row[1], row[4], row[5], row[2], first,
                           last);
    }
    SwipeReach reach(first, last, earliest_, latest_);
    overtime_->Bind(1, empId).Bind(2, lastText).Bind(3, firstText).Bind(4, firstText);
    for (const auto& row : overtime_->Rows())
        if (OvertimeRowCounts(row[6], row[0], row[1], row[4], row[5], row[3], row[2], first, last) &&
            NumberOf(row[2]) != 0)
            reach.AddRecheck({vb::Text(row[0]), vb::Text(row[4]), vb::Text(row[1]), vb::Text(row[5])});
    // The swipes the record classes would look among, read as the in-memory path reads them.
    BindSwipeCandidates(*swipes_, empId, reach.FirstDay(), reach.LastDay());
    for (const auto& row : swipes_->Rows()) SwipeRowMoment(row[0], row[1], reach.FirstDay(), reach.LastDay());
    // The field-work class finds a day's first row only, on the days the roster times: every row of the
    // period is read here, as the in-memory path reads them.
    fieldWork_->Bind(1, empId).Bind(2, firstText).Bind(3, lastText);
    for (const auto& row : fieldWork_->Rows())
        if (FieldWorkRowCounts(row[7], row[0], first, last)) FieldWorkCancels(row);
}

QString DailyMonthsWhere() {
    // By the index of employee, year and month: the rows the month sums would take.
    return QStringLiteral(
        " FROM T_KQ WHERE F_EmpID=? AND year(F_Date)=? AND month(F_Date)>=? AND month(F_Date)<=?");
}

QString UndatedDailyWhere() {
    // By the employee's key with the date: year() and month() take no NULL, and nothing else in T_KQ
    // reads as no year (its index on them refuses what they cannot read).
    return QStringLiteral(" FROM T_KQ WHERE F_EmpID=? AND F_Date IS NULL");
}

DailyMonthRows::DailyMonthRows(ado::Connection& conn, const QString& columns) {
    months_ = std::make_unique<ado::Command>(conn, QStringLiteral("SELECT ") + columns + DailyMonthsWhere() +
                                                       QStringLiteral(" ORDER BY F_Date"));
    undated_ = std::make_unique<ado::Command>(conn, QStringLiteral("SELECT ") + columns + UndatedDailyWhere());
}

DailyMonthRows::~DailyMonthRows() = default;

std::vector<std::vector<QVariant>> DailyMonthRows::Rows(const QString& empId, int64_t first, int64_t last) {
    undated_->Bind(1, empId);
    std::vector<std::vector<QVariant>> rows = undated_->Rows();
    const QDate from = QDate::fromJulianDay(first), to = QDate::fromJulianDay(last);
    for (int year = from.year(); year <= to.year(); ++year) {
        months_->Bind(1, empId)
            .Bind(2, year)
            .Bind(3, year == from.year() ? from.month() : 1)
            .Bind(4, year == to.year() ? to.month() : 12);
        auto yearRows = months_->Rows();
        rows.insert(rows.end(), std::make_move_iterator(yearRows.begin()),
                    std::make_move_iterator(yearRows.end()));
    }
    return rows;
}

QString DailyDateText(const QVariant& date, const storedvalues::Date& read) {
    return RowFaultText(QStringLiteral("考勤记录"), date, QStringLiteral("日期"), read.fault);
}

QString DailyDateLeavesOut(const QVariant& date, int64_t first, int64_t last) {
    const storedvalues::Date read = storedvalues::ReadDate(date);
    return !read.day && read.MayBeIn(first, last) ? DailyDateText(date, read) : QString();
}

DailyDateCheck::DailyDateCheck(ado::Connection& conn)
    : rows_(std::make_unique<DailyMonthRows>(conn, QStringLiteral("F_Date"))) {}

DailyDateCheck::~DailyDateCheck() = default;

void DailyDateCheck::Employee(const QString& empId, int64_t first, int64_t last) {
    for (const auto& row : rows_->Rows(empId, first, last))
        if (const QString why = DailyDateLeavesOut(row[0], first, last); !why.isEmpty())
            throw EmployeeLeftOut{why};
}

DailyRowCheck::DailyRowCheck(ado::Connection& conn) {
    QStringList columns{QStringLiteral("F_Date")};
    for (const char* c : kDailyCounts) columns << QString::fromLatin1(c);
    for (const char* c : kDailyHours) columns << QString::fromLatin1(c);
    rows_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("SELECT %1 FROM T_KQ WHERE F_EmpID=? AND year(F_Date)=? AND month(F_Date)=? AND "
                             "%2 ORDER BY F_Date")
                  .arg(columns.join(QLatin1Char(',')), DailyRowFaultySql()));
}

DailyRowCheck::~DailyRowCheck() = default;

void DailyRowCheck::Employee(const QString& empId, int year, int month) {
    rows_->Bind(1, empId).Bind(2, year).Bind(3, month);
    for (const auto& row : rows_->Rows()) {
        if (const storedvalues::Date d = storedvalues::ReadDate(row[0]); !d.day)
            throw EmployeeLeftOut{DailyDateText(row[0], d)};
        for (int i = 0; i < 7; ++i) {
            const QString fault = i < 4 ? NumberFault(row[i + 1], 0, kSmallIntMax, true)
                                        : NumberFault(row[i + 1], 0, kSingleMax);
            if (!fault.isEmpty())
                Unreadable(QStringLiteral("考勤记录"), row[0], QString::fromUtf8(kDailyCaptions[i]), fault);
        }
    }
}

namespace {

// A whole-number column holding a whole number from lo to hi (NumberFault finds none wrong; a numeric text
// it would take counts as odd here).
QString WholeIn(const char* column, double lo, double hi) {
    return QStringLiteral("(typeof(%1) IN (typeof(0),typeof(0.5)) AND %1 BETWEEN %2 AND %3 AND %1=round(%1))")
        .arg(QString::fromLatin1(column), Number(lo), Number(hi));
}

// A flag the record classes read as a 16-bit number.
QString SmallFlag(const char* column) {
    return QStringLiteral("(%1 IS NULL OR typeof(%1)=typeof(0) AND %1 BETWEEN -32768 AND 32767)")
        .arg(QString::fromLatin1(column));
}

const QString kOddSwipeIndex = QStringLiteral("IX_Trans_Odd");

}  // namespace

QString OddSwipeIndexSql() {
    static const QString sql = mkdb::IndexStatement(kOddSwipeIndex);
    return sql;
}

QString OddSwipeSql() {
    // The swipes as the terminals file them are those the condition leaves out. The look-over writes it
    // as the index does: the index is used only where the statement holds its condition as written (and
    // the statements the program prepares compare a text literal with a letter in the text collation, so
    // the condition holds none). Its literals are the program's constants and stay in the text: SQLite does
    // not take a parameter for the condition's literal.
    static const QString condition = [] {
        const QString sql = OddSwipeIndexSql();
        const qsizetype where = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
        QString c = where < 0 ? QString() : sql.mid(where + 7).trimmed();
        if (c.endsWith(QLatin1Char(';'))) c.chop(1);
        return ado::Constants(c);
    }();
    return condition;
}

bool EnsureOddSwipeIndex(ado::Connection& conn) {
    // As the collection makes its own indexes: a database made by an earlier version gets it on first use,
    // and one holding an earlier definition of it gets it anew. An index of that name defined otherwise is
    // not the program's to drop.
    try {
        switch (mkdb::IndexStateOf(conn, kOddSwipeIndex)) {
            case mkdb::IndexState::Current:
                return true;
            case mkdb::IndexState::Other:
                return false;
            case mkdb::IndexState::Missing:
                conn.ExecuteNative(OddSwipeIndexSql());
                return true;
            case mkdb::IndexState::Former:
                break;
        }
        if (conn.InTransaction()) return false;
        // Looked at again under the write lock: another workstation may have replaced it meanwhile.
        ado::Transaction tx(conn);
        if (mkdb::IndexStateOf(conn, kOddSwipeIndex) == mkdb::IndexState::Former)
            conn.ExecuteNative(QStringLiteral("DROP INDEX ") + kOddSwipeIndex);
        conn.ExecuteNative(OddSwipeIndexSql());
        tx.Commit();
        return true;
    } catch (const ado::Error&) {
        return false;
    }
}

QSet<QString> MayLeaveOut(ado::Connection& conn, const QStringList& ids, int64_t first, int64_t last,
                          int earliest, int latest) {
    const QString firstText = daycalc::DateText(first), lastText = daycalc::DateText(last);
    // Only the shifts' reach: an employee with a re-checked overtime of the period is returned anyway.
    const SwipeReach reach(first, last, earliest, latest);
    const QString reachFirst = daycalc::DateText(reach.FirstDay()),
                  reachLast = daycalc::DateText(reach.LastDay());
    QStringList cancels;
    for (const char* c :
         {"F_CancelIn1", "F_CancelOut1", "F_CancelIn2", "F_CancelOut2", "F_CancelIn3", "F_CancelOut3"})
        cancels << SmallFlag(c);
    struct Query {
        QString from, where;
        QStringList binds;
    };
    std::vector<Query> queries;
    for (const char* table : kLeaveTables)
        // LeaveRowCovers: a date it cannot read; an end before the start that would cover a day taken the
        // other way round; on a row covering the period, a time or hours it cannot read, or times in the
        // wrong order on one day.
        queries.push_back({QString::fromLatin1(table),
                           NoDate("F_DateFr") + QStringLiteral(" OR ") + NoDate("F_DateTo") +
                               QStringLiteral(" OR F_DateFr>F_DateTo AND F_DateTo<=? AND F_DateFr>=? OR "
                                              "F_DateFr<=? AND F_DateTo>=? AND (NOT ") +
                               WholeIn("F_Hour", 0, kLeaveHoursMax) + QStringLiteral(" OR ") +
                               storedvalues::NotLeaveTimeSql(QStringLiteral("F_TimeFr")) +
                               QStringLiteral(" OR ") +
                               storedvalues::NotLeaveTimeSql(QStringLiteral("F_TimeTo")) +
                               QStringLiteral(" OR F_DateFr=F_DateTo AND F_TimeTo>'' AND F_TimeTo<F_TimeFr)"),
                           {lastText, firstText, lastText, firstText}});
    // OvertimeRowCounts: a start it cannot read; a flag other than a stored 0 (unreadable, or a re-check
    // whose dates and times it reads and whose windows reach swipes) unless both dates lie before the period
    // or the start after it; entered hours it cannot read on a start in the period.
    queries.push_back(
        {QStringLiteral("T_JB"),
         NoDate("F_DateFr") +
             QStringLiteral(" OR NOT (typeof(F_KQCheck)=typeof(0) AND F_KQCheck=0) AND F_DateFr<=? "
                            "AND (F_DateFr>=? OR F_DateTo>=? OR ") +
             NoDate("F_DateTo") + QStringLiteral(") OR F_DateFr>=? AND F_DateFr<=? AND NOT ") +
             WholeIn("F_JBHours", 0, kSmallIntMax),
         {lastText, firstText, firstText, firstText, lastText}});
    // FieldWorkRowCounts and FieldWorkCancels.
    queries.push_back({QStringLiteral("T_WQ"),
                       NoDate("F_Date") + QStringLiteral(" OR F_Date>=? AND F_Date<=? AND NOT (") +
                           cancels.join(QStringLiteral(" AND ")) + QStringLiteral(")"),
                       {firstText, lastText}});
    // SwipeRowMoment over the rows SwipeCandidatesSql takes: a date of another shape (or not a text, or with
    // bytes after it), a text of the reach's months that is no day, or a day of the reach whose time is not
    // "hh:mm". Most rows are of the reach: a day from 01 to 28 of a month from 01 to 12 is a day without
    // asking date(), and such a shape orders alike in either collation.
    const auto [monthsBefore, monthsAfter] = MonthsAround(reach.FirstDay(), reach.LastDay());
    const QString oddSwipe =
        QStringLiteral(
            "typeof(F_Date)<>typeof('') OR length(CAST(F_Date AS BLOB))<>10 OR NOT F_Date GLOB "
            "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' OR F_Date>? COLLATE BINARY AND F_Date<? "
            "COLLATE BINARY AND NOT (substr(F_Date,6,2) BETWEEN '01' AND '12' AND substr(F_Date,9,2) "
            "BETWEEN '01' AND '28') AND ") +
        NoDate("F_Date") +
        QStringLiteral(" OR F_Date>=? COLLATE BINARY AND F_Date<=? COLLATE BINARY AND ") +
        storedvalues::NotSwipeTimeSql(QStringLiteral("F_Time"));
    const QStringList oddSwipeBinds{monthsBefore, monthsAfter, reachFirst, reachLast};

    QSet<QString> out;
    auto take = [&](ado::Command& cmd) {
        for (const auto& row : cmd.Rows()) out.insert(JetKey(row[0].toString()));
    };
    // The swipes are by far the most rows: only those of another shape than the terminals file are
    // examined, through the index that holds them alone. Where that index is missing or defined otherwise
    // (the statement cannot be prepared), every listed employee's are.
    std::unique_ptr<ado::Command> odd;
    try {
        odd = std::make_unique<ado::Command>(
            conn, QStringLiteral("SELECT DISTINCT F_EmpID FROM T_Trans INDEXED BY %1 WHERE %2 AND (%3)")
                      .arg(kOddSwipeIndex, OddSwipeSql(), oddSwipe));
    } catch (const ado::Error&) {
    }
    if (odd) {
        for (int i = 0; i < oddSwipeBinds.size(); ++i) odd->Bind(i + 1, oddSwipeBinds[i]);
        take(*odd);
    } else {
        queries.push_back({QStringLiteral("T_Trans"), oddSwipe, oddSwipeBinds});
    }

    // By the employee indexes, so many at a time; each number bound, as any value another program stored.
    constexpr qsizetype kChunk = 500;
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QStringList chunk = ids.mid(at, kChunk);
        const QString in = ado::Placeholders(chunk.size());
        for (const Query& q : queries) {
            ado::Command cmd(conn,
                             QStringLiteral("SELECT DISTINCT F_EmpID FROM %1 WHERE F_EmpID IN (%2) AND (%3)")
                                 .arg(q.from, in, q.where));
            int i = 1;
            for (const QString& id : chunk) cmd.Bind(i++, id);
            for (const QString& b : q.binds) cmd.Bind(i++, b);
            take(cmd);
        }
    }
    return out;
}

namespace {

// Why an employee is left out for a row of `record` (`key` names it) filed under `stored`.
QString TwinText(const QString& record, const QString& key, const QString& stored) {
    return QStringLiteral("%1（%2）的员工编号“%3”与该员工的编号只差首尾空格，无法分辨是否是该员工的记录")
        .arg(record, key, stored);
}

}  // namespace

NumberTwins::NumberTwins(ado::Connection& conn, const QStringList& ids, int64_t first, int64_t last,
                         int earliest, int latest, std::optional<std::pair<int, int>> month)
    : conn_(conn), first_(first), last_(last), earliest_(earliest), latest_(latest), month_(month) {
    for (const QString& id : ids) listed_.insert(JetKey(vb::TrimKeyBlanks(id)));
    version_ = std::make_unique<ado::Command>(conn, QStringLiteral("PRAGMA data_version"));
    Load();
}

NumberTwins::~NumberTwins() = default;

void NumberTwins::Load() {
    // The version first: a commit made while the tables are walked is seen as one made after.
    const auto version = version_->Rows();
    seen_ = version.empty() ? -1 : version.front()[0].toLongLong();
    why_.clear();
    const QString firstText = daycalc::DateText(first_), lastText = daycalc::DateText(last_);
    const SwipeReach reach(first_, last_, earliest_, latest_);
    // Each table: what the run would read of a number (its first row named by the key column), and how.
    struct Table {
        QString name, record, sql;
        int key;
        std::function<void(ado::Command&, const QString&)> bind;
    };
    std::vector<Table> tables;
    for (int k = 0; k < LEAVE_KIND_COUNT; ++k)
        tables.push_back({QString::fromLatin1(kLeaveTables[k]), QString::fromUtf8(kLeaveRecords[k]),
                          LeaveCandidatesSql().arg(QString::fromLatin1(kLeaveTables[k])), 3,
                          [&](ado::Command& c, const QString& id) {
                              c.Bind(1, id).Bind(2, lastText).Bind(3, firstText);
                          }});
    tables.push_back({QStringLiteral("T_JB"), QStringLiteral("加班记录"), OvertimeCandidatesSql(), 6,
                      [&](ado::Command& c, const QString& id) {
                          c.Bind(1, id).Bind(2, lastText).Bind(3, firstText).Bind(4, firstText);
                      }});
    tables.push_back(
        {QStringLiteral("T_WQ"), QStringLiteral("外勤记录"), FieldWorkCandidatesSql(), 7,
         [&](ado::Command& c, const QString& id) { c.Bind(1, id).Bind(2, firstText).Bind(3, lastText); }});
    tables.push_back({QStringLiteral("T_Trans"), QStringLiteral("刷卡记录"),
                      QStringLiteral("SELECT F_Date || ' ' || F_Time FROM (%1)").arg(SwipeCandidatesSql()), 0,
                      [&](ado::Command& c, const QString& id) {
                          BindSwipeCandidates(c, id, reach.FirstDay(), reach.LastDay());
                      }});
    const QDate from = QDate::fromJulianDay(first_), to = QDate::fromJulianDay(last_);
    // The daily records of the period's months (one year's months at a time, as the writer reads them).
    for (int year = from.year(); year <= to.year(); ++year)
        tables.push_back(
            {QStringLiteral("T_KQ"), QStringLiteral("考勤记录"),
             QStringLiteral("SELECT F_Date") + DailyMonthsWhere() + QStringLiteral(" ORDER BY F_Date"), 0,
             [&, year](ado::Command& c, const QString& id) {
                 c.Bind(1, id).Bind(2, year).Bind(3, year == from.year() ? from.month() : 1);
                 c.Bind(4, year == to.year() ? to.month() : 12);
             }});
    if (month_)
        tables.push_back({QStringLiteral("T_MTJ"), QStringLiteral("月统计报表"),
                          QStringLiteral("SELECT F_Year || '-' || F_Month FROM T_MTJ WHERE F_EmpID=? AND "
                                         "F_Year=? AND F_Month=?"),
                          0, [&](ado::Command& c, const QString& id) {
                              c.Bind(1, id).Bind(2, month_->first).Bind(3, month_->second);
                          }});
    QHash<QString, QStringList>
        walked;  // the table: its numbers with a blank at an end that name a listed one
    for (const Table& t : tables) {
        if (!walked.contains(t.name)) {
            // One look-up per distinct number on the table's employee index, all inside one statement; only
            // a number with a blank (or another white space) at an end comes back.
            ado::Command walk(
                conn_,
                QStringLiteral("WITH RECURSIVE n(v) AS (SELECT min(F_EmpID) FROM %1 UNION ALL SELECT "
                               "(SELECT min(F_EmpID) FROM %1 WHERE F_EmpID>n.v) FROM n WHERE n.v IS NOT "
                               "NULL) SELECT v FROM n WHERE v IS NOT NULL AND v<>trim(v, %2) COLLATE BINARY")
                    .arg(t.name, vb::KeyBlankSqlChars()));
            QStringList& twins = walked[t.name];
            for (const auto& row : walk.Rows()) {
                const QString id = row[0].toString();
                if (vb::HasKeyBlankAtEnd(id) && listed_.contains(JetKey(vb::TrimKeyBlanks(id)))) twins << id;
            }
        }
        const QStringList& twins = walked.value(t.name);
        if (twins.isEmpty()) continue;
        ado::Command rows(conn_, t.sql);
        for (const QString& id : twins) {
            const QString key = JetKey(vb::TrimKeyBlanks(id));
            if (why_.contains(key)) continue;
            t.bind(rows, id);
            const auto found = rows.Rows();
            if (!found.empty()) why_.insert(key, TwinText(t.record, vb::Text(found.front()[t.key]), id));
        }
    }
}

void NumberTwins::Employee(const QString& empId) {
    const auto version = version_->Rows();
    if (version.empty() || version.front()[0].toLongLong() != seen_) Load();
    const auto it = why_.constFind(JetKey(vb::TrimKeyBlanks(empId)));
    if (it != why_.constEnd()) throw EmployeeLeftOut{*it};
}

}  // namespace regvalues
