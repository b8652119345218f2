/*
 * Turns a swipe that could not be filed into the SQL texts and bindings of T_TransLost: a column
 * list with a value list in the same order for inserts, an assignment list for updates, a where
 * clause picked by Rev, member bindings for reading rows, captioned search fields and a row-block
 * listing. Delete takes its condition from GetWhereString, so the number it passes decides how
 * many rows go.
 */
#include "records/clsTransLost.h"

#include "records/RowBlock.h"

namespace {
// The separator placed between the values of GetValuesString.
const QChar C(',');
}  // namespace

QString clsTransLost::GetValueFields(int32_t) {
    // Nineteen columns, matched one for one by GetValuesString; F_ID is not among them, so an
    // insert built from these texts gives it no value.
    return QStringLiteral("F_LoadDate,F_ErrMsg,F_CardID,") +
           QStringLiteral(" F_Year,F_Month,F_Day,F_Hour,F_Minute,") +
           QStringLiteral("F_Date,F_Time ,F_EmpID,F_Name,F_Dept,F_Flag, F_DCuID, F_Door, ") +
           QStringLiteral("F_IsEnter,F_IsExit,F_IsKQ");
}

QString clsTransLost::GetValuesString(int32_t) {
    // Joins the members in GetValueFields' order, numeric ones through N and text ones through Q,
    // each followed by CR and all but the last by a comma.
    return Q(FLoadDate()) + CR + C + Q(FErrMsg()) + CR + C + Q(FCardID()) + CR + C + N(FYear()) + CR + C +
           N(FMonth()) + CR + C + N(FDay()) + CR + C + N(FHour()) + CR + C + N(FMinute()) + CR + C +
           Q(FDate()) + CR + C + Q(FTime()) + CR + C + Q(FEmpID()) + CR + C + Q(FName()) + CR + C +
           Q(FDept()) + CR + C + N(FFlag()) + CR + C + Q(FDcuID()) + CR + C + Q(FDoor()) + CR + C +
           N(FIsEnter()) + CR + C + N(FIsExit()) + CR + C + N(FIsKQ()) + CR;
}

QString clsTransLost::GetBodyString(int32_t) {
    // Sets the same nineteen columns as the insert and never F_ID; the row it applies to comes
    // from GetWhereString.
    return QStringLiteral("F_LoadDate=") + Q(FLoadDate()) + CR + QStringLiteral(",F_ErrMsg=") + Q(FErrMsg()) +
           CR + QStringLiteral(",F_CardID=") + Q(FCardID()) + CR + QStringLiteral(",F_Year=") + N(FYear()) +
           CR + QStringLiteral(",F_Month=") + N(FMonth()) + CR + QStringLiteral(",F_Day=") + N(FDay()) + CR +
           QStringLiteral(",F_Hour=") + N(FHour()) + CR + QStringLiteral(",F_Minute=") + N(FMinute()) + CR +
           QStringLiteral(",F_Date=") + Q(FDate()) + CR + QStringLiteral(",F_Time=") + Q(FTime()) + CR +
           QStringLiteral(",F_EmpID=") + Q(FEmpID()) + CR + QStringLiteral(",F_Name=") + Q(FName()) + CR +
           QStringLiteral(",F_Dept=") + Q(FDept()) + CR + QStringLiteral(",F_Flag=") + N(FFlag()) + CR +
           QStringLiteral(",F_DCuID=") + Q(FDcuID()) + CR + QStringLiteral(",F_Door=") + Q(FDoor()) + CR +
           QStringLiteral(",F_IsEnter=") + N(FIsEnter()) + CR + QStringLiteral(",F_IsExit=") + N(FIsExit()) +
           CR + QStringLiteral(",F_IsKQ=") + N(FIsKQ()) + CR;
}

// Rev -1 gives every row ordered by F_ID, TRANSLOST_DELALL (2) every row unordered, and any other
// value, 0 and TRANSLOST_N0RMAL included, only the row whose F_ID equals FID.
QString clsTransLost::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    if (Rev == TRANSLOST_DELALL) return QStringLiteral(" 1=1  ");
    return QStringLiteral(" F_ID=") + N(FID());
}

// ExtraParam goes straight to GetWhereString: the default 0 deletes the row of FID, while 2 gives
// the condition 1=1 and empties the table.
eDB_RESULT clsTransLost::Delete(QString& ErrStr, int32_t ExtraParam) {
    return DeleteRecord(TableName(), GetWhereString(ExtraParam), conn_, rs_, ErrStr);
}

// The five date parts and the three Is flags are bound with Conv::NumText, the other columns with
// Bind's default; F_ID is bound here though the insert leaves it out.
std::vector<clsRecord::Binding> clsTransLost::Columns() {
    const Conv n = Conv::NumText;
    return {Bind("F_ID", m_FID),
            Bind("F_LoadDate", m_FLoadDate),
            Bind("F_ErrMsg", m_FErrMsg),
            Bind("F_CardID", m_FCardID),
            Bind("F_Year", m_FYear, n),
            Bind("F_Month", m_FMonth, n),
            Bind("F_Day", m_FDay, n),
            Bind("F_Hour", m_FHour, n),
            Bind("F_Minute", m_FMinute, n),
            Bind("F_Date", m_FDate),
            Bind("F_Time", m_FTime),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_Name", m_FName),
            Bind("F_Dept", m_FDept),
            Bind("F_Flag", m_FFlag),
            Bind("F_DcuID", m_FDcuID),
            Bind("F_Door", m_FDoor),
            Bind("F_IsEnter", m_FIsEnter, n),
            Bind("F_IsExit", m_FIsExit, n),
            Bind("F_IsKQ", m_FIsKQ, n)};
}

// Offers eleven columns with their captions; the year to minute parts and the Is flags are not
// searchable.
bool clsTransLost::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql,
                        {{"F_LoadDate", "提取日期", FT_DATE},
                         {"F_ErrMsg", "错误原因", FT_CHAR},
                         {"F_CardID", "卡号", FT_CHAR},
                         {"F_Date", "刷卡日期", FT_DATE},
                         {"F_Time", "刷卡时间", FT_CHAR},
                         {"F_EmpID", "员工编号", FT_CHAR},
                         {"F_Name", "员工姓名", FT_CHAR},
                         {"F_Dept", "部门", FT_DEPT},
                         {"F_DCuID", "考勤机地址", FT_CHAR},
                         {"F_Door", "考勤机名称", FT_CHAR},
                         {"F_Flag", "班次", FT_NUMERIC}},
                        true);
}

// Lists twelve columns with F_ID last; strErr is not used.
QString clsTransLost::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    return SearchRowBlock(rs_, conn_, QStringLiteral("T_TransLost"), InSql,
                          {{"F_LoadDate"},
                           {"F_ErrMsg"},
                           {"F_CardID"},
                           {"F_Date"},
                           {"F_Time"},
                           {"F_EmpID"},
                           {"F_Name"},
                           {"F_Dept"},
                           {"F_Flag"},
                           {"F_DcuID"},
                           {"F_Door"},
                           {"F_ID"}},
                          RetRow);
}
