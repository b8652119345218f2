#pragma once

#include "core/clsRecord.h"

enum eLOOK_KQ : int32_t { KQ_N0RMAL = 1, KQ_UPDTJ = 2, KQ_BYEMPIDANDDATE = 3 };

// The daily attendance record: one row per employee and day, with the month's sums over those rows.
class clsKQ : public clsRecord {
    TS_NUM(int64_t, FID)
    TS_TEXT(FEmpID, 10)
    TS_TEXT(FName, 20)
    TS_TEXT(FDept, 50)
    TS_TEXT(FKQType, 10)
    TS_TEXT_FREE(FDate)
    TS_TEXT(FIn1, 10)
    TS_TEXT(FOut1, 10)
    TS_TEXT(FIn2, 10)
    TS_TEXT(FOut2, 10)
    TS_TEXT(FIn3, 10)
    TS_TEXT(FOut3, 10)
    TS_TEXT(FZLIn, 10)
    TS_TEXT(FZLOut, 10)
    TS_NUM(int16_t, FIsWQ)
    TS_NUM(int16_t, FCDNum)
    TS_NUM(int16_t, FCDMinute)
    TS_NUM(int16_t, FZTNum)
    TS_NUM(int16_t, FZTMinute)
    TS_NUM(float, FJBHours)
    TS_TEXT_FREE(FNote)
    TS_NUM(int16_t, FIsTJ)
    TS_NUM(float, FSBSJ)
    TS_NUM(float, FQJSJ)
    TS_TEXT_FREE(FShift)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    std::optional<BoundWhere> BoundSearch(int32_t Rev) override;

    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;
    ado::RecordsetPtr ExeSearchWithRecord(const QString& InSql, const QString& strErr = QString()) override;

    // Number of the employee's daily records of one attendance type in a month.
    eDB_RESULT CalcKaoQinDays(int16_t intYear, int16_t intMonth, const QString& KQType, const QString& EmpID,
                              float& RetDays, QString strErr = QString());
    // Overtime hours of the employee in a month, in all and on days of the type GongXiu (the rest day).
    // A month without such rows sums to 0. Sums are double: single precision shows its noise in a month's
    // total.
    eDB_RESULT CalcJBHours(int16_t intYear, int16_t intMonth, const QString& GongXiu, const QString& EmpID,
                           double& RetJBHours, double& RetJBXHours, QString strErr = QString());
    // The month's late and early-leave counts and minutes, worked hours and leave hours of the employee.
    // The counts and minutes are whole 32-bit sums: a month of late minutes easily passes 16 bits.
    eDB_RESULT CalcQTMTJ(int16_t intYear, int16_t intMonth, const QString& EmpID, int32_t& CDNum,
                         int32_t& CDMinute, int32_t& ZTNum, int32_t& ZTMinute, double& WK_Hours,
                         double& QJ_Hours, QString strErr = QString());

    // The hours columns (F_JBHours, F_SBSJ, F_QJSJ) as written into SQL: the single's shortest exact text,
    // and the value the database then holds.
    static QString H(float hours);
    static double StoredHours(float hours);

protected:
    QString SourceName() const override { return QStringLiteral("T_KQ"); }
    std::vector<Binding> Columns() override;

private:
    QString MonthWhere(int16_t intYear, int16_t intMonth) const;
};
