#include "records/clsRpt.h"

#include "ado/JetSql.h"
#include "vbrt/Vb.h"

namespace {

const QString kDelete = QStringLiteral("delete * from  ");

// A where part of up to two bounds; an empty bound is left out.
QString Range(const QString& fromColumn, const QString& from, const QString& toColumn, const QString& to) {
    QString where;
    if (!from.isEmpty()) where = QStringLiteral(" where ") + fromColumn + QStringLiteral(">=") + from;
    if (!to.isEmpty())
        where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + QLatin1Char(' ') +
                 toColumn + QStringLiteral("<=") + to;
    return where;
}

QString TextBound(const QString& v) {
    return v.isEmpty() ? QString() : ado::Quote(v);
}

// A date between '#' signs; a text that is no date becomes a literal the database refuses, so the deletion
// fails.
QString DateBound(const QString& v) {
    if (v.isEmpty()) return QString();
    return vb::ParseDate(v).isValid() ? QLatin1Char('#') + v + QLatin1Char('#')
                                      : QStringLiteral("#invalid date#");
}

// Year and month of a date bound as yyyymm; empty when the bound is empty or no date.
QString MonthBound(const QString& v) {
    if (v.isEmpty() || !vb::IsDate(v)) return QString();
    const QDate d = vb::ParseDate(v);
    return QString::number(d.year() * 100 + d.month());
}

}  // namespace

clsRpt::clsRpt() : rs_(std::make_shared<ado::Recordset>()) {}

void clsRpt::Run(const QString& sql) {
    if (!conn_ || !conn_->IsOpen())
        throw ado::Error(ado::hr::NotOpen,
                         QStringLiteral("Operation is not allowed when the object is closed."));
    conn_->Execute(sql);
}

bool clsRpt::ClearWorkData(const QString& StartDate, const QString& EndDate, QString) {
    const QString s = TextBound(StartDate), e = TextBound(EndDate);
    const QString ds = DateBound(StartDate), de = DateBound(EndDate);
    try {
        for (const char* table : {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"})
            Run(kDelete + QLatin1String(table) +
                Range(QStringLiteral("F_DateFr"), s, QStringLiteral("F_DateTo"), e));
        for (const char* table : {"T_WQ", "T_KQ"})
            Run(kDelete + QLatin1String(table) +
                Range(QStringLiteral("F_Date"), ds, QStringLiteral("F_Date"), de));
        const QString ym = QStringLiteral("F_Year*100+F_Month");
        Run(kDelete + QStringLiteral("T_MTJ") + Range(ym, MonthBound(StartDate), ym, MonthBound(EndDate)));
        for (const char* table : {"T_Trans", "T_TransLost"})
            Run(kDelete + QLatin1String(table) +
                Range(QStringLiteral("F_Date"), s, QStringLiteral("F_Date"), e));
        Run(kDelete + QStringLiteral("T_Collect"));
        Run(kDelete + QStringLiteral("T_Log"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool clsRpt::ClearAllData(const QString& SysAdmin, QString) {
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
