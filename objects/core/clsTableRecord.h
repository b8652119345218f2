#pragma once

#include <functional>

#include "core/clsRecord.h"

// The day columns F_D1 … F_D31 of the roster tables: one shift entry per day of a month, kept whole as
// given and refused by the writes when longer than the column (Width): cut, the day would name another
// shift.
// clang-format off
#define TS_DAY_TEXT(n, Width)                                                  \
public:                                                                        \
    const QString& FD##n() const { return m_FD[n - 1]; }                       \
    void FD##n(const QString& v) { m_FD[n - 1] = v; NoteGiven(m_FD[n - 1], Width); }

#define TS_DAY_TEXTS(W)                                                                             \
    TS_DAY_TEXT(1, W) TS_DAY_TEXT(2, W) TS_DAY_TEXT(3, W) TS_DAY_TEXT(4, W) TS_DAY_TEXT(5, W)      \
    TS_DAY_TEXT(6, W) TS_DAY_TEXT(7, W) TS_DAY_TEXT(8, W) TS_DAY_TEXT(9, W) TS_DAY_TEXT(10, W)     \
    TS_DAY_TEXT(11, W) TS_DAY_TEXT(12, W) TS_DAY_TEXT(13, W) TS_DAY_TEXT(14, W) TS_DAY_TEXT(15, W) \
    TS_DAY_TEXT(16, W) TS_DAY_TEXT(17, W) TS_DAY_TEXT(18, W) TS_DAY_TEXT(19, W) TS_DAY_TEXT(20, W) \
    TS_DAY_TEXT(21, W) TS_DAY_TEXT(22, W) TS_DAY_TEXT(23, W) TS_DAY_TEXT(24, W) TS_DAY_TEXT(25, W) \
    TS_DAY_TEXT(26, W) TS_DAY_TEXT(27, W) TS_DAY_TEXT(28, W) TS_DAY_TEXT(29, W) TS_DAY_TEXT(30, W) \
    TS_DAY_TEXT(31, W)                                                                              \
                                                                                                    \
private:                                                                                            \
    QString m_FD[31];
// clang-format on

// A record class whose INSERT column list, VALUES list and SET list follow its column bindings, so each
// column is named once. Texts are quoted, numbers written as digits; no class here writes date literals.
class clsTableRecord : public clsRecord {
public:
    // Whether a row other than the one whose `column` holds ExceptKey (the record being modified, its key as
    // stored; empty when adding) holds a key that Key would look the same as in every list: both trimmed of
    // the blanks of a key, Latin letters without case (KeyReferences::TrimmedIs). Every check that a key is
    // free asks so, so that a key stored with a blank at an end (by an earlier version or another program)
    // keeps out a second one that looks the same. DB_OK, or DB_FAIL with the description in ErrStr.
    eDB_RESULT KeyTaken(const QString& column, const QString& Key, const QString& ExceptKey, bool& found,
                        QString& ErrStr);
    // KeyTaken for the tables keyed by F_Name.
    eDB_RESULT NameTaken(const QString& Name, const QString& ExceptName, bool& found, QString& ErrStr);

protected:
    // The column names from `from` on, joined by "," without blanks.
    static QString FieldList(const std::vector<Binding>& cols, size_t from = 0);
    // The values from `from` on: the first `firstLine` of them joined by "," on the first line, every further
    // one on a line of its own preceded by ","; every line ends with a carriage return.
    static QString ValueList(const std::vector<Binding>& cols, size_t from = 0, size_t firstLine = 1);
    // "column=value" items from `from` on, each ending with a carriage return, the later ones preceded by
    // ",".
    static QString SetList(const std::vector<Binding>& cols, size_t from = 0);
    // The value of one binding as it stands in SQL.
    static QString SqlValue(const Binding& b);

    // Appends the bindings of F_D1 … F_D31.
    static void BindDays(std::vector<Binding>& cols, QString (&days)[31]);

    // The reference and address tests: reopens the object's recordset on sql (which stays open on the rows)
    // and sets found when it has any. DB_OK, or DB_FAIL with the error's description alone in ErrStr.
    eDB_RESULT HasRows(const QString& sql, bool& found, QString& ErrStr);

    // Runs piece (a write and the checks or carrying that belong to it) as one piece of work, kept when it
    // returns ok and undone otherwise. An ado::Error undoes it too and gives `failed` with its text.
    eDB_RESULT AsOnePiece(QString& ErrStr, eDB_RESULT ok, eDB_RESULT failed,
                          const std::function<eDB_RESULT()>& piece);
};
