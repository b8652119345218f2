/*
 * Shared record for the leave-like tables. Each subclass passes its table, which GetMaxID and
 * HasTheHoliday read, and its query, which ExeSearch reads: for sick leave these are T_BJ and
 * Q_BJ. Inserts and updates write the registration's nine columns, and the kUpdTJ update writes
 * F_IsTJ alone. F_EmpName and F_Dept are bound only for reading. HasTheHoliday sums the daily
 * hours of every registration spanning a date.
 */
#include "records/clsLeave.h"

#include <limits>

#include "records/RowBlock.h"

namespace {
const QChar C(',');
// Every subclass enum must keep its UPDTJ value at 2; if one were renumbered, GetBodyString would
// write the full row instead of F_IsTJ.
constexpr int32_t kUpdTJ = 2;  // CC_UPDTJ, SJ_UPDTJ, XJ_UPDTJ, BJ_UPDTJ
}  // namespace

QString clsLeave::GetValueFields(int32_t) {
    return QStringLiteral("F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Reason,F_Ratify,F_Hour ");
}

// These are the nine columns in the order GetValueFields gives; F_IsTJ is not written on insert.
QString clsLeave::GetValuesString(int32_t) {
    return N(FID()) + CR + C + Q(FEmpID()) + CR + C + Q(FDateFr()) + CR + C + Q(FTimeFr()) + CR + C +
           Q(FDateTo()) + CR + C + Q(FTimeTo()) + CR + C + Q(FReason()) + CR + C + Q(FRatify()) + CR + C +
           N(FHour()) + CR;
}

QString clsLeave::GetBodyString(int32_t Rev) {
    if (Rev == kUpdTJ) return QStringLiteral("F_IsTJ=") + N(FIsTJ()) + CR;
    return QStringLiteral("F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_DateFr=") + Q(FDateFr()) + CR +
           QStringLiteral(",F_TimeFr=") + Q(FTimeFr()) + CR + QStringLiteral(",F_DateTo=") + Q(FDateTo()) +
           CR + QStringLiteral(",F_TimeTo=") + Q(FTimeTo()) + CR + QStringLiteral(",F_Reason=") +
           Q(FReason()) + CR + QStringLiteral(",F_Ratify=") + Q(FRatify()) + CR + QStringLiteral(",F_Hour=") +
           N(FHour()) + CR;
}

// A Rev of -1 lists the table by id; any other Rev picks the current F_ID.
QString clsLeave::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    return QStringLiteral(" F_ID=") + N(FID());
}

// The two TextTrim bindings are filled, trimmed, when rows are read; no write text includes them.
std::vector<clsRecord::Binding> clsLeave::Columns() {
    return {Bind("F_ID", m_FID),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_DateFr", m_FDateFr),
            Bind("F_TimeFr", m_FTimeFr),
            Bind("F_DateTo", m_FDateTo),
            Bind("F_TimeTo", m_FTimeTo),
            Bind("F_Reason", m_FReason),
            Bind("F_Ratify", m_FRatify),
            Bind("F_Hour", m_FHour, Conv::NumText),
            Bind("F_IsTJ", m_FIsTJ, Conv::NumText),
            Bind("F_EmpName", m_FEmpName, Conv::TextTrim),
            Bind("F_Dept", m_FDept, Conv::TextTrim)};
}

eDB_RESULT clsLeave::GetMaxID(int64_t& RetMaxID, QString&) {
    // Because table_ is passed, ids run per table: sick leave and business trips each number their
    // own rows.
    RetMaxID = NextId(QStringLiteral("F_ID"), table_, std::numeric_limits<int64_t>::max());
    return DB_OK;
}

bool clsLeave::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{"F_EmpID", "员工编号", FT_CHAR},
                                {"F_EmpName", "员工姓名", FT_CHAR},
                                {"F_Dept", "部门", FT_DEPT},
                                {"F_DateFr", "起始日期", FT_DATE},
                                {"F_TimeFr", "起始时间", FT_CHAR},
                                {"F_DateTo", "结束日期", FT_DATE},
                                {"F_TimeTo", "结束时间", FT_CHAR},
                                {"F_Reason", "事由", FT_CHAR},
                                {"F_Ratify", "批准人", FT_RATIFY},
                                {"F_Hour", "每天统计小时数", FT_NUMERIC}});
}

QString clsLeave::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    // ExeSearch searches the query_ given by the subclass, not table_.
    return SearchRowBlock(rs_, conn_, query_, InSql,
                          {{"F_EmpID"},
                           {"F_EmpName"},
                           {"F_DateFr"},
                           {"F_TimeFr"},
                           {"F_DateTo"},
                           {"F_TimeTo"},
                           {"F_Hour"},
                           {"F_Reason"},
                           {"F_Ratify"},
                           {"F_Dept"},
                           {"F_ID"}},
                          RetRow);
}

eDB_RESULT clsLeave::HasTheHoliday(const QString& strDate, const QString& EmpID, bool& HasIt,
                                   int16_t& RetHour, QString) {
    HasIt = false;
    try {
        // Each registration whose span covers the date adds its full F_Hour, so registrations of 4
        // and 3 hours give 7.
        Reopen(QStringLiteral("select sum(F_Hour) as F_HourSum ") + QStringLiteral(" from ") + table_ +
                   QStringLiteral(" where ") + QStringLiteral(" F_EmpID=?") + QStringLiteral(" and ") +
                   QStringLiteral(" F_DateFr<=?") + QStringLiteral(" and F_DateTo>=?"),
               {EmpID, strDate, strDate});
        // The aggregate yields one row even without matches; its sum is then Null, which leaves
        // HasIt false and RetHour untouched.
        const QVariant sum = rs_->Field(QStringLiteral("F_HourSum"));
        if (sum.isNull()) return DB_OK;
        HasIt = true;
        // CInt makes the sum whole for the 16-bit RetHour.
        RetHour = vb::CInt(sum);
        return DB_OK;
    } catch (const std::exception&) {
        return DB_FAIL;
    }
}
