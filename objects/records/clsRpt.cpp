#include "records/clsRpt.h"

#include "ado/JetSql.h"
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

// The where part of a register whose rows run from F_DateFr to F_DateTo: a row goes only when it lies in the
// period. A row without an end date (overtime entered as hours) ends on its first day; a row without a first
// day lies in no period. Open bounds are left out; with none, every row goes.
QString RegisterRange(const QString& from, const QString& to) {
    if (from.isEmpty() && to.isEmpty()) return QString();
    const QString last = QStringLiteral("iif(F_DateTo is null or F_DateTo='',F_DateFr,F_DateTo)");
    QString where = QStringLiteral(" where F_DateFr>''");
    if (!from.isEmpty()) where += QStringLiteral(" and F_DateFr>=") + from;
    if (!to.isEmpty()) where += QStringLiteral(" and ") + last + QStringLiteral("<=") + to;
    return where;
}

// The where part of a table of one date per row; a row without a date lies in no period.
QString DayRange(const QString& from, const QString& to) {
    if (from.isEmpty() && to.isEmpty()) return QString();
    return QStringLiteral(" where F_Date>''") + (from.isEmpty() ? QString() : QStringLiteral(" and F_Date>=") + from) +
           (to.isEmpty() ? QString() : QStringLiteral(" and F_Date<=") + to);
}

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

QString TextBound(const QString& date) {
    return date.isEmpty() ? QString() : ado::Quote(date);
}

// A checked date between '#' signs.
QString DateBound(const QString& date) {
    return date.isEmpty() ? QString() : QLatin1Char('#') + date + QLatin1Char('#');
}

// Year and month of a checked date as yyyymm; empty for an open bound.
QString MonthBound(const QString& date) {
    if (date.isEmpty()) return QString();
    const QDate d = vb::ParseDate(date);
    return QString::number(d.year() * 100 + d.month());
}

}  // namespace

clsRpt::clsRpt() : rs_(std::make_shared<ado::Recordset>()) {}

void clsRpt::Run(const QString& sql) {
    if (!conn_ || !conn_->IsOpen())
        throw ado::Error(ado::hr::NotOpen,
                         ado::ClosedConnectionText());
    conn_->Execute(sql);
    ++done_;
    if (told_) told_(done_, total_);
}

bool clsRpt::ClearWorkData(const QString& StartDate, const QString& EndDate, QString) {
    // Both bounds are checked before anything is deleted: a bound that is no date refuses the whole clearing.
    QString start, end;
    if (!DateText(StartDate, &start) || !DateText(EndDate, &end)) return false;
    const ClearingCount count(done_, total_, kWorkDeletions);
    const QString s = TextBound(start), e = TextBound(end);
    const QString ds = DateBound(start), de = DateBound(end);
    try {
        for (const char* table : {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"})
            Run(kDelete + QLatin1String(table) + RegisterRange(s, e));
        for (const char* table : {"T_WQ", "T_KQ"}) Run(kDelete + QLatin1String(table) + DayRange(ds, de));
        const QString ym = QStringLiteral("F_Year*100+F_Month");
        Run(kDelete + QStringLiteral("T_MTJ") + Range(ym, MonthBound(start), ym, MonthBound(end)));
        for (const char* table : {"T_Trans", "T_TransLost"}) Run(kDelete + QLatin1String(table) + DayRange(s, e));
        Run(kDelete + QStringLiteral("T_Collect"));
        Run(kDelete + QStringLiteral("T_Log"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool clsRpt::ClearAllData(const QString& SysAdmin, QString) {
    const ClearingCount count(done_, total_, kAllDeletions);
    try {
        if (!conn_ || !conn_->IsOpen()) return false;
        if (rs_->State() != ado::adStateClosed) rs_->Close();
        rs_->Open(
            QStringLiteral("select count(*) as F_Count from T_User where F_UserID=") + ado::Quote(SysAdmin),
            *conn_);
        if (vb::CDbl(rs_->Field(QStringLiteral("F_Count"))) == 0) return false;
        rs_->Close();
        if (!ClearWorkData()) return false;
        for (const char* table :
             {"T_Holiday", "T_Emp", "T_Dept", "T_KQJ", "T_Shift", "T_BCType", "T_RostCode", "T_Roster"})
            Run(kDelete + QLatin1String(table));
        Run(QStringLiteral("Delete * from T_User where F_UserID<>") + ado::Quote(SysAdmin));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
