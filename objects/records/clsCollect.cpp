/*
 * Maps one staged swipe onto T_Collect: the insert and update texts list the same six columns in
 * one fixed order, Columns() binds those six for reading, and the delete ignores the current row.
 */
#include "records/clsCollect.h"

namespace {
const QChar C(',');
}  // namespace

QString clsCollect::GetValueFields(int32_t) {
    return QStringLiteral(" F_WorkNo,F_KQDate,F_KQTime,F_DcuID,F_Door,F_Flag ");
}

// The values follow GetValueFields column by column, so a column added to one list must go into
// the other at the same place.
QString clsCollect::GetValuesString(int32_t) {
    return Q(FWorkNo()) + C + Q(FKQDate()) + CR + C + Q(FKQTime()) + CR + C + Q(FDcuID()) + CR + C +
           Q(FDoor()) + CR + C + Q(FFlag()) + CR;
}

QString clsCollect::GetBodyString(int32_t) {
    return QStringLiteral("F_WorkNo=") + Q(FWorkNo()) + CR + QStringLiteral(",F_KQDate=") + Q(FKQDate()) +
           CR + QStringLiteral(",F_KQTime=") + Q(FKQTime()) + CR + QStringLiteral(",F_DcuID=") + Q(FDcuID()) +
           CR + QStringLiteral(",F_Door=") + Q(FDoor()) + CR + QStringLiteral(",F_Flag=") + Q(FFlag()) + CR;
}

// With no key of its own, this matches every staged swipe that carries the card number, not a
// single row.
QString clsCollect::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_WorkNo,F_KQDate,F_KQTime ");
    return QStringLiteral(" F_WorkNo=") + Q(FWorkNo());
}

eDB_RESULT clsCollect::Delete(QString& ErrStr, int32_t) {
    return DeleteRecord(TableName(), QStringLiteral(" 1=1 "), conn_, rs_, ErrStr);
}

std::vector<clsRecord::Binding> clsCollect::Columns() {
    return {Bind("F_WorkNo", m_FWorkNo), Bind("F_KQDate", m_FKQDate), Bind("F_KQTime", m_FKQTime),
            Bind("F_DcuID", m_FDcuID),   Bind("F_Door", m_FDoor),     Bind("F_Flag", m_FFlag)};
}
