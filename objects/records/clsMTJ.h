/*
 * Declares the monthly statistics record kept in table T_MTJ, built and read through the clsRecord
 * overrides in its source file, with one search selector for the lookup by employee, month and
 * year.
 */
#pragma once

#include "core/clsRecord.h"

// This is the selector that GetWhereString and BoundSearch test for; -1 selects every row and any
// other value selects by id.
enum eLOOK_MTJ : int32_t { MTJ_BYEMPIDANDDATE = 3 };

// The monthly statistics of one employee: day counts per attendance type, overtime, late and early-leave
// figures, worked and leave hours.
class clsMTJ : public clsRecord {
    TS_NUM(int64_t, FID)
    TS_NUM(int16_t, FYear)
    TS_NUM(int16_t, FMonth)
    TS_TEXT(FEmpID, 10)
    TS_TEXT(FName, 20)
    TS_TEXT(FDept, 50)
    TS_NUM(float, FWK_Days)
    TS_NUM(float, FYC_Days)
    TS_NUM(float, FGX_Days)
    TS_NUM(float, FXJ_Days)
    TS_NUM(float, FCC_Days)
    TS_NUM(float, FKG_Days)
    TS_NUM(float, FBJ_Days)
    TS_NUM(float, FSJ_Days)
    TS_NUM(float, FQT_Days)
    TS_NUM(float, FJBP_Hours)
    TS_NUM(float, FJBX_Hours)
    TS_NUM(float, FJB_Hours)
    TS_NUM(int32_t, FCD_Num)
    TS_NUM(int32_t, FCD_Minute)
    TS_NUM(int32_t, FZT_Num)
    TS_NUM(int32_t, FZT_Minute)
    TS_NUM(float, FWK_Hours)
    TS_NUM(float, FQJ_Hours)
    TS_TEXT_FREE(FNote)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    std::optional<BoundWhere> BoundSearch(int32_t Rev) override;

    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;
    ado::RecordsetPtr ExeSearchWithRecord(const QString& InSql, const QString& strErr = QString()) override;

protected:
    // ExeSearch and ExeSearchWithRecord write the same table name out themselves, so renaming it
    // here alone leaves them on the old table.
    QString SourceName() const override { return QStringLiteral("T_MTJ"); }
    std::vector<Binding> Columns() override;
};
