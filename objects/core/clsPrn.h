#pragma once

#include <QString>
#include <cstdint>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/mdlConst.h"

// The layout number of each report key: a key seen for the first time gets the next free number, stored at
// once, so the same key keeps its number. Keys and numbers are unique in T_Prn.
class clsPrn {
public:
    clsPrn();

    // Looks up strKey's number, storing a new one on first use. DB_OK, or DB_FAIL with the error's
    // description in strErr; RetModeID keeps what the steps before the failure gave it.
    eDB_RESULT GetPrnModeID(const QString& strKey, int16_t& RetModeID, QString& strErr);

    void HConnect(ado::Connection* conn) { conn_ = conn; }

private:
    // Reads strKey's stored number into RetModeID; false when the key has none.
    bool ReadModeID(const QString& strKey, int16_t& RetModeID);

    ado::Connection* conn_ = nullptr;
    ado::RecordsetPtr rs_;
};
