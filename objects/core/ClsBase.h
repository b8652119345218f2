#pragma once

#include <QString>
#include <cstdint>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/mdlConst.h"

// The interface every record class offers the program, members in their fixed order.
// ExtraParam carries the class's mode: a value of its eLOOK_ enumeration, -1 for all rows, 0 for the key.
class ClsBase {
public:
    virtual ~ClsBase() = default;

    virtual QString GetValueFields(int32_t Rev = 0) = 0;
    virtual QString GetSelString(int32_t Rev = 0) = 0;
    virtual QString GetBodyString(int32_t Rev = 0) = 0;
    virtual QString GetValuesString(int32_t Rev = 0) = 0;
    virtual QString GetWhereString(int32_t Rev = 0) = 0;
    virtual void HRecordset(ado::RecordsetPtr rs) = 0;
    virtual ado::RecordsetPtr HRecordset() = 0;
    virtual int32_t HRecordCount() = 0;
    virtual void HConnect(ado::Connection* conn) = 0;
    virtual ado::Connection* HConnect() = 0;
    virtual eDB_RESULT DoSearch(QString& ErrStr, int32_t ExtraParam = 0) = 0;
    virtual eDB_RESULT LoadFieldValue(QString& ErrStr, int32_t ExtraParam = 0) = 0;
    virtual bool MovePrevious() = 0;
    virtual bool MoveLast() = 0;
    virtual bool MoveFirst() = 0;
    virtual bool MoveNext() = 0;
    virtual QString GetClipString() = 0;
    virtual bool IsNothing() = 0;
    virtual bool ISEOF() = 0;
    virtual bool ISBOF() = 0;
    virtual eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) = 0;
    virtual eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) = 0;
    virtual eDB_RESULT Add(QString& ErrStr, int32_t ExtraParam = 0) = 0;
};
