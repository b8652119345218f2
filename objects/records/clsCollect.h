#pragma once

#include "core/clsRecord.h"

// A swipe as the collection read it from a terminal, before it is filed (the staging table of one run):
// card, date and time as the terminal's record gives them, cut to their columns.
class clsCollect : public clsRecord {
    TS_TEXT_CUT(FWorkNo, 10)
    TS_TEXT_CUT(FKQDate, 10)
    TS_TEXT_CUT(FKQTime, 5)
    TS_TEXT_FREE(FDcuID)
    TS_TEXT_FREE(FDoor)
    TS_TEXT_FREE(FFlag)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    // Empties the table: the staging rows have no key of their own.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

protected:
    QString SourceName() const override { return QStringLiteral("T_Collect"); }
    std::vector<Binding> Columns() override;
};
