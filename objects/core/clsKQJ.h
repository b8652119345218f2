#pragma once

#include "core/clsTableRecord.h"

// The register of attendance terminals. The port and speed columns (F_Comm, F_CommSpeed) belong to the
// terminal forms: the class neither inserts, updates nor loads them.
class clsKQJ : public clsTableRecord {
    TS_KEY_TEXT_WHOLE
    TS_TEXT(FName, 20)
    TS_TEXT(FAddress, 3)
    TS_TEXT(FState, 10)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    QString WrittenKeyWhere() override { return QStringLiteral(" F_Name=") + Q(FName()); }

    // Whether a terminal other than the one named strKey (every terminal when strKey is blank) has the
    // address strAddS, compared as text. DB_FAIL with the description on an error.
    eDB_RESULT TheAddrIsExist(const QString& strAddS, const QString& strKey, bool& AddrIsExist,
                              QString& ErrStr);

protected:
    QString SourceName() const override { return QStringLiteral("T_KQJ"); }
    std::vector<Binding> Columns() override;
};
