/*
 * Maps the run log's columns for the shared record code and offers a search listing with display
 * captions. Reads and lists address rows by FID.
 */
#include "core/clsLog.h"

// F_ID stays first: the skip of 1 in the lists below relies on it.
std::vector<clsRecord::Binding> clsLog::Columns() {
    return {Bind("F_ID", m_FID),         Bind("F_Date", m_FDate),         Bind("F_Time", m_FTime),
            Bind("F_RecCnt", m_FRecCnt), Bind("F_Operator", m_FOperator), Bind("F_Note", m_FNote)};
}

// F_ID is the database's: never inserted nor updated.
QString clsLog::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns(), 1) + QLatin1Char(' ');
}

QString clsLog::GetValuesString(int32_t) {
    return ValueList(Columns(), 1, 2);
}

QString clsLog::GetBodyString(int32_t) {
    return SetList(Columns(), 1);
}

QString clsLog::GetWhereString(int32_t Rev) {
    // Rev -1 lists every row in F_ID order; otherwise only the row numbered FID.
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    return QStringLiteral(" F_ID=") + N(FID());
}

// InSql follows the where as it stands, so it must be a whole condition. The second argument is
// unused. RecordsetOf returns null when nothing matches, and also when the read fails, noting the
// failure.
ado::RecordsetPtr clsLog::ExeSearchWithRecord(const QString& InSql, const QString&) {
    return RecordsetOf(
        QStringLiteral("select F_Date as 日期 ,F_Time as 时间,  F_RecCnt as 记录数 ,F_Operator as 操作员,"
                       "F_Note as 备注,F_ID from T_Log where ") +
        InSql + QStringLiteral(" order by F_Date,F_Time"));
}

// F_ID is not offered as a search field.
bool clsLog::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{QStringLiteral("F_Date"), QStringLiteral("日期"), FT_DATE},
                                {QStringLiteral("F_Time"), QStringLiteral("时间"), FT_CHAR},
                                {QStringLiteral("F_RecCnt"), QStringLiteral("记录数"), FT_NUMERIC},
                                {QStringLiteral("F_Operator"), QStringLiteral("操作员"), FT_CHAR},
                                {QStringLiteral("F_Note"), QStringLiteral("备注"), FT_CHAR}});
}
