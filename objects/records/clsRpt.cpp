#include "records/clsRpt.h"

#include <QDate>
#include <algorithm>

#include "ado/Command.h"
#include "ado/JetSql.h"
#include "records/StoredValues.h"
#include "vbrt/Vb.h"

namespace {

const QString kDelete = QStringLiteral("delete * from  ");

// The deletions of the work data, and the further ones of clearing everything.
constexpr int kWorkDeletions = 12;
constexpr int kAllDeletions = kWorkDeletions + 9;

// Ends the count of a clearing on every way out of the one that began it.
class ClearingCount {
public:
    ClearingCount(int& done, int& total, int deletions) : total_(total), own_(total == 0) {
        if (!own_) return;
        done = 0;
        total = deletions;
    }
    ~ClearingCount() {
        if (own_) total_ = 0;
    }
    ClearingCount(const ClearingCount&) = delete;
    ClearingCount& operator=(const ClearingCount&) = delete;

private:
    int& total_;
    bool own_;
};

// A where part of up to two bounds; an empty bound is left out.
QString Range(const QString& fromColumn, const QString& from, const QString& toColumn, const QString& to) {
    QString where;
    if (!from.isEmpty()) where = QStringLiteral(" where ") + fromColumn + QStringLiteral(">=") + from;
    if (!to.isEmpty())
        where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + QLatin1Char(' ') +
                 toColumn + QStringLiteral("<=") + to;
    return where;
}

// A date column holding a whole date written as the tables write it ("yyyy-mm-dd", a day that exists), as the
// runs' reader reads it (storedvalues::ReadDate): only such a date is compared as text. Any other value
// ("2026-1-5" sorts between 2026-10 and 2026-12, a byte after the date, a blob) is no date of the period,
// whatever it compares as.
QString Written(const QString& column) {
    return QStringLiteral("(NOT ") + storedvalues::NotDateSql(column) + QLatin1Char(')');
}

// The last day of a register row: its end, or its first day for a row without one (overtime entered as
// hours).
const QString kLastDay = QStringLiteral("iif(F_DateTo is null or F_DateTo='',F_DateFr,F_DateTo)");

// A register row whose days are both written as dates and do not run backwards: only such a row is compared
// with a period. One whose end lies before its start (03-05 to 01-05) lies in no period, whatever its days
// compare as.
QString Ordered() {
    return Written(QStringLiteral("F_DateFr")) + QStringLiteral(" and ") + Written(kLastDay) +
           QStringLiteral(" and F_DateFr<=") + kLastDay;
}

// The where part of a register whose rows run from F_DateFr to F_DateTo: a row goes only when both its days
// are dates inside the period, in order. A row without a first day lies in no period. Open bounds are left
// out; with none, every row goes.
QString RegisterRange(const QString& from, const QString& to) {
    if (from.isEmpty() && to.isEmpty()) return QString();
    QString where = QStringLiteral(" where F_DateFr>'' and ") + Ordered();
    if (!from.isEmpty()) where += QStringLiteral(" and F_DateFr>=") + from;
    if (!to.isEmpty()) where += QStringLiteral(" and ") + kLastDay + QStringLiteral("<=") + to;
    return where;
}

// The where part of a table of one date per row; a row without a date lies in no period, nor does one whose
// date is not written as a date.
QString DayRange(const QString& from, const QString& to) {
    if (from.isEmpty() && to.isEmpty()) return QString();
    return QStringLiteral(" where F_Date>'' and ") + Written(QStringLiteral("F_Date")) +
           (from.isEmpty() ? QString() : QStringLiteral(" and F_Date>=") + from) +
           (to.isEmpty() ? QString() : QStringLiteral(" and F_Date<=") + to);
}

// What the clearing calls the rows of each dated table, as the program's windows name them.
struct DatedTable {
    const char* table;
    const char* name;
    bool spans;  // F_DateFr..F_DateTo, else F_Date
};
constexpr DatedTable kDatedTables[] = {
    {"T_BJ", "病假登记", true},    {"T_CC", "出差登记", true},         {"T_XJ", "休假登记", true},
    {"T_SJ", "事假登记", true},    {"T_JB", "加班登记", true},         {"T_WQ", "外勤登记", false},
    {"T_KQ", "考勤明细表", false}, {"T_Trans", "正常刷卡记录", false}, {"T_TransLost", "异常刷卡记录", false},
};

// A bound as the date text the tables store ("yyyy-mm-dd"); empty for an open bound. False when the bound
// is not one whole date: nothing else may reach a statement.
bool DateText(const QString& v, QString* out) {
    out->clear();
    if (v.isEmpty()) return true;
    const QDate d = vb::ParseDate(v);
    if (!d.isValid()) return false;
    *out = vb::FormatDate(d, QStringLiteral("yyyy-mm-dd"));
    return true;
}

// A bound's parameter in a statement; empty for an open bound.
QString TextBound(const QString& date) {
    return date.isEmpty() ? QString() : QStringLiteral("?");
}

// Year and month of a checked date as yyyymm; empty for an open bound.
QString MonthBound(const QString& date) {
    if (date.isEmpty()) return QString();
    const QDate d = vb::ParseDate(date);
    return QString::number(d.year() * 100 + d.month());
}

// A month row whose year and month are whole numbers, the month one of the year: only such a row is compared
// by its month.
const QString kWholeMonth =
    QStringLiteral("typeof(F_Year)='integer' and typeof(F_Month)='integer' and F_Month between 1 and 12");

}  // namespace

clsRpt::clsRpt() : rs_(std::make_shared<ado::Recordset>()) {}

void clsRpt::Run(const QString& sql, const QStringList& values) {
    if (!conn_ || !conn_->IsOpen()) throw ado::Error(ado::hr::NotOpen, ado::ClosedConnectionText());
    ado::Command cmd(*conn_, sql);
    for (int i = 0; i < values.size(); ++i) cmd.Bind(i + 1, values[i]);
    cmd.Execute();
    ++done_;
    if (told_) told_(done_, total_);
}

bool clsRpt::ClearWorkData(const QString& StartDate, const QString& EndDate, QString) {
    // Both bounds are checked before anything is deleted: a bound that is no date refuses the whole clearing.
    QString start, end;
    if (!DateText(StartDate, &start) || !DateText(EndDate, &end)) return false;
    const ClearingCount count(done_, total_, kWorkDeletions);
    const QString s = TextBound(start), e = TextBound(end);
    // The period's days, bound in the order the ranges name them: its start, then its end.
    QStringList period;
    for (const QString& d : {start, end})
        if (!d.isEmpty()) period << d;
    unread_.clear();
    reversed_.clear();
    try {
        // Rows whose date is not written as one are left; those that may lie in the period are named.
        if (!start.isEmpty() || !end.isEmpty()) NoteUnread(start, end);
        for (const char* table : {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"})
            Run(kDelete + QLatin1String(table) + RegisterRange(s, e), period);
        for (const char* table : {"T_WQ", "T_KQ"})
            Run(kDelete + QLatin1String(table) + DayRange(s, e), period);
        const QString ym = QStringLiteral("F_Year*100+F_Month");
        QString months = Range(ym, MonthBound(start), ym, MonthBound(end));
        if (!months.isEmpty()) months += QStringLiteral(" and ") + kWholeMonth;
        Run(kDelete + QStringLiteral("T_MTJ") + months);
        for (const char* table : {"T_Trans", "T_TransLost"})
            Run(kDelete + QLatin1String(table) + DayRange(s, e), period);
        Run(kDelete + QStringLiteral("T_Collect"));
        Run(kDelete + QStringLiteral("T_Log"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void clsRpt::NoteUnread(const QString& start, const QString& end) {
    if (!conn_ || !conn_->IsOpen()) throw ado::Error(ado::hr::NotOpen, ado::ClosedConnectionText());
    const QDate from = start.isEmpty() ? QDate() : vb::ParseDate(start);
    const QDate to = end.isEmpty() ? QDate() : vb::ParseDate(end);
    // A row whose days are read whole and lie outside the period, both of them on one side, is no row of the
    // period: it is left as a row in the tables' own form would be, without a word.
    const auto outside = [&](const QDate& a, const QDate& b) {
        const QDate first = std::min(a, b), last = std::max(a, b);
        return (from.isValid() && last < from) || (to.isValid() && first > to);
    };
    const auto dateOf = [](const QVariant& v) {
        return v.isNull() ? QDate() : vb::DayOfDateTime(vb::Text(v));
    };
    for (const DatedTable& t : kDatedTables) {
        const QString table = QLatin1String(t.table);
        // Spans: what is not in order, with whether both days are at least written as dates (then the
        // row runs backwards). A row without a (first) day, NULL or empty, lies in no period and is left:
        // it is named too.
        const QString sql =
            t.spans ? QStringLiteral("select F_EmpID, F_DateFr, F_DateTo, (") +
                          Written(QStringLiteral("F_DateFr")) + QStringLiteral(" and ") + Written(kLastDay) +
                          QStringLiteral(") from ") + table + QStringLiteral(" where not (") + Ordered() +
                          QStringLiteral(") order by rowid")
                    : QStringLiteral("select F_EmpID, F_Date from ") + table + QStringLiteral(" where not ") +
                          Written(QStringLiteral("F_Date")) + QStringLiteral(" order by rowid");
        ado::Recordset rs;
        rs.Open(sql, *conn_);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant emp = rs.Field(0), first = rs.Field(1);
            const QVariant last =
                t.spans && !rs.Field(2).isNull() && !vb::Text(rs.Field(2)).isEmpty() ? rs.Field(2) : first;
            const QDate a = dateOf(first), b = dateOf(last);
            if (a.isValid() && b.isValid() && outside(a, b)) continue;
            // As the stored-values reader quotes them: no odd date passes for a clean one.
            using storedvalues::Quoted;
            QString dates = Quoted(first);
            if (t.spans && last != first) dates += QStringLiteral("至") + Quoted(last);
            const QString line =
                QStringLiteral("%1：员工%2，日期%3").arg(QString::fromUtf8(t.name), Quoted(emp), dates);
            if (t.spans && rs.Field(3).toLongLong() == 1)
                reversed_ << line;
            else
                unread_ << line;
        }
    }
    ado::Recordset rs;
    rs.Open(QStringLiteral("select F_EmpID, F_Year, F_Month from T_MTJ where not (") + kWholeMonth +
                QStringLiteral(") order by rowid"),
            *conn_);
    for (; !rs.Eof(); rs.MoveNext())
        unread_ << QStringLiteral("月统计报表：员工%1，年%2，月%3")
                       .arg(storedvalues::Quoted(rs.Field(0)), storedvalues::Quoted(rs.Field(1)),
                            storedvalues::Quoted(rs.Field(2)));
}

bool clsRpt::ClearAllData(const QString& SysAdmin, QString) {
    const ClearingCount count(done_, total_, kAllDeletions);
    try {
        if (!conn_ || !conn_->IsOpen()) return false;
        if (rs_->State() != ado::adStateClosed) rs_->Close();
        ado::Command admin(*conn_, QStringLiteral("select count(*) as F_Count from T_User where F_UserID=?"));
        admin.Bind(1, SysAdmin).Open(*rs_);
        if (vb::CDbl(rs_->Field(QStringLiteral("F_Count"))) == 0) return false;
        rs_->Close();
        if (!ClearWorkData()) return false;
        for (const char* table :
             {"T_Holiday", "T_Emp", "T_Dept", "T_KQJ", "T_Shift", "T_BCType", "T_RostCode", "T_Roster"})
            Run(kDelete + QLatin1String(table));
        Run(QStringLiteral("Delete * from T_User where F_UserID<>?"), {SysAdmin});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
