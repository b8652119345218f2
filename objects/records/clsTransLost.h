#pragma once

#include "core/clsRecord.h"

enum eLOOK_TRANSLOST : int32_t { TRANSLOST_N0RMAL = 1, TRANSLOST_DELALL = 2 };

// A swipe the collection could not file against an employee, with the reason and the moment of filing. The
// collection writes the rows; their texts are kept as it cut them.
class clsTransLost : public clsRecord {
    TS_NUM(int64_t, FID)
    TS_TEXT_FREE(FLoadDate)
    TS_TEXT_CUT(FErrMsg, 50)
    TS_TEXT_CUT(FCardID, 10)
    TS_NUM(int16_t, FYear)
    TS_NUM(int16_t, FMonth)
    TS_NUM(int16_t, FDay)
    TS_NUM(int16_t, FHour)
    TS_NUM(int16_t, FMinute)
    TS_TEXT_CUT(FDate, 10)
    TS_TEXT_FREE(FTime)
    // The employee's number whole, as T_Emp holds it: cut to the column, it could be another's.
    TS_TEXT_FREE(FEmpID)
    TS_TEXT_CUT(FName, 20)
    TS_TEXT_CUT(FDept, 50)
    TS_NUM(uint8_t, FFlag)
    TS_TEXT_CUT(FDcuID, 3)
    TS_TEXT_CUT(FDoor, 20)
    TS_NUM(int16_t, FIsEnter)
    TS_NUM(int16_t, FIsExit)
    TS_NUM(int16_t, FIsKQ)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    // Deletes the row of FID, or every row with TRANSLOST_DELALL.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_TransLost"); }
    std::vector<Binding> Columns() override;
};
