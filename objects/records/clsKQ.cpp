/*
 * Reads and writes the daily attendance rows of T_KQ and sums an employee's month. The insert and
 * update texts write every column except F_ID and F_IsTJ, passing the hours through H so that the
 * text holds the single exactly. The KQ_UPDTJ update touches only F_IsTJ. Look-ups by employee and
 * date are offered in bound form by BoundSearch when the date reads, and as text by
 * GetWhereString. The month sums share MonthWhere's clause with the employee bound first, reopen
 * the shared recordset and set their outputs to 0 before querying.
 */
#include "records/clsKQ.h"

#include <charconv>

#include "records/RowBlock.h"
#include "records/StoredValues.h"

namespace {

const QChar C(',');

// A sum over no rows is Null; it counts as 0.
double SumOf(const ado::Recordset& rs, const QString& column) {
    const QVariant v = rs.Field(column);
    return v.isNull() ? 0.0 : vb::CDbl(v);
}

}  // namespace

// to_chars in fixed format with no precision gives the shortest digits that read back as the same
// float, never with an exponent: 7.5f gives 7.5 and 1e-7f gives 0.0000001. The 64 bytes hold even
// the largest float, 39 digits in fixed form, together with its sign.
QString clsKQ::H(float hours) {
    // The shortest text that reads back as the same single: seven digits would round 12.416667 to
    // 12.41667, and a month of such days would sum to 37.25001 instead of 37.25.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, hours, std::chars_format::fixed);
    // The digits are ASCII, so Latin-1 reads them exactly, and r.ptr - buf is their length.
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// This reads H's text back as a double: the double nearest that decimal, which differs from the
// float simply widened whenever the float's binary value is not exactly that decimal.
double clsKQ::StoredHours(float hours) {
    return H(hours).toDouble();
}

// These are twenty-three columns; F_ID and F_IsTJ are not written on insert.
QString clsKQ::GetValueFields(int32_t) {
    return QStringLiteral("F_EmpID,F_Name,F_Dept,F_KQType,F_Date,") +
           QStringLiteral(
               "F_In1,F_Out1,F_In2,F_Out2,F_In3,F_Out3,F_ZLIn,F_ZLOut,F_IsWQ,F_CDNum,F_CDMinute,") +
           QStringLiteral("F_ZTNum,F_ZTMinute,F_JBHours,F_Note,F_SBSJ,F_QJSJ,F_Shift");
}

// There is one value per column of GetValueFields, in the same order; F_Date goes through D and
// the three hours columns go through H.
QString clsKQ::GetValuesString(int32_t) {
    return Q(FEmpID()) + CR + C + Q(FName()) + CR + C + Q(FDept()) + CR + C + Q(FKQType()) + CR + C +
           D(FDate()) + CR + C + Q(FIn1()) + CR + C + Q(FOut1()) + CR + C + Q(FIn2()) + CR + C + Q(FOut2()) +
           CR + C + Q(FIn3()) + CR + C + Q(FOut3()) + CR + C + Q(FZLIn()) + CR + C + Q(FZLOut()) + CR + C +
           N(FIsWQ()) + CR + C + N(FCDNum()) + CR + C + N(FCDMinute()) + CR + C + N(FZTNum()) + CR + C +
           N(FZTMinute()) + CR + C + H(FJBHours()) + CR + C + Q(FNote()) + CR + C + H(FSBSJ()) + CR + C +
           H(FQJSJ()) + CR + C + Q(FShift()) + CR;
}

QString clsKQ::GetBodyString(int32_t Rev) {
    // KQ_UPDTJ writes F_IsTJ alone; any other Rev rewrites every column that GetValueFields lists.
    if (Rev == KQ_UPDTJ) return QStringLiteral("F_IsTJ=") + N(FIsTJ()) + CR;
    return QStringLiteral("F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_Name=") + Q(FName()) + CR +
           QStringLiteral(",F_Dept=") + Q(FDept()) + CR + QStringLiteral(",F_KQType=") + Q(FKQType()) + CR +
           QStringLiteral(",F_Date=") + D(FDate()) + CR + QStringLiteral(",F_In1=") + Q(FIn1()) + CR +
           QStringLiteral(",F_Out1=") + Q(FOut1()) + CR + QStringLiteral(",F_In2=") + Q(FIn2()) + CR +
           QStringLiteral(",F_Out2=") + Q(FOut2()) + CR + QStringLiteral(",F_In3=") + Q(FIn3()) + CR +
           QStringLiteral(",F_Out3=") + Q(FOut3()) + CR + QStringLiteral(",F_ZLIn=") + Q(FZLIn()) + CR +
           QStringLiteral(",F_ZLOut=") + Q(FZLOut()) + CR + QStringLiteral(",F_IsWQ=") + N(FIsWQ()) + CR +
           QStringLiteral(",F_CDNum=") + N(FCDNum()) + CR + QStringLiteral(",F_CDMinute=") + N(FCDMinute()) +
           CR + QStringLiteral(",F_ZtNum=") + N(FZTNum()) + CR + QStringLiteral(",F_ZTMinute=") +
           N(FZTMinute()) + CR + QStringLiteral(",F_JBHours=") + H(FJBHours()) + CR +
           QStringLiteral(",F_Note=") + Q(FNote()) + CR + QStringLiteral(",F_SBSJ=") + H(FSBSJ()) + CR +
           QStringLiteral(",F_QJSJ=") + H(FQJSJ()) + CR + QStringLiteral(",F_Shift=") + Q(FShift()) + CR;
}

QString clsKQ::GetWhereString(int32_t Rev) {
    // A Rev of -1 lists the whole table by id; KQ_BYEMPIDANDDATE finds the employee's row for one
    // date; any other Rev uses the current F_ID.
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    if (Rev == KQ_BYEMPIDANDDATE)
        return QStringLiteral(" F_EmpID=") + Q(FEmpID()) + QStringLiteral(" and F_Date=") + D(FDate());
    return QStringLiteral(" F_ID=") + N(FID());
}

std::optional<clsRecord::BoundWhere> clsKQ::BoundSearch(int32_t Rev) {
    // A date written otherwise is read as the '#' literal reads it, by the text search.
    if (Rev != KQ_BYEMPIDANDDATE || !storedvalues::ReadDate(FDate()).day) return std::nullopt;
    // The employee number and the date are bound in the order of the two placeholders.
    return BoundWhere{QStringLiteral(" F_EmpID=? and F_Date=?"), {FEmpID(), FDate()}};
}

std::vector<clsRecord::Binding> clsKQ::Columns() {
    // Every numeric column converts through NumText, while the text columns use the default
    // conversion.
    const Conv n = Conv::NumText;
    return {Bind("F_ID", m_FID),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_Name", m_FName),
            Bind("F_Dept", m_FDept),
            Bind("F_KqType", m_FKQType),
            Bind("F_Date", m_FDate),
            Bind("F_In1", m_FIn1),
            Bind("F_Out1", m_FOut1),
            Bind("F_In2", m_FIn2),
            Bind("F_Out2", m_FOut2),
            Bind("F_In3", m_FIn3),
            Bind("F_Out3", m_FOut3),
            Bind("F_ZLIn", m_FZLIn),
            Bind("F_ZLOut", m_FZLOut),
            Bind("F_IsWQ", m_FIsWQ, n),
            Bind("F_CDNum", m_FCDNum, n),
            Bind("F_CDMinute", m_FCDMinute, n),
            Bind("F_ZTNum", m_FZTNum, n),
            Bind("F_ZTMinute", m_FZTMinute, n),
            Bind("F_JBHours", m_FJBHours, n),
            Bind("F_Note", m_FNote),
            Bind("F_IsTJ", m_FIsTJ, n),
            Bind("F_SBSJ", m_FSBSJ, n),
            Bind("F_QJSJ", m_FQJSJ, n),
            Bind("F_Shift", m_FShift)};
}

bool clsKQ::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{"F_EmpID", "员工编号", FT_CHAR},
                                {"F_Name", "员工姓名", FT_CHAR},
                                {"F_Dept", "部门", FT_DEPT},
                                {"F_Date", "日期", FT_DATE},
                                {"F_KQType", "考勤类型", FT_CHAR},
                                {"F_In1", "上班1", FT_CHAR},
                                {"F_Out1", "下班1", FT_CHAR},
                                {"F_In2", "上班2", FT_CHAR},
                                {"F_Out2", "下班2", FT_CHAR},
                                {"F_In3", "上班3", FT_CHAR},
                                {"F_Out3", "下班3", FT_CHAR},
                                {"F_IsWq", "是否有外勤", FT_BOOL},
                                {"F_SBSJ", "上班小时", FT_NUMERIC},
                                {"F_JBHours", "加班小时", FT_NUMERIC},
                                {"F_QJSJ", "病事假小时", FT_NUMERIC},
                                {"F_CDNum", "迟到次数", FT_NUMERIC},
                                {"F_CDMinute", "迟到分钟", FT_NUMERIC},
                                {"F_ZTNum", "早退次数", FT_NUMERIC},
                                {"F_ZTMinute", "早退分钟", FT_NUMERIC},
                                {"F_Note", "备注", FT_CHAR},
                                {"F_Shift", "班次", FT_CHAR},
                                {"F_ZLIn", "加班上班", FT_CHAR},
                                {"F_ZLOut", "加班下班", FT_CHAR}});
}

QString clsKQ::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    using K = RowBlockCell;
    // InSql must be a bare condition: the sort by department, employee and date is appended here,
    // so InSql cannot carry an ORDER BY of its own.
    return SearchRowBlock(rs_, conn_, QStringLiteral("Q_KQ"),
                          InSql + QStringLiteral(" Order by F_Dept,F_EmpID,F_Date"),
                          {{"F_Dept"},
                           {"F_EmpID", K::Text, true},
                           {"F_Name"},
                           {"F_Shift"},
                           {"F_Date", K::Date, true},
                           {"F_KQType"},
                           {"F_In1"},
                           {"F_Out1"},
                           {"F_In2"},
                           {"F_Out2"},
                           {"F_In3"},
                           {"F_Out3"},
                           {"F_ZLIn"},
                           {"F_ZLOut"},
                           {"F_IsWQ", K::Yes},
                           {"F_SBSJ", K::Whole},
                           {"F_JBHours", K::Whole},
                           {"F_QJSJ", K::Whole},
                           {"F_CDNum", K::Whole},
                           {"F_CDMinute", K::Whole},
                           {"F_ZTNum", K::Whole},
                           {"F_ZTMinute", K::Whole},
                           {"F_Note"},
                           {"F_ID"}},
                          RetRow);
}

ado::RecordsetPtr clsKQ::ExeSearchWithRecord(const QString& InSql, const QString&) {
    // This uses the same source, condition and sort as ExeSearch but returns the whole recordset
    // with labelled columns. Dates come back as yyyy-mm-dd text and zero counts, minutes and hours
    // as empty text, so an F_CDNum of 0 shows blank and 3 shows 3.
    return RecordsetOf(
        QStringLiteral("select F_Dept as 部门 ,F_EmpID as 员工编号, ") +
        QStringLiteral(" F_Name as 姓名 ,F_Shift as 班次,") +
        QStringLiteral("Format(F_Date,'yyyy-mm-dd') as 日期,") +
        QStringLiteral("F_KqType as 考勤类型,F_In1 as 上班1,F_Out1 as 下班1, ") +
        QStringLiteral("F_In2 as 上班2,F_Out2 as 下班2, ") +
        QStringLiteral("F_In3 as 上班3,F_Out3 as 下班3,F_ZLIn as 加班上班,F_ZLOut as 加班下班,") +
        // A flag beyond its 16-bit column or no number at all is no "yes": shown as stored, for the list to
        // name it.
        QStringLiteral("iif(typeof(F_IsWQ) in ('integer','real') and F_IsWQ between -32768 and 32767,"
                       "iif(F_IsWQ,'是',''),F_IsWQ) AS 外勤否,IIF(F_SBSJ=0,'',F_SBSJ) as 上班小时,") +
        QStringLiteral("iif(F_JBHours=0,'',F_JBHours) as 加班小时 ,iif(F_QJSJ=0,'',F_QJSJ) as 请假小时,") +
        QStringLiteral(
            "iif(F_CDNum=0,'',F_CDNum) as 迟到次数 ,iif(F_CDMinute=0,'',F_CDMinute) as 迟到分钟,") +
        QStringLiteral(
            "iif(F_ZTNum=0,'',F_ZTNum) as 早退次数 ,iif(F_ZTMinute=0,'',F_ZTMinute) as 早退分钟,") +
        QStringLiteral("F_Note as 备注,F_ID") + QStringLiteral(" from ") + QStringLiteral("Q_KQ") +
        QStringLiteral(" where ") + InSql + QStringLiteral(" Order by F_Dept,F_EmpID,F_Date"));
}

// Year and month go into the text as numbers compared with year() and month() of F_Date. Callers
// append their own conditions and bind them after EmpID, as CalcKaoQinDays binds {EmpID, KQType}.
QString clsKQ::MonthWhere(int16_t intYear, int16_t intMonth) const {
    // The employee's number is bound, first.
    return QStringLiteral(" from ") + QStringLiteral("T_KQ") + QStringLiteral(" where ") +
           QStringLiteral(" F_EmpID=?") + QStringLiteral(" and ") + QStringLiteral(" year(F_Date)=") + N(intYear) +
           QStringLiteral(" and month(F_Date)=") + N(intMonth);
}

eDB_RESULT clsKQ::CalcKaoQinDays(int16_t intYear, int16_t intMonth, const QString& KQType,
                                 const QString& EmpID, float& RetDays, QString) {
    // The output is reset first, so a failing query returns DB_FAIL with 0 days.
    RetDays = 0;
    try {
        // count() yields one row even when nothing matches, so a month without rows of the type
        // gives 0.
        Reopen(QStringLiteral("select count(F_KQType) as F_KQDays ") + MonthWhere(intYear, intMonth) +
                   QStringLiteral(" and F_KQType=?"),
               {EmpID, KQType});
        if (rs_->RecordCount() > 0)
            RetDays = static_cast<float>(vb::CDbl(rs_->Field(QStringLiteral("F_KQDays"))));
        return DB_OK;
    } catch (const std::exception&) {
        return DB_FAIL;  // the error text stays here: callers learn of a failure from the result alone
    }
}

eDB_RESULT clsKQ::CalcJBHours(int16_t intYear, int16_t intMonth, const QString& GongXiu, const QString& EmpID,
                              double& RetJBHours, double& RetJBXHours, QString) {
    RetJBHours = 0;
    RetJBXHours = 0;
    try {
        // One select text serves both sums; the second adds the rest-day type as a second bound
        // parameter.
        const QString sql =
            QStringLiteral("select sum(F_JBHours) as F_Sum_JBHours ") + MonthWhere(intYear, intMonth);
        // Each Reopen replaces the shared recordset, so the total is read out before the rest-day
        // query runs; if that second query fails, the total already read stays set.
        Reopen(sql, {EmpID});
        if (rs_->RecordCount() > 0)
            RetJBHours = SumOf(*rs_, QStringLiteral("F_Sum_JBHours"));
        Reopen(sql + QStringLiteral(" and F_KQType=?"), {EmpID, GongXiu});
        if (rs_->RecordCount() > 0)
            RetJBXHours = SumOf(*rs_, QStringLiteral("F_Sum_JBHours"));
        return DB_OK;
    } catch (const std::exception&) {
        return DB_FAIL;  // the error text stays here: callers learn of a failure from the result alone
    }
}

eDB_RESULT clsKQ::CalcQTMTJ(int16_t intYear, int16_t intMonth, const QString& EmpID, int32_t& CDNum,
                            int32_t& CDMinute, int32_t& ZTNum, int32_t& ZTMinute, double& WK_Hours,
                            double& QJ_Hours, QString) {
    // All six outputs are zeroed first, so a failing query leaves them at 0.
    CDNum = CDMinute = ZTNum = ZTMinute = 0;
    WK_Hours = QJ_Hours = 0;
    try {
        // A single query gathers all six sums of the month at once.
        Reopen(QStringLiteral("select sum(F_CDNum) as F_Sum_CDNum,") +
               QStringLiteral("sum(F_CDMinute) as F_Sum_CDMinute, ") +
               QStringLiteral("sum(F_ZTNum) as F_Sum_ZTNum, ") +
               QStringLiteral("sum(F_ZTMinute) as F_Sum_ZTMinute, ") +
               QStringLiteral("sum(F_SBSJ) as F_Sum_WK_Hours,") +
                   QStringLiteral("sum(F_QJSJ) as F_Sum_QJ_Hours") + MonthWhere(intYear, intMonth),
               {EmpID});
        if (rs_->RecordCount() > 0) {
            // SumOf reads each sum as a double, and CLng makes the counts and minutes whole.
            CDNum = vb::CLng(SumOf(*rs_, QStringLiteral("F_Sum_CDNum")));
            CDMinute = vb::CLng(SumOf(*rs_, QStringLiteral("F_Sum_CDMinute")));
            ZTNum = vb::CLng(SumOf(*rs_, QStringLiteral("F_Sum_ZTNum")));
            ZTMinute = vb::CLng(SumOf(*rs_, QStringLiteral("F_Sum_ZTMinute")));
            WK_Hours = SumOf(*rs_, QStringLiteral("F_Sum_WK_Hours"));
            QJ_Hours = SumOf(*rs_, QStringLiteral("F_Sum_QJ_Hours"));
        }
        return DB_OK;
    } catch (const std::exception&) {
        return DB_FAIL;  // the error text stays here: callers learn of a failure from the result alone
    }
}
