#pragma once

#include "core/clsRecord.h"

// The company's holiday periods: one row per named period with a first and a last day.
class clsHoliday : public clsRecord {
    TS_NUM(int16_t, FID)
    TS_TEXT(FName, 20)
    TS_TEXT_FREE(FDateFr)
    TS_TEXT_FREE(FDateTo)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    // Largest id + 1, 1 for an empty table. Throws ado::Error when it fails or the id leaves 16 bits.
    eDB_RESULT GetMaxID(int16_t& RetMaxID, QString& strMsg);

protected:
    QString SourceName() const override { return QStringLiteral("T_Holiday"); }
    std::vector<Binding> Columns() override;
};
