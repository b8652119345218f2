#pragma once

#include "core/clsRecord.h"

// An absence of one employee from a start date and time to an end date and time, with the hours to count
// on each day of it. Business trips, personal leave, vacation and sick leave share this design and differ
// only in their table and saved query (clsCC, clsSJ, clsXJ, clsBJ).
class clsLeave : public clsRecord {
    TS_NUM(int64_t, FID)
    // The employee's number whole: one longer than the column is refused, never cut onto another's.
    TS_TEXT(FEmpID, 10)
    TS_TEXT_FREE(FDateFr)
    TS_TEXT_FREE(FTimeFr)
    TS_TEXT_FREE(FTimeTo)
    TS_TEXT_FREE(FDateTo)
    TS_TEXT(FReason, 50)
    TS_TEXT(FRatify, 20)
    TS_NUM(int16_t, FIsTJ)
    TS_NUM(int16_t, FHour)

public:
    // The employee's name and department, from the saved query; read only.
    const QString& FEmpName() const { return m_FEmpName; }
    const QString& FDept() const { return m_FDept; }

    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    // Largest id + 1, 1 for an empty table. Throws ado::Error when it fails.
    eDB_RESULT GetMaxID(int64_t& RetMaxID, QString& strMsg);
    bool GetSQLField(SQLFieldArray& MySql) override;
    QString ExeSearch(const QString& InSql, int32_t& RetRow, const QString& strErr = QString()) override;
    // The hours of this kind that count for the employee on the day strDate ("yyyy-mm-dd"): the sum of the
    // hours of every row whose range covers the day. No covering row: DB_OK, HasIt false, RetHour untouched.
    eDB_RESULT HasTheHoliday(const QString& strDate, const QString& EmpID, bool& HasIt, int16_t& RetHour,
                             QString strErr = QString());

    const QString& Table() const { return table_; }

protected:
    clsLeave(QString table, QString query) : table_(std::move(table)), query_(std::move(query)) {}
    QString SourceName() const override { return query_; }
    QString TableName() const override { return table_; }
    std::vector<Binding> Columns() override;

private:
    QString m_FEmpName;
    QString m_FDept;
    const QString table_;
    const QString query_;
};
