/*
 * Turns the terminal's three bound columns into the field, value and SET lists, so an insert and
 * an update always name the same columns in the same order; a row is addressed by FKey.
 */
#include "core/clsKQJ.h"

std::vector<clsRecord::Binding> clsKQJ::Columns() {
    return {Bind("F_Name", m_FName), Bind("F_Address", m_FAddress), Bind("F_State", m_FState)};
}

QString clsKQJ::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns());
}

QString clsKQJ::GetValuesString(int32_t) {
    return ValueList(Columns());
}

QString clsKQJ::GetBodyString(int32_t) {
    return SetList(Columns());
}

QString clsKQJ::GetWhereString(int32_t Rev) {
    // Rev -1 selects every terminal, ordered by name.
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_Name ");
    return QStringLiteral(" F_Name=") + Q(m_FKey);
}

eDB_RESULT clsKQJ::TheAddrIsExist(const QString& strAddS, const QString& strKey, bool& AddrIsExist,
                                  QString& ErrStr) {
    QString sql = QStringLiteral("select * from T_KQJ where F_AddRess=") + Q(strAddS);
    // A blank strKey adds no exclusion, so a new terminal is checked against every row.
    if (!vb::Trim(strKey).isEmpty()) sql += QStringLiteral(" and F_Name<>") + Q(strKey);
    return HasRows(sql, AddrIsExist, ErrStr);
}
