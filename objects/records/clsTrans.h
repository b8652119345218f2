#pragma once

#include "core/clsRecord.h"

enum eLOOK_TRANS : int32_t { TRANS_N0RMAL = 1, TRANS_UPDTJ = 2 };

// An accepted card swipe, filed against an employee.
class clsTrans : public clsRecord {
    TS_NUM(int64_t, FID)
    TS_TEXT_FREE(FDate)
    TS_TEXT_FREE(FTime)
    TS_TEXT(FCardID, 10)
    TS_TEXT(FDcuID, 3)
    TS_TEXT(FDoor, 20)
    // The employee's number whole: one longer than the column is refused, never cut onto another's.
    TS_TEXT(FEmpID, 10)
    TS_TEXT(FName, 20)
    TS_TEXT(FDept, 50)
    TS_NUM(uint8_t, FFlag)
    TS_NUM(int16_t, FIsEnter)
    TS_NUM(int16_t, FIsExit)
    TS_NUM(int16_t, FIsKQ)
    TS_NUM(int16_t, FIsTJ)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;
    // The earliest (IsIn) or latest swipe time of the employee from StartDate StartTime to EndDate EndTime,
    // both ends included. The window is taken in absolute date-times: hours 24–47 mean the next day, and a
    // stored time with seconds lies where its clock says ("08:30:00" is at the end bound "08:30").
    eDB_RESULT HasTrans(const QString& StartDate, const QString& EndDate, const QString& EmpID,
                        const QString& StartTime, const QString& EndTime, bool IsIn, bool& HasIt,
                        QString& RetTime, QString strErr = QString());
    // The earliest swipe time of the employee on a date with the shift number intFlag.
    eDB_RESULT HasTransByFlag(const QString& strDate, const QString& EmpID, int16_t intFlag, bool& HasIt,
                              QString& RetTime, QString strErr = QString());
    ado::RecordsetPtr ExeSearchWithRecord(const QString& InSql, const QString& strErr = QString()) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_Trans"); }
    std::vector<Binding> Columns() override;

private:
    eDB_RESULT FirstTime(const QString& sql, const QVariantList& values, bool& HasIt, QString& RetTime);
};
