#pragma once

#include "core/clsTableRecord.h"

// The shifts: up to three duty periods and one overtime period with their times, limits and swipe windows.
// Hours run from 0 to 47, 24 and above meaning the next day. Callers pass -1 for all shifts, anything else
// for the shift named by FKey.
class clsShift : public clsTableRecord {
    TS_KEY_TEXT_WHOLE
    TS_TEXT(FName, 10)
    TS_TEXT(FType, 20)
    TS_NUM(int16_t, FUse1)
    TS_NUM(int16_t, FUse2)
    TS_NUM(int16_t, FUse3)
    TS_NUM(int16_t, FUse4)
    TS_NUM(int16_t, FLimitIn)
    TS_NUM(int16_t, FLimitOut)
    TS_NUM(int16_t, FLimitCD)
    TS_NUM(int16_t, FLimitZT)
    TS_NUM(int16_t, FIn1_H)
    TS_NUM(int16_t, FIn1_M)
    TS_NUM(int16_t, FOut1_H)
    TS_NUM(int16_t, FOut1_M)
    TS_NUM(int16_t, FIn2_H)
    TS_NUM(int16_t, FIn2_M)
    TS_NUM(int16_t, FOut2_H)
    TS_NUM(int16_t, FOut2_M)
    TS_NUM(int16_t, FIn3_H)
    TS_NUM(int16_t, FIn3_M)
    TS_NUM(int16_t, FOut3_H)
    TS_NUM(int16_t, FOut3_M)
    TS_NUM(int16_t, FZLIn_H)
    TS_NUM(int16_t, FZLIn_M)
    TS_NUM(int16_t, FZLOut_H)
    TS_NUM(int16_t, FZLOut_M)
    TS_NUM(int16_t, FIsOver1)
    TS_NUM(int16_t, FIsOver2)
    TS_NUM(int16_t, FIsOver3)
    TS_NUM(int16_t, FIsOver4)
    TS_NUM(int16_t, FOverLimit)
    TS_NUM(int16_t, FIn1Up)
    TS_NUM(int16_t, FIn1Down)
    TS_NUM(int16_t, FOut1Up)
    TS_NUM(int16_t, FOut1Down)
    TS_NUM(int16_t, FIn2Up)
    TS_NUM(int16_t, FIn2Down)
    TS_NUM(int16_t, FOut2Up)
    TS_NUM(int16_t, FOut2Down)
    TS_NUM(int16_t, FIn3Up)
    TS_NUM(int16_t, FIn3Down)
    TS_NUM(int16_t, FOut3Up)
    TS_NUM(int16_t, FOut3Down)
    TS_NUM(int16_t, FZLInUp)
    TS_NUM(int16_t, FZLInDown)
    TS_NUM(int16_t, FZLOutUp)
    TS_NUM(int16_t, FZLOutDown)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    std::optional<BoundWhere> BoundSearch(int32_t Rev) override;
    QString WrittenKeyWhere() override { return QStringLiteral(" F_Name=") + Q(FName()); }

    // A renamed shift (FName other than FKey) is renamed in the roster and plan days, in the same
    // transaction.
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;
    // A shift that a roster day or a plan day names stays: DB_DELINUSE.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_Shift"); }
    std::vector<Binding> Columns() override;
};
