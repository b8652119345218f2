#pragma once

#include "core/clsTableRecord.h"

// The roster plans: a named cycle of shifts, by weekday ("周") or by day of the month ("月").
class clsPBSet : public clsTableRecord {
    TS_KEY_TEXT_WHOLE
    TS_TEXT(FName, 20)
    TS_TEXT(FType, 10)
    TS_TEXT(FMon, 10)
    TS_TEXT(FTue, 10)
    TS_TEXT(FWed, 10)
    TS_TEXT(FThu, 10)
    TS_TEXT(FFri, 10)
    TS_TEXT(FSat, 10)
    TS_TEXT(FSun, 10)
    TS_DAY_TEXTS(10)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    QString WrittenKeyWhere() override { return QStringLiteral(" F_Name=") + Q(FName()); }

    // Whether any employee's F_Shift names the plan PlanID. DB_FAIL with the description on an error.
    eDB_RESULT ThePlanIsNeed(const QString& PlanID, QString& ErrStr, bool& PlanIsNeed);

    // A renamed plan (FName other than FKey) is renamed in the employees that carry it, in the same
    // transaction.
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;
    // A plan that an employee carries (ThePlanIsNeed) stays: DB_DELINUSE.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_PBSet"); }
    std::vector<Binding> Columns() override;
};
