#pragma once

#include "core/clsTableRecord.h"

// The duty rosters: one row per month and scope (the company, a rotation code, a department or an employee)
// naming the shift of each day 1 to 31. ROST_TYPE "1" to "4" gives the kind of scope.
class clsRoster : public clsTableRecord {
    TS_NUM(int32_t, FRoster_Num)
    TS_TEXT_FREE(FFscl_Month)
    TS_TEXT_FREE(FRost_Type)
    TS_NUM(int16_t, FDept_ID)
    TS_TEXT_FREE(FEmp_ID)
    TS_NUM(int16_t, FRost_Code)
    TS_NUM(int16_t, FMon_Work_Hours)
    TS_DAY_TEXTS(10)

public:
    // The row number of the stored row that the key clause, Update and Delete address.
    void FKey(int32_t v) { m_FKey = v; }

    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    QString WrittenKeyWhere() override { return QStringLiteral(" ROSTER_NUM=") + N(FRoster_Num()); }

    // Largest row number + 1, 1 for an empty table. Throws ado::Error when it fails or overflows.
    eDB_RESULT GetMaxID(int32_t& RetMaxID, QString& strMsg);

    bool GetSQLField(SQLFieldArray& MySql) override;
    // A condition on the month column `column` that holds where the month is not written "yyyymm" (a month
    // 01-12): such a row may be of any month, so every reader of a month takes it too, and names it.
    static QString MonthUnreadable(const QString& column);

    // The matching rows with the names of their kind, department, employee and rotation code (41 columns).
    // A month not written "yyyymm" is shown as stored and named.
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_Roster"); }
    std::vector<Binding> Columns() override;

private:
    int32_t m_FKey = 0;
};
