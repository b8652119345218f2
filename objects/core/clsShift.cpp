/*
 * Maps a shift onto T_Shift and builds, from one binding list, the column, VALUES and SET
 * fragments that the generic record writes paste into SQL, so all three list the columns in the
 * same order. The key clause addresses the stored row by m_FKey, the name as read, while the
 * written values carry FName, so one update may rename the shift. Update and Delete run the base
 * write inside AsOnePiece, which joins it with the KeyReferences carrying or in-use check in one
 * transaction.
 */
#include "core/clsShift.h"

#include "core/KeyReferences.h"

// Flags fold every non-zero value to 1; the other numbers are read through their text, so a null reads as 0.
std::vector<clsRecord::Binding> clsShift::Columns() {
    // This order is both the INSERT column order and the VALUES order, so a new column needs only
    // one Bind here to stay paired with its value.
    return {Bind("F_Name", m_FName),
            Bind("F_Type", m_FType),
            Bind("F_Use1", m_FUse1, Conv::Flag),
            Bind("F_Use2", m_FUse2, Conv::Flag),
            Bind("F_Use3", m_FUse3, Conv::Flag),
            Bind("F_Use4", m_FUse4, Conv::Flag),
            Bind("F_LimitIn", m_FLimitIn, Conv::NumText),
            Bind("F_LimitOut", m_FLimitOut, Conv::NumText),
            Bind("F_LimitCD", m_FLimitCD, Conv::NumText),
            Bind("F_LimitZT", m_FLimitZT, Conv::NumText),
            Bind("F_In1_H", m_FIn1_H, Conv::NumText),
            Bind("F_In1_M", m_FIn1_M, Conv::NumText),
            Bind("F_Out1_H", m_FOut1_H, Conv::NumText),
            Bind("F_Out1_M", m_FOut1_M, Conv::NumText),
            Bind("F_In2_H", m_FIn2_H, Conv::NumText),
            Bind("F_In2_M", m_FIn2_M, Conv::NumText),
            Bind("F_Out2_H", m_FOut2_H, Conv::NumText),
            Bind("F_Out2_M", m_FOut2_M, Conv::NumText),
            Bind("F_In3_H", m_FIn3_H, Conv::NumText),
            Bind("F_In3_M", m_FIn3_M, Conv::NumText),
            Bind("F_Out3_H", m_FOut3_H, Conv::NumText),
            Bind("F_Out3_M", m_FOut3_M, Conv::NumText),
            Bind("F_ZLIn_H", m_FZLIn_H, Conv::NumText),
            Bind("F_ZLIn_M", m_FZLIn_M, Conv::NumText),
            Bind("F_ZLOut_H", m_FZLOut_H, Conv::NumText),
            Bind("F_ZLOut_M", m_FZLOut_M, Conv::NumText),
            Bind("F_IsOver1", m_FIsOver1, Conv::Flag),
            Bind("F_IsOver2", m_FIsOver2, Conv::Flag),
            Bind("F_IsOver3", m_FIsOver3, Conv::Flag),
            Bind("F_IsOver4", m_FIsOver4, Conv::Flag),
            Bind("F_OverLimit", m_FOverLimit, Conv::NumText),
            Bind("F_In1Up", m_FIn1Up, Conv::NumText),
            Bind("F_In1Down", m_FIn1Down, Conv::NumText),
            Bind("F_Out1Up", m_FOut1Up, Conv::NumText),
            Bind("F_Out1Down", m_FOut1Down, Conv::NumText),
            Bind("F_In2Up", m_FIn2Up, Conv::NumText),
            Bind("F_In2Down", m_FIn2Down, Conv::NumText),
            Bind("F_Out2Up", m_FOut2Up, Conv::NumText),
            Bind("F_Out2Down", m_FOut2Down, Conv::NumText),
            Bind("F_In3Up", m_FIn3Up, Conv::NumText),
            Bind("F_In3Down", m_FIn3Down, Conv::NumText),
            Bind("F_Out3Up", m_FOut3Up, Conv::NumText),
            Bind("F_Out3Down", m_FOut3Down, Conv::NumText),
            Bind("F_ZLInUp", m_FZLInUp, Conv::NumText),
            Bind("F_ZLInDown", m_FZLInDown, Conv::NumText),
            Bind("F_ZLOutUp", m_FZLOutUp, Conv::NumText),
            Bind("F_ZLOutDown", m_FZLOutDown, Conv::NumText)};
}

QString clsShift::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns());
}

// With the default firstLine of 1 every value ends its own line: three values give
// 'a'CR,'b'CR,'c'CR.
QString clsShift::GetValuesString(int32_t) {
    return ValueList(Columns());
}

// Every update rewrites the whole row, the code included, so FKey may rename a shift.
QString clsShift::GetBodyString(int32_t) {
    return SetList(Columns());
}

// Rev -1 lists every shift by name. Any other Rev matches m_FKey, not FName, so the row is still
// found while FName holds a new name.
QString clsShift::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_Name ");
    return QStringLiteral(" F_Name=") + Q(m_FKey);
}

// This is the single-shift clause with the key bound as a parameter. The all-shifts listing has no
// key to bind, so it gets no bound form.
std::optional<clsRecord::BoundWhere> clsShift::BoundSearch(int32_t Rev) {
    if (Rev == -1) return std::nullopt;
    return BoundWhere{QStringLiteral(" F_Name=?"), {m_FKey}};
}

eDB_RESULT clsShift::Update(QString& ErrStr, int32_t ExtraParam) {
    // An unchanged name touches no other table, so the plain update runs without a transaction of
    // its own.
    if (FName() == m_FKey) return clsTableRecord::Update(ErrStr, ExtraParam);
    return AsOnePiece(ErrStr, DB_UPDOK, DB_UPDERR, [&] {
        const eDB_RESULT r = clsTableRecord::Update(ErrStr, ExtraParam);
        // Carrying runs only after DB_UPDOK. An ado::Error it throws makes AsOnePiece return
        // DB_UPDERR, so the rename and its carried references are kept or dropped together.
        if (r == DB_UPDOK) KeyReferences::CarryShiftCode(*conn_, m_FKey, FName());
        return r;
    });
}

eDB_RESULT clsShift::Delete(QString& ErrStr, int32_t ExtraParam) {
    return AsOnePiece(ErrStr, DB_DELOK, DB_DELERR, [&] {
        // With no connection or an empty key the check is skipped, and the base Delete reports the
        // outcome. DB_DELINUSE is not DB_DELOK, so nothing is committed.
        if (conn_ && !m_FKey.isEmpty() && KeyReferences::ShiftUsed(*conn_, m_FKey)) return DB_DELINUSE;
        return clsTableRecord::Delete(ErrStr, ExtraParam);
    });
}
