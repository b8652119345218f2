#pragma once

#include "core/clsTableRecord.h"

// One class for the three code lists of one layout: shift types, departments and rotation codes.
// TableIndex chooses the table of every statement; any other value leaves it empty, so every statement fails.
class clsItem : public clsTableRecord {
    TS_NUM(int16_t, FItemID)
    TS_TEXT(FNote, 50)

public:
    // The name: a department's up to 50 characters; a shift type's or a rotation code's up to 20, what the
    // shifts and employees naming them keep (their F_Type, F_Shift).
    const QString& FName() const { return m_FName; }
    void FName(const QString& v) {
        m_FName = v;
        NoteGiven(m_FName, kShortName);
    }
    void TableIndex(int32_t v) { m_TableIndex = v; }

    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    // Switches the object to the table of TableIndex, then gives its largest id + 1 (1 for an empty table).
    // Throws ado::Error when it fails or the id leaves 16 bits.
    eDB_RESULT GetMaxID(int32_t TableIndex, int16_t& RetMaxID, QString& strMsg);

    // Whether anything still refers to the item named ItemID: a shift of this type, an employee of this
    // department or a roster of the department, or, for a rotation code, a roster row holding its id or an
    // employee holding its name.
    // ItemIndex is not used: the object's TableIndex decides. DB_FAIL with the description on an error.
    eDB_RESULT TheItemIsNeed(const QString& ItemID, QString& ErrStr, bool& ItemIsNeed,
                             C_ITEM_INDEX& ItemIndex);

    // Whether an item of the object's list other than ExceptID (-1 when adding) is named Name, compared as
    // the references compare names. DB_OK, or DB_FAIL with the description in ErrStr.
    eDB_RESULT NameExists(const QString& Name, int32_t ExceptID, bool& found, QString& ErrStr);

    // A changed name is carried, in the same transaction, to the rows that name the item: a department's
    // employees, a shift type's shifts, a rotation code's employees.
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;
    // An item that another row still names (TheItemIsNeed) stays: DB_DELINUSE.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

protected:
    QString SourceName() const override;
    int WidthOf(const char* column, int noted) override;
    std::vector<Binding> Columns() override;

private:
    // The stored name of the item FItemID; false when there is no such row.
    bool StoredName(QString& name);

    static constexpr int kShortName = 20;
    QString m_FName;
    int32_t m_TableIndex = 0;
};
