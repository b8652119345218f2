#pragma once

#include "core/clsTableRecord.h"

// The log of the collection runs: the collection writes it with its own statement; this class reads,
// lists and searches it. The database numbers the rows. Its texts are a log line's, cut to their columns.
class clsLog : public clsTableRecord {
    TS_NUM(int64_t, FID)
    TS_TEXT_CUT(FDate, 10)
    TS_TEXT_CUT(FTime, 8)
    TS_NUM(int32_t, FRecCnt)
    TS_TEXT_CUT(FOperator, 10)
    TS_TEXT_CUT(FNote, 100)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    // The rows meeting InSql by date and time, under Chinese column names (F_ID last); null when none.
    ado::RecordsetPtr ExeSearchWithRecord(const QString& InSql, const QString& strErr = QString()) override;
    bool GetSQLField(SQLFieldArray& MySql) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_Log"); }
    std::vector<Binding> Columns() override;
};
