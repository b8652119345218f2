#include "records/clsJB.h"

#include <algorithm>
#include <limits>

#include "records/ClockTime.h"
#include "records/RowBlock.h"

namespace {

const QChar C(',');

}  // namespace

QString clsJB::GetValueFields(int32_t) {
    return QStringLiteral(" F_ID,F_EmpID,F_DateFr,F_DateTo,F_TimeFr,F_TimeTo,") +
           QStringLiteral("F_JBHours,F_Reason,F_Ratify,F_KQCheck ");
}

QString clsJB::GetValuesString(int32_t) {
    return N(FID()) + CR + C + Q(FEmpID()) + CR + C + Q(FDateFr()) + CR + C + Q(FDateTo()) + CR + C +
           Q(FTimeFr()) + CR + C + Q(FTimeTo()) + CR + C + N(FJBHours()) + CR + C + Q(FReason()) + CR + C +
           Q(FRatify()) + CR + C + N(FKQCheck()) + CR;
}

QString clsJB::GetBodyString(int32_t Rev) {
    if (Rev == JB_UPDTJ) return QStringLiteral("F_IsTJ=") + N(FIsTJ()) + CR;
    return QStringLiteral("F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_DateFr=") + Q(FDateFr()) + CR +
           QStringLiteral(",F_DateTo=") + Q(FDateTo()) + CR + QStringLiteral(",F_TimeFr=") + Q(FTimeFr()) +
           CR + QStringLiteral(",F_TimeTo=") + Q(FTimeTo()) + CR + QStringLiteral(",F_JBHours=") +
           N(FJBHours()) + CR + QStringLiteral(",F_Reason=") + Q(FReason()) + CR +
           QStringLiteral(",F_Ratify=") + Q(FRatify()) + CR + QStringLiteral(",F_KQCheck=") + N(FKQCheck()) +
           CR;
}

QString clsJB::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    return QStringLiteral(" F_ID=") + N(FID());
}

std::vector<clsRecord::Binding> clsJB::Columns() {
    return {Bind("F_ID", m_FID),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_DateFr", m_FDateFr),
            Bind("F_DateTo", m_FDateTo),
            Bind("F_TimeFr", m_FTimeFr),
            Bind("F_TimeTo", m_FTimeTo),
            Bind("F_JBHours", m_FJBHours, Conv::NumText),
            Bind("F_Reason", m_FReason),
            Bind("F_Ratify", m_FRatify),
            Bind("F_KQCheck", m_FKQCheck, Conv::NumText),
            Bind("F_IsTJ", m_FIsTJ, Conv::NumText)};
}

eDB_RESULT clsJB::GetMaxID(int32_t& RetMaxID, QString&) {
    RetMaxID = static_cast<int32_t>(
        NextId(QStringLiteral("F_ID"), QStringLiteral("T_JB"), std::numeric_limits<int32_t>::max()));
    return DB_OK;
}

bool clsJB::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{"F_EmpID", "员工编号", FT_CHAR},
                                {"F_EmpName", "员工姓名", FT_CHAR},
                                {"F_Dept", "部门", FT_DEPT},
                                {"F_DateFr", "起始日期", FT_DATE},
                                {"F_TimeFr", "起始时间", FT_CHAR},
                                {"F_DateTo", "复核日期", FT_DATE},
                                {"F_TimeTo", "复核时间", FT_CHAR},
                                {"F_Reason", "事由", FT_CHAR},
                                {"F_Ratify", "批准人", FT_RATIFY},
                                {"F_JBHours", "加班小时数", FT_NUMERIC},
                                {"F_KQCheck", "是否复核刷卡", FT_BOOL}});
}

QString clsJB::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    return SearchRowBlock(rs_, conn_, QStringLiteral("Q_JB"), InSql,
                          {{"F_EmpID"},
                           {"F_EmpName"},
                           {"F_DateFr"},
                           {"F_TimeFr"},
                           {"F_KQCheck", RowBlockCell::YesNo},
                           {"F_DateTo"},
                           {"F_TimeTo"},
                           {"F_JBHours"},
                           {"F_Reason"},
                           {"F_Ratify"},
                           {"F_Dept"},
                           {"F_ID"}},
                          RetRow);
}

double clsJB::RecheckHours(const QString& EmpID, const QString& day, const QVariant& dateFr,
                           const QVariant& timeFr, const QVariant& dateTo, const QVariant& timeTo) {
    using clocktime::Moment;
    // An empty start time starts at midnight; an empty re-check time ends with its day.
    const QString fromTime = vb::Text(timeFr).trimmed(), toTime = vb::Text(timeTo).trimmed();
    const Moment from =
        clocktime::At(vb::Text(dateFr), fromTime.isEmpty() ? QStringLiteral("0:00") : fromTime);
    const Moment to = clocktime::At(vb::Text(dateTo), toTime.isEmpty() ? QStringLiteral("24:00") : toTime);
    const Moment dayStart = clocktime::At(day, QStringLiteral("0:00"));
    if (!from.date.isValid() || !to.date.isValid() || !dayStart.date.isValid()) return 0;
    const Moment dayEnd{dayStart.date.addDays(1), 0};
    const Moment partFrom = std::max(from, dayStart);
    const Moment partTo = std::min(to, dayEnd);
    if (!(partFrom < partTo)) return 0;
    // The part ends at the latest a second before the next midnight: a swipe at 00:00 belongs to the next
    // day.
    const int lo = partFrom.second;
    const int hi = partTo.date == dayStart.date ? partTo.second : 86399;

    ado::Recordset swipes;
    swipes.Open(
        QStringLiteral("select min(F_Time) as F_First, max(F_Time) as F_Last from T_Trans where F_EmpID=") +
            Q(EmpID) + QStringLiteral(" and F_Date=") + Q(day) + QStringLiteral(" and F_Time>=") +
            Q(clocktime::Text(lo)) + QStringLiteral(" and F_Time<=") + Q(clocktime::FullText(hi)),
        *conn_);
    const int first = clocktime::Seconds(vb::Text(swipes.Field(QStringLiteral("F_First"))));
    const int last = clocktime::Seconds(vb::Text(swipes.Field(QStringLiteral("F_Last"))));
    if (first < 0 || last < first) return 0;
    return (last - first) / 3600.0;
}

eDB_RESULT clsJB::HasTheHoliday(const QString& strDate, int16_t, const QString& EmpID, bool& HasIt,
                                float& RetHour, QString) {
    HasIt = false;
    try {
        Reopen(QStringLiteral("select * ") + QStringLiteral(" from ") + QStringLiteral("T_JB") +
               QStringLiteral(" where ") + QStringLiteral(" F_EmpID=") + Q(EmpID) + QStringLiteral(" and (") +
               QStringLiteral(" (F_DateFr=") + Q(strDate) + QStringLiteral(" and F_KqCheck=0) or ") +
               QStringLiteral(" (F_Datefr<=") + Q(strDate) + QStringLiteral(" and ") +
               QStringLiteral(" F_DateTo>=") + Q(strDate) + QStringLiteral(" and F_KqCheck<>0))"));
        if (rs_->RecordCount() <= 0) return DB_OK;
        const ado::Recordset& rows = *rs_;
        const int dateFr = rows.FieldIndex(QStringLiteral("F_DateFr")),
                  dateTo = rows.FieldIndex(QStringLiteral("F_DateTo"));
        const int timeFr = rows.FieldIndex(QStringLiteral("F_TimeFr")),
                  timeTo = rows.FieldIndex(QStringLiteral("F_TimeTo"));
        const int hours = rows.FieldIndex(QStringLiteral("F_JBHours")),
                  check = rows.FieldIndex(QStringLiteral("F_KQCheck"));
        for (const auto& row : rows.Rows()) {
            HasIt = true;
            if (vb::Val(vb::Text(row[check])) == 0)
                RetHour += static_cast<float>(vb::Val(vb::Text(row[hours])));
            else
                RetHour += static_cast<float>(
                    RecheckHours(EmpID, strDate, row[dateFr], row[timeFr], row[dateTo], row[timeTo]));
        }
        rs_->MoveLast();
        rs_->MoveNext();
        return DB_OK;
    } catch (const std::exception&) {
        return DB_FAIL;
    }
}
