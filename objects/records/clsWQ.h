#pragma once

#include "core/clsRecord.h"

enum eLOOK_WQ : int32_t { WQ_N0RMAL = 1, WQ_UPDTJ = 2, WQ_BYEMPIDDATE = 3 };

// A day of field work of one employee, naming the day's swipes it excuses.
class clsWQ : public clsRecord {
    TS_NUM(int64_t, FID)
    // The employee's number whole: one longer than the column is refused, never cut onto another's.
    TS_TEXT(FEmpID, 10)
    TS_TEXT_FREE(FDate)
    TS_TEXT_FREE(FTimeFr)
    TS_TEXT_FREE(FTimeTo)
    TS_NUM(int16_t, FCancelIn1)
    TS_NUM(int16_t, FCancelOut1)
    TS_NUM(int16_t, FCancelIn2)
    TS_NUM(int16_t, FCancelOut2)
    TS_NUM(int16_t, FCancelIn3)
    TS_NUM(int16_t, FCancelOut3)
    TS_TEXT(FReason, 50)
    TS_TEXT(FRatify, 20)
    TS_NUM(int16_t, FIsTJ)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    std::optional<BoundWhere> BoundSearch(int32_t Rev) override;

    // Largest id + 1, 1 for an empty table. Throws ado::Error when it fails.
    eDB_RESULT GetMaxID(int64_t& RetMaxID, QString& strMsg);
    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_WQ"); }
    std::vector<Binding> Columns() override;
};
