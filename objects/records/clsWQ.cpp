/*
 * Maps a day of field work to the SQL texts and bindings of T_WQ and lists such days through Q_WQ.
 * The insert text carries F_ID, so FID has to be filled first, for instance from GetMaxID. An
 * update with WQ_UPDTJ writes only F_IsTJ, and the lookup by employee and date exists both as
 * pasted text in GetWhereString and as bound values in BoundSearch.
 */
#include "records/clsWQ.h"

#include <limits>

#include "records/RowBlock.h"

namespace {
// Separator between the values of GetValuesString.
const QChar C(',');
}  // namespace

QString clsWQ::GetValueFields(int32_t) {
    // Thirteen columns in the order of GetValuesString; F_IsTJ is not inserted and is written only
    // by an update with WQ_UPDTJ.
    return QStringLiteral(" F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,") +
           QStringLiteral("F_CancelIn1,F_CancelOut1,F_CancelIn2,F_CancelOut2,") +
           QStringLiteral("F_CancelIn3,F_CancelOut3,F_Reason,F_Ratify ");
}

QString clsWQ::GetValuesString(int32_t) {
    // The date and both times go through D, the employee, reason and approver through Q, the id
    // and the six cancel flags through N.
    return N(FID()) + CR + C + Q(FEmpID()) + CR + C + D(FDate()) + CR + C + D(FTimeFr()) + CR + C +
           D(FTimeTo()) + CR + C + N(FCancelIn1()) + CR + C + N(FCancelOut1()) + CR + C + N(FCancelIn2()) +
           CR + C + N(FCancelOut2()) + CR + C + N(FCancelIn3()) + CR + C + N(FCancelOut3()) + CR + C +
           Q(FReason()) + CR + C + Q(FRatify()) + CR;
}

QString clsWQ::GetBodyString(int32_t Rev) {
    // WQ_UPDTJ (2) writes F_IsTJ alone; any other Rev rewrites every column but F_ID and F_IsTJ.
    if (Rev == WQ_UPDTJ) return QStringLiteral("F_IsTJ=") + N(FIsTJ()) + CR;
    return QStringLiteral("F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_Date=") + D(FDate()) + CR +
           QStringLiteral(",F_TimeFr=") + D(FTimeFr()) + CR + QStringLiteral(",F_TimeTo=") + D(FTimeTo()) +
           CR + QStringLiteral(",F_CancelIn1=") + N(FCancelIn1()) + CR + QStringLiteral(",F_CancelOut1=") +
           N(FCancelOut1()) + CR + QStringLiteral(",F_CancelIn2=") + N(FCancelIn2()) + CR +
           QStringLiteral(",F_CancelOut2=") + N(FCancelOut2()) + CR + QStringLiteral(",F_CancelIn3=") +
           N(FCancelIn3()) + CR + QStringLiteral(",F_CancelOut3=") + N(FCancelOut3()) + CR +
           QStringLiteral(",F_Reason=") + Q(FReason()) + CR + QStringLiteral(",F_Ratify=") + Q(FRatify()) +
           CR;
}

// -1 gives all rows ordered by F_ID, WQ_BYEMPIDDATE (3) the employee's row on FDate, and anything
// else the row of FID.
QString clsWQ::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    if (Rev == WQ_BYEMPIDDATE)
        return QStringLiteral(" F_EmpID=") + Q(FEmpID()) + QStringLiteral(" and F_Date=") + Q(FDate());
    return QStringLiteral(" F_ID=") + N(FID());
}

std::optional<clsRecord::BoundWhere> clsWQ::BoundSearch(int32_t Rev) {
    // Only WQ_BYEMPIDDATE has a bound form; its two '?' take FEmpID and then FDate, so neither
    // value is pasted into the text. Any other Rev returns nullopt.
    if (Rev != WQ_BYEMPIDDATE) return std::nullopt;
    return BoundWhere{QStringLiteral(" F_EmpID=? and F_Date=?"), {FEmpID(), FDate()}};
}

std::vector<clsRecord::Binding> clsWQ::Columns() {
    // F_IsTJ is bound so that a read fills it, though the insert text leaves it out; the six
    // cancel flags and F_IsTJ use Conv::NumText.
    const Conv n = Conv::NumText;
    return {Bind("F_ID", m_FID),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_Date", m_FDate),
            Bind("F_TimeFr", m_FTimeFr),
            Bind("F_TimeTo", m_FTimeTo),
            Bind("F_CancelIn1", m_FCancelIn1, n),
            Bind("F_CancelOut1", m_FCancelOut1, n),
            Bind("F_CancelIn2", m_FCancelIn2, n),
            Bind("F_CancelOut2", m_FCancelOut2, n),
            Bind("F_CancelIn3", m_FCancelIn3, n),
            Bind("F_CancelOut3", m_FCancelOut3, n),
            Bind("F_Reason", m_FReason),
            Bind("F_Ratify", m_FRatify),
            Bind("F_IsTJ", m_FIsTJ, n)};
}

eDB_RESULT clsWQ::GetMaxID(int64_t& RetMaxID, QString&) {
    // The last argument passed is the largest int64 value; strMsg is never set and DB_OK is the
    // only value returned.
    RetMaxID = NextId(QStringLiteral("F_ID"), QStringLiteral("T_WQ"), std::numeric_limits<int64_t>::max());
    return DB_OK;
}

bool clsWQ::GetSQLField(SQLFieldArray& MySql) {
    // F_EmpName and F_Dept are not among the bindings of Columns; they are columns of Q_WQ, which
    // ExeSearch reads. Fourteen fields in all, the cancel flags as FT_BOOL.
    return FillSQLField(MySql, {{"F_EmpID", "员工编号", FT_CHAR},
                                {"F_EmpName", "员工姓名", FT_CHAR},
                                {"F_Dept", "部门", FT_DEPT},
                                {"F_Date", "日期", FT_DATE},
                                {"F_TimeFr", "时间起", FT_CHAR},
                                {"F_TimeTo", "时间止", FT_CHAR},
                                {"F_Reason", "事由", FT_CHAR},
                                {"F_Ratify", "批准人", FT_RATIFY},
                                {"F_CancelIn1", "取消上班1", FT_BOOL},
                                {"F_CancelOut1", "取消下班1", FT_BOOL},
                                {"F_CancelIn2", "取消上班2", FT_BOOL},
                                {"F_CancelOut2", "取消下班2", FT_BOOL},
                                {"F_CancelIn3", "取消上班3", FT_BOOL},
                                {"F_CancelOut3", "取消下班3", FT_BOOL}});
}

QString clsWQ::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    using K = RowBlockCell;
    // Reads from Q_WQ rather than T_WQ; F_EmpID and F_Date are marked K::Text with true, the
    // cancel flags K::Yes, and F_ID comes last.
    return SearchRowBlock(rs_, conn_, QStringLiteral("Q_WQ"), InSql,
                          {{"F_EmpID", K::Text, true},
                           {"F_EmpName"},
                           {"F_Date", K::Text, true},
                           {"F_TimeFr"},
                           {"F_TimeTo"},
                           {"F_CancelIn1", K::Yes},
                           {"F_CancelOut1", K::Yes},
                           {"F_CancelIn2", K::Yes},
                           {"F_CancelOut2", K::Yes},
                           {"F_CancelIn3", K::Yes},
                           {"F_CancelOut3", K::Yes},
                           {"F_Reason"},
                           {"F_Ratify"},
                           {"F_Dept"},
                           {"F_ID"}},
                          RetRow);
}
