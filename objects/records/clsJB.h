#pragma once

#include "core/clsRecord.h"

enum eLOOK_JB : int32_t { JB_N0RMAL = 1, JB_UPDTJ = 2 };

// An overtime registration: entered hours on a start date (F_KQCheck 0), or a span from a start date and time
// to a re-check date and time that is checked against the employee's swipes (F_KQCheck not 0).
class clsJB : public clsRecord {
    TS_NUM(int64_t, FID)
    // The employee's number whole: one longer than the column is refused, never cut onto another's.
    TS_TEXT(FEmpID, 10)
    TS_TEXT_FREE(FDateFr)
    TS_TEXT_FREE(FDateTo)
    TS_TEXT_FREE(FTimeFr)
    TS_TEXT_FREE(FTimeTo)
    TS_NUM(int16_t, FJBHours)
    TS_TEXT(FReason, 50)
    TS_TEXT(FRatify, 20)
    TS_NUM(int16_t, FKQCheck)
    TS_NUM(int16_t, FIsTJ)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    // Largest id + 1, 1 for an empty table. Throws ado::Error when it fails.
    eDB_RESULT GetMaxID(int64_t& RetMaxID, QString& strMsg);
    // Count successive ids taken at once (records written together); the first in RetFirstID. Throws as
    // GetMaxID.
    eDB_RESULT GetIDBlock(int32_t Count, int64_t& RetFirstID, QString& strMsg);
    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;
    // Adds to RetHour the overtime hours of the employee's registrations on the day strDate, row by row in id
    // order: the entered hours of those starting that day, and for each re-check registration covering the
    // day the worked parts of its windows that fall on the day (RecheckOvertime.h). HoursPerDay is not used.
    eDB_RESULT HasTheHoliday(const QString& strDate, int16_t HoursPerDay, const QString& EmpID, bool& HasIt,
                             float& RetHour, QString strErr = QString());

protected:
    QString SourceName() const override { return QStringLiteral("T_JB"); }
    std::vector<Binding> Columns() override;

private:
    double RecheckHours(const QString& EmpID, const QString& day, const QVariant& dateFr,
                        const QVariant& timeFr, const QVariant& dateTo, const QVariant& timeTo);
};
