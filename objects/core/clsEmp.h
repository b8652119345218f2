#pragma once

#include "core/clsTableRecord.h"

// Search and update modes of the employee table (the first is spelled with a zero).
enum eLOOK_EMP : int32_t {
    EMP_N0RMAL = 1,      // the key clause
    EMP_UPDSHIFT = 2,    // every employee of FDept; an update sets F_Shift only
    EMP_LOOKRATIFY = 3,  // employees who may approve
    EMP_BYCARDID = 4,    // the employee of a card
    EMP_BYDEPT = 5,      // the employees of a department
};

// The employees: one row per employee, keyed by the employee number.
class clsEmp : public clsTableRecord {
    TS_KEY_TEXT_WHOLE
    TS_TEXT(FEmpID, 10)
    TS_TEXT(FName, 20)
    TS_TEXT(FSpell, 5)
    TS_TEXT(FDept, 50)
    TS_TEXT(FSex, 2)
    TS_TEXT(FCardID, 10)
    TS_TEXT(FIDCard, 20)
    TS_NUM(int16_t, FIsKQ)
    TS_NUM(int16_t, FIsRatifier)
    TS_TEXT(FShift, 20)
    TS_TEXT(FWork, 20)
    TS_TEXT(FDegree, 20)
    TS_TEXT_FREE(FJoinDate)
    TS_TEXT(FTel, 20)
    TS_TEXT(FPostCode, 6)
    TS_TEXT(FAddr, 50)
    TS_TEXT(FPhoto, 50)
    TS_TEXT(FNote, 50)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;
    QString WrittenKeyWhere() override { return QStringLiteral(" F_EmpID=") + Q(FEmpID()); }

    // The mode chooses both the rows and the SET list: EMP_UPDSHIFT gives a whole department one F_Shift.
    // A changed number (FEmpID other than FKey) is carried, in the same transaction, to every row that holds
    // the old one; it is refused (DB_UPDERR) when such rows already hold the new number, which would merge
    // two people's records.
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;
    // An employee whom time records or rosters name stays: DB_DELINUSE.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

    // The employee picker's search: by number when FindStr starts with a digit, by the pinyin initials when
    // it starts with an ASCII letter, else by name. IsBlur: contains (any case), else from the start.
    // Rows as "number TAB name TAB department CR"; RetRow counts on; empty on no row or any failure.
    QString ExeSearch(const QString& FindStr, bool IsBlur, int32_t& RetRow,
                      const QString& strErr = QString());

    // The employee other than ExceptEmpID (the one being saved; empty when adding) whose card number is
    // Text, or with HolderOf = Id whose id is, as a key is compared for being free: both trimmed of the
    // blanks of a key, Latin letters without case (as the collection compares cards). found tells whether
    // there is one; HolderID and HolderName are those of the first by id. DB_OK, or DB_FAIL with the
    // description in ErrStr.
    enum class HolderOf { Card, Id };
    eDB_RESULT FindHolder(HolderOf what, const QString& Text, const QString& ExceptEmpID, bool& found,
                          QString& HolderID, QString& HolderName, QString& ErrStr);

    // The refusal of a new number that time records or rosters already hold.
    static QString NumberHasRecordsText(const QString& EmpID);

protected:
    QString SourceName() const override { return QStringLiteral("T_Emp"); }
    std::vector<Binding> Columns() override;
};
