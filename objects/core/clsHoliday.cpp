/*
 * Builds the SQL text for holiday rows: the column and value lists of an insert, the SET list of
 * an update, and a WHERE clause by id or over all rows.
 */
#include "core/clsHoliday.h"

QString clsHoliday::GetValueFields(int32_t) { return QStringLiteral(" F_ID,F_Name,F_DateFr,F_DateTo "); }

QString clsHoliday::GetValuesString(int32_t) {
    // The values follow the order of the columns in GetValueFields.
    return N(FID()) + QLatin1Char(',') + Q(FName()) + CR + QLatin1Char(',') + D(FDateFr()) + CR + QLatin1Char(',') +
           D(FDateTo()) + CR;
}

QString clsHoliday::GetBodyString(int32_t) {
    return QStringLiteral("F_Name=") + Q(FName()) + CR + QStringLiteral(",F_DateFr=") + D(FDateFr()) + CR +
           QStringLiteral(",F_DateTo=") + D(FDateTo()) + CR;
}

QString clsHoliday::GetWhereString(int32_t Rev) {
    // Rev -1 asks for every row, in id order.
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_ID ");
    return QStringLiteral(" F_ID=") + N(FID());
}

eDB_RESULT clsHoliday::GetMaxID(int16_t& RetMaxID, QString&) {
    // The cap of 32767 keeps the next id within int16_t.
    RetMaxID = static_cast<int16_t>(NextId(QStringLiteral("F_ID"), QStringLiteral("T_Holiday"), 32767));
    return DB_OK;
}

std::vector<clsRecord::Binding> clsHoliday::Columns() {
    return {Bind("F_ID", m_FID), Bind("F_Name", m_FName), Bind("F_DateFr", m_FDateFr), Bind("F_DateTo", m_FDateTo)};
}
