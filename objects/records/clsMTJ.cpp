/*
 * Builds the SQL text and row bindings for the monthly statistics table T_MTJ. GetValueFields and
 * GetValuesString give an insert's column list and value list in one shared order, and
 * GetBodyString gives the same pairs as an update body. GetWhereString or BoundSearch pick rows by
 * id or by employee, month and year. Columns ties each column to its member, GetSQLField offers
 * the search form its labelled fields, and both searches list rows by year, month, department and
 * employee.
 */
#include "records/clsMTJ.h"

#include "records/RowBlock.h"

namespace {
const QChar C(',');
// It is appended right after a caller's condition, so it begins with a space, and a condition
// passed to either search must not carry its own order clause.
const QString kOrder = QStringLiteral(" Order by F_Year,F_Month,F_Dept,F_EmpID");
}  // namespace

// F_ID is in neither this list nor GetValuesString, so an insert never sets it. Both lists must
// keep the same 24 columns in the same order: moving a column in one list but not the other puts
// every later value under the wrong column.
QString clsMTJ::GetValueFields(int32_t) {
    return QStringLiteral(" F_Year,F_Month,F_EmpID,F_Name,F_Dept, ") +
           QStringLiteral("F_WK_Days,F_YC_Days,F_GX_Days,F_XJ_Days,F_CC_Days,F_KG_Days,") +
           QStringLiteral("F_BJ_Days,F_SJ_Days,F_QT_Days,F_JBP_Hours,F_JBX_Hours,F_JB_Hours,") +
           QStringLiteral("F_CD_Num,F_CD_Minute,F_ZT_Num,F_ZT_Minute,F_Note,F_WK_Hours,F_QJ_Hours");
}

// The values follow the exact order of GetValueFields: the employee, name, department and note go
// through Q, and every number goes through N.
QString clsMTJ::GetValuesString(int32_t) {
    return N(FYear()) + CR + C + N(FMonth()) + CR + C + Q(FEmpID()) + CR + C + Q(FName()) + CR + C +
           Q(FDept()) + CR + C + N(FWK_Days()) + CR + C + N(FYC_Days()) + CR + C + N(FGX_Days()) + CR + C +
           N(FXJ_Days()) + CR + C + N(FCC_Days()) + CR + C + N(FKG_Days()) + CR + C + N(FBJ_Days()) + CR + C +
           N(FSJ_Days()) + CR + C + N(FQT_Days()) + CR + C + N(FJBP_Hours()) + CR + C + N(FJBX_Hours()) + CR +
           C + N(FJB_Hours()) + CR + C + N(FCD_Num()) + CR + C + N(FCD_Minute()) + CR + C + N(FZT_Num()) +
           CR + C + N(FZT_Minute()) + CR + C + Q(FNote()) + CR + C + N(FWK_Hours()) + CR + C +
           N(FQJ_Hours()) + CR;
}

// Each column is named beside its own value, so unlike the insert pair the order here does not
// matter; F_ID is never set, so an update keeps the row's id.
QString clsMTJ::GetBodyString(int32_t) {
    return QStringLiteral("F_Year=") + N(FYear()) + CR + QStringLiteral(",F_Month=") + N(FMonth()) + CR +
           QStringLiteral(",F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_Name=") + Q(FName()) + CR +
           QStringLiteral(",F_Dept=") + Q(FDept()) + CR + QStringLiteral(",F_WK_Days=") + N(FWK_Days()) + CR +
           QStringLiteral(",F_YC_Days=") + N(FYC_Days()) + CR + QStringLiteral(",F_GX_Days=") +
           N(FGX_Days()) + CR + QStringLiteral(",F_XJ_Days=") + N(FXJ_Days()) + CR +
           QStringLiteral(",F_CC_Days=") + N(FCC_Days()) + CR + QStringLiteral(",F_KG_Days=") +
           N(FKG_Days()) + CR + QStringLiteral(",F_BJ_Days=") + N(FBJ_Days()) + CR +
           QStringLiteral(",F_SJ_Days=") + N(FSJ_Days()) + CR + QStringLiteral(",F_QT_Days=") +
           N(FQT_Days()) + CR + QStringLiteral(",F_JBP_Hours=") + N(FJBP_Hours()) + CR +
           QStringLiteral(",F_JBX_Hours=") + N(FJBX_Hours()) + CR + QStringLiteral(",F_JB_Hours=") +
           N(FJB_Hours()) + CR + QStringLiteral(",F_CD_Num=") + N(FCD_Num()) + CR +
           QStringLiteral(",F_CD_Minute=") + N(FCD_Minute()) + CR + QStringLiteral(",F_ZT_Num=") +
           N(FZT_Num()) + CR + QStringLiteral(",F_ZT_Minute=") + N(FZT_Minute()) + CR +
           QStringLiteral(",F_Note=") + Q(FNote()) + CR + QStringLiteral(",F_WK_Hours=") + N(FWK_Hours()) +
           CR + QStringLiteral(",F_QJ_Hours=") + N(FQJ_Hours()) + CR;
}

// Rev -1 selects every row (1=1) in id order. MTJ_BYEMPIDANDDATE selects one employee's row for
// one month, e.g. FMonth 3 of the year in FYear, with the values written into the text. Any other
// Rev, 0 included, selects by FID.
QString clsMTJ::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    if (Rev == MTJ_BYEMPIDANDDATE)
        return QStringLiteral(" F_EmpID=") + Q(FEmpID()) + QStringLiteral(" and F_Month=") + N(FMonth()) +
               QStringLiteral(" and F_Year=") + N(FYear());
    return QStringLiteral(" F_ID=") + N(FID());
}

// Only MTJ_BYEMPIDANDDATE has a parameterised form; any other Rev gets nullopt. The values follow
// the order of the three ?s (employee, month, year), so reordering only one side binds the month
// to F_EmpID.
std::optional<clsRecord::BoundWhere> clsMTJ::BoundSearch(int32_t Rev) {
    if (Rev != MTJ_BYEMPIDANDDATE) return std::nullopt;
    return BoundWhere{QStringLiteral(" F_EmpID=? and F_Month=? and F_Year=?"), {FEmpID(), FMonth(), FYear()}};
}

// Every number column except F_ID is bound with Conv::NumText, while F_ID and the four text
// columns use the default. Unlike the insert lists, F_ID is bound here, so a row that is read
// carries its id.
std::vector<clsRecord::Binding> clsMTJ::Columns() {
    const Conv n = Conv::NumText;
    return {Bind("F_ID", m_FID),
            Bind("F_Year", m_FYear, n),
            Bind("F_Month", m_FMonth, n),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_Name", m_FName),
            Bind("F_Dept", m_FDept),
            Bind("F_WK_Days", m_FWK_Days, n),
            Bind("F_YC_Days", m_FYC_Days, n),
            Bind("F_GX_Days", m_FGX_Days, n),
            Bind("F_XJ_Days", m_FXJ_Days, n),
            Bind("F_CC_Days", m_FCC_Days, n),
            Bind("F_KG_Days", m_FKG_Days, n),
            Bind("F_BJ_Days", m_FBJ_Days, n),
            Bind("F_SJ_Days", m_FSJ_Days, n),
            Bind("F_QT_Days", m_FQT_Days, n),
            Bind("F_JBP_Hours", m_FJBP_Hours, n),
            Bind("F_JBX_Hours", m_FJBX_Hours, n),
            Bind("F_JB_Hours", m_FJB_Hours, n),
            Bind("F_CD_Num", m_FCD_Num, n),
            Bind("F_CD_Minute", m_FCD_Minute, n),
            Bind("F_ZT_Num", m_FZT_Num, n),
            Bind("F_ZT_Minute", m_FZT_Minute, n),
            Bind("F_Note", m_FNote),
            Bind("F_WK_Hours", m_FWK_Hours, n),
            Bind("F_QJ_Hours", m_FQJ_Hours, n)};
}

// Each searchable column gets a Chinese label and a field type: text columns use FT_CHAR, the
// department FT_DEPT and every figure FT_NUMERIC. F_ID is not offered.
bool clsMTJ::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{"F_EmpID", "员工编号", FT_CHAR},
                                {"F_Name", "员工姓名", FT_CHAR},
                                {"F_Dept", "部门", FT_DEPT},
                                {"F_Year", "年", FT_NUMERIC},
                                {"F_Month", "月", FT_NUMERIC},
                                {"F_WK_DAYS", "上班天数", FT_NUMERIC},
                                {"F_YC_DAYS", "异常出勤", FT_NUMERIC},
                                {"F_GX_DAYS", "公休天数", FT_NUMERIC},
                                {"F_XJ_DAYS", "休假天数", FT_NUMERIC},
                                {"F_CC_DAYS", "出差天数", FT_NUMERIC},
                                {"F_KG_DAYS", "旷工天数", FT_NUMERIC},
                                {"F_BJ_DAYS", "病假天数", FT_NUMERIC},
                                {"F_SJ_DAYS", "事假天数", FT_NUMERIC},
                                {"F_QT_DAYS", "其他天数", FT_NUMERIC},
                                {"F_WK_HOURS", "总工作小时", FT_NUMERIC},
                                {"F_CD_Num", "迟到次数", FT_NUMERIC},
                                {"F_CD_Minute", "迟到分钟", FT_NUMERIC},
                                {"F_ZT_Num", "早退次数", FT_NUMERIC},
                                {"F_ZT_Minute", "早退分钟", FT_NUMERIC},
                                {"F_Note", "备注", FT_CHAR},
                                {"F_QJ_HOURS", "请假小时数", FT_NUMERIC},
                                {"F_JBP_HOURS", "平时加班小时", FT_NUMERIC},
                                {"F_JBX_HOURS", "公休加班小时", FT_NUMERIC},
                                {"F_JB_HOURS", "加班小时", FT_NUMERIC}});
}

// The identifying columns and the note are plain cells, and every day, hour, count and minute
// figure is a RowBlockCell::Whole cell, with F_ID last. InSql is the condition, and kOrder follows
// it.
QString clsMTJ::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    const auto W = RowBlockCell::Whole;
    return SearchRowBlock(
        rs_, conn_, QStringLiteral("T_MTJ"), InSql + kOrder,
        {{"F_Year"},         {"F_Month"},        {"F_Dept"},         {"F_EmpID"},       {"F_Name"},
         {"F_WK_Days", W},   {"F_YC_Days", W},   {"F_GX_Days", W},   {"F_XJ_Days", W},  {"F_CC_Days", W},
         {"F_KG_Days", W},   {"F_BJ_Days", W},   {"F_SJ_Days", W},   {"F_QT_Days", W},  {"F_WK_Hours", W},
         {"F_QJ_Hours", W},  {"F_JBP_Hours", W}, {"F_JBX_Hours", W}, {"F_JB_Hours", W}, {"F_CD_Num", W},
         {"F_CD_Minute", W}, {"F_ZT_Num", W},    {"F_ZT_Minute", W}, {"F_Note"},        {"F_ID"}},
        RetRow);
}

// Through iif, each figure that is 0 shows as empty text, while the note shows as stored. Headers
// are the Chinese aliases, and F_ID comes last under its own name. InSql goes straight after
// where, so it must be a whole condition, e.g. 1=1 for every row.
ado::RecordsetPtr clsMTJ::ExeSearchWithRecord(const QString& InSql, const QString&) {
    return RecordsetOf(
        QStringLiteral("select F_Year as 年 ,F_Month as 月, ") +
        QStringLiteral("F_Dept as 部门, F_EmpID as 员工编号 ,") +
        QStringLiteral("F_Name as 姓名,iif(F_WK_Days=0,'',F_WK_Days) as "
                       "正常上班,iif(F_YC_Days=0,'',F_YC_Days) as 异常出勤,  ") +
        QStringLiteral("iif(F_GX_Days=0,'',F_GX_Days) as 公休天数,") +
        QStringLiteral("iif(F_XJ_Days=0,'',F_XJ_Days) as 休假天数,") +
        QStringLiteral(
            "iif(F_CC_Days=0,'',F_CC_Days) as 出差天数,iif(F_KG_Days=0,'',F_KG_Days) as 旷工天数,") +
        QStringLiteral(
            "iif(F_BJ_Days=0,'',F_BJ_Days) as 病假天数,iif(F_SJ_Days=0,'',F_SJ_Days) as 事假天数,") +
        QStringLiteral(
            "iif(F_QT_Days=0,'',F_QT_Days) as 其他天数,iif(F_WK_Hours=0,'',F_WK_Hours) as 总工作小时,") +
        QStringLiteral("iif(F_QJ_Hours=0,'',F_QJ_Hours) as 请假小时,iif(F_JBP_Hours=0,'',F_JBP_Hours) as "
                       "平时加班小时,") +
        QStringLiteral("iif(F_JBX_Hours=0,'',F_JBX_Hours) as 公休加班小时,iif(F_JB_Hours=0,'',F_JB_Hours) as "
                       "加班小时合计,") +
        QStringLiteral(
            "iif(F_CD_Num=0,'',F_CD_Num) as 迟到次数,iif(F_CD_Minute=0,'',F_CD_Minute) as 迟到分钟,") +
        QStringLiteral("iif(F_ZT_Num=0,'',F_ZT_Num) as 早退次数,iif(F_ZT_Minute=0,'',F_ZT_Minute) as "
                       "早退分钟,F_Note as 备注 ,F_ID") +
        QStringLiteral(" from ") + QStringLiteral("T_MTJ") + QStringLiteral(" where ") + InSql + kOrder);
}
