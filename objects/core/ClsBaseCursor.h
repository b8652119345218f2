#pragma once

#include "core/ClsBase.h"

// Keeps a record object's connection and current recordset and navigates it. The recordset is the record
// object's own (shared, not copied), so both always see one current row; the cursor never closes it.
class ClsBaseCursor : public ClsBase {
public:
    QString GetValueFields(int32_t = 0) override { return {}; }
    QString GetSelString(int32_t = 0) override { return {}; }
    QString GetBodyString(int32_t = 0) override { return {}; }
    QString GetValuesString(int32_t = 0) override { return {}; }
    QString GetWhereString(int32_t = 0) override { return {}; }
    void HRecordset(ado::RecordsetPtr rs) override { rs_ = std::move(rs); }
    ado::RecordsetPtr HRecordset() override { return rs_; }
    int32_t HRecordCount() override;
    void HConnect(ado::Connection* conn) override { conn_ = conn; }
    ado::Connection* HConnect() override { return conn_; }
    eDB_RESULT DoSearch(QString&, int32_t = 0) override { return DB_SELERR; }
    eDB_RESULT LoadFieldValue(QString&, int32_t = 0) override { return DB_FAIL; }
    // Moves return true only when the cursor then stands on a row. A closed recordset throws ado::Error.
    bool MovePrevious() override;
    bool MoveLast() override;
    bool MoveFirst() override;
    bool MoveNext() override;
    // The rows as tab-separated text, one row per line.
    QString GetClipString() override;
    bool IsNothing() override { return rs_ == nullptr; }
    bool ISEOF() override;
    bool ISBOF() override;
    eDB_RESULT Update(QString&, int32_t = 0) override { return DB_UPDERR; }
    eDB_RESULT Delete(QString&, int32_t = 0) override { return DB_DELERR; }
    eDB_RESULT Add(QString&, int32_t = 0) override { return DB_ADDERR; }

private:
    bool OnRow() const;
    ado::Connection* conn_ = nullptr;
    ado::RecordsetPtr rs_;
};
