/*
 * Reads and writes overtime registrations in T_JB and works out how many of their hours fall on
 * one day. The text builders and Columns() cover the same columns, with F_IsTJ written only by the
 * JB_UPDTJ update, while the searches read Q_JB. HasTheHoliday reopens the shared recordset on the
 * employee's registrations for a day. It adds entered hours directly and sends each re-check
 * registration through RecheckHours, which reads the employee's swipes from T_Trans and lets the
 * recheck rules measure the worked windows.
 */
#include "records/clsJB.h"

#include <QDate>
#include <algorithm>
#include <limits>

#include "ado/Command.h"
#include "records/ClockTime.h"
#include "records/RecheckOvertime.h"
#include "records/RowBlock.h"

namespace {

const QChar C(',');

}  // namespace

QString clsJB::GetValueFields(int32_t) {
    return QStringLiteral(" F_ID,F_EmpID,F_DateFr,F_DateTo,F_TimeFr,F_TimeTo,") +
           QStringLiteral("F_JBHours,F_Reason,F_Ratify,F_KQCheck ");
}

// These are the ten columns of GetValueFields in the same order; F_IsTJ is not among them.
QString clsJB::GetValuesString(int32_t) {
    return N(FID()) + CR + C + Q(FEmpID()) + CR + C + Q(FDateFr()) + CR + C + Q(FDateTo()) + CR + C +
           Q(FTimeFr()) + CR + C + Q(FTimeTo()) + CR + C + N(FJBHours()) + CR + C + Q(FReason()) + CR + C +
           Q(FRatify()) + CR + C + N(FKQCheck()) + CR;
}

QString clsJB::GetBodyString(int32_t Rev) {
    // JB_UPDTJ updates F_IsTJ alone; every other Rev writes all columns except F_ID and F_IsTJ.
    if (Rev == JB_UPDTJ) return QStringLiteral("F_IsTJ=") + N(FIsTJ()) + CR;
    return QStringLiteral("F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_DateFr=") + Q(FDateFr()) + CR +
           QStringLiteral(",F_DateTo=") + Q(FDateTo()) + CR + QStringLiteral(",F_TimeFr=") + Q(FTimeFr()) +
           CR + QStringLiteral(",F_TimeTo=") + Q(FTimeTo()) + CR + QStringLiteral(",F_JBHours=") +
           N(FJBHours()) + CR + QStringLiteral(",F_Reason=") + Q(FReason()) + CR +
           QStringLiteral(",F_Ratify=") + Q(FRatify()) + CR + QStringLiteral(",F_KQCheck=") + N(FKQCheck()) +
           CR;
}

QString clsJB::GetWhereString(int32_t Rev) {
    // A Rev of -1 selects the whole table in id order; any other Rev picks the one row of the
    // current F_ID.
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

eDB_RESULT clsJB::GetMaxID(int64_t& RetMaxID, QString&) {
    RetMaxID = NextId(QStringLiteral("F_ID"), QStringLiteral("T_JB"), std::numeric_limits<int64_t>::max());
    return DB_OK;
}

eDB_RESULT clsJB::GetIDBlock(int32_t Count, int64_t& RetFirstID, QString&) {
    RetFirstID =
        NextId(QStringLiteral("F_ID"), QStringLiteral("T_JB"), std::numeric_limits<int64_t>::max(), Count);
    return DB_OK;
}

// F_EmpName and F_Dept are offered for searching although Columns() does not bind them; ExeSearch
// asks Q_JB for both.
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
                          {{"F_EmpID", RowBlockCell::Text, true},
                           {"F_EmpName"},
                           {"F_DateFr", RowBlockCell::Text, true},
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
    // A day that does not read as a date yields 0 hours rather than an error.
    const std::optional<int64_t> julian = clocktime::JulianDay(day);
    if (!julian) return 0;
    // The registration's span is cut into windows for this one day, passed as both first and last
    // Julian day; no window on the day means no hours.
    const std::vector<recheck::Window> windows = recheck::Windows(
        {vb::Text(dateFr), vb::Text(timeFr), vb::Text(dateTo), vb::Text(timeTo)}, *julian, *julian);
    if (windows.empty()) return 0;
    // Every swipe of the dates the windows reach, an hour either side; the rule itself picks the moments.
    const int64_t lo = windows.front().From - recheck::kReachSeconds;
    const int64_t hi = windows.back().To + recheck::kReachSeconds;
    auto dateOf = [](int64_t moment) { return QDate::fromJulianDay(moment / 86400).toString(Qt::ISODate); };
    ado::Command read(*conn_,
                      QStringLiteral("select F_Date, F_Time from T_Trans where F_EmpID=? and F_Date>=? and F_Date<=?"));
    read.Bind(1, EmpID).Bind(2, dateOf(lo)).Bind(3, dateOf(hi));
    ado::Recordset rows;
    read.Open(rows);
    std::vector<int64_t> swipes;
    swipes.reserve(rows.Rows().size());
    // Rows whose date and time do not make a moment are dropped instead of failing the day.
    for (const auto& row : rows.Rows())
        if (const auto at = recheck::SwipeMoment(vb::Text(row[0]), vb::Text(row[1]))) swipes.push_back(*at);
    // The select has no ORDER BY, so the moments are sorted here before HoursOnDay reads them.
    std::sort(swipes.begin(), swipes.end());
    return recheck::HoursOnDay(windows, *julian, swipes);
}

eDB_RESULT clsJB::HasTheHoliday(const QString& strDate, int16_t, const QString& EmpID, bool& HasIt,
                                float& RetHour, QString) {
    // RetHour is not reset: the day's hours are added to what the caller passed in, and rows added
    // before an exception stay added.
    HasIt = false;
    try {
        // Entered registrations count only on their start date; re-check ones count on every day
        // from F_DateFr to F_DateTo.
        Reopen(QStringLiteral("select * ") + QStringLiteral(" from ") + QStringLiteral("T_JB") +
                   QStringLiteral(" where ") + QStringLiteral(" F_EmpID=?") + QStringLiteral(" and (") +
                   QStringLiteral(" (F_DateFr=?") + QStringLiteral(" and F_KqCheck=0) or ") +
                   QStringLiteral(" (F_Datefr<=?") + QStringLiteral(" and ") +
                   QStringLiteral(" F_DateTo>=?") + QStringLiteral(" and F_KqCheck<>0))") +
                   QStringLiteral(" order by F_ID"),
               {EmpID, strDate, strDate, strDate});
        // With no registration, HasIt stays false and RetHour is left untouched.
        if (rs_->RecordCount() <= 0) return DB_OK;
        const ado::Recordset& rows = *rs_;
        // Column positions are looked up once, by name, so the loop does not depend on the table's
        // column order.
        const int dateFr = rows.FieldIndex(QStringLiteral("F_DateFr")),
                  dateTo = rows.FieldIndex(QStringLiteral("F_DateTo"));
        const int timeFr = rows.FieldIndex(QStringLiteral("F_TimeFr")),
                  timeTo = rows.FieldIndex(QStringLiteral("F_TimeTo"));
        const int hours = rows.FieldIndex(QStringLiteral("F_JBHours")),
                  check = rows.FieldIndex(QStringLiteral("F_KQCheck"));
        for (const auto& row : rows.Rows()) {
            HasIt = true;
            // Read as numbers or not at all: a text is no 0 (the failure ends the day's look-up).
            if (vb::CDbl(row[check]) == 0)
                RetHour += static_cast<float>(vb::CDbl(row[hours]));
            else
                RetHour += static_cast<float>(
                    RecheckHours(EmpID, strDate, row[dateFr], row[timeFr], row[dateTo], row[timeTo]));
        }
        // These two moves leave the shared recordset positioned past its last row.
        rs_->MoveLast();
        rs_->MoveNext();
        return DB_OK;
    } catch (const std::exception&) {
        // Any failure, including a non-numeric F_KQCheck or F_JBHours, ends as DB_FAIL with no
        // message.
        return DB_FAIL;
    }
}
