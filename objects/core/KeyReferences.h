#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "ado/Connection.h"

// The rows that name reference data by its key: employees by number, departments, shift types, rotation
// codes and plans by name, shifts by code, departments and rotation codes by id in the rosters. The
// database has no relations, so these tests decide what is in use, and a changed key is carried here.
// History rows that keep a copy of a name (a day's department or shift, a swipe's department) are not
// references and keep what they recorded. Every function throws ado::Error on a failure.
class KeyReferences {
public:
    // Tables whose F_EmpID holds an employee number, besides T_Emp itself.
    static const QStringList& EmployeeTables();

    // Rows of the time records or rosters that hold the employee number Id. A number that equals ExceptId
    // as the key column compares (the employee being renumbered) counts as none, and so does Id when it is
    // ExceptId without the blanks at its ends (his rows filed without them).
    static int64_t EmployeeRows(ado::Connection& conn, const QString& Id,
                                const QString& ExceptId = QString());
    // Moves every row that holds From to To: swipes, rejected swipes, registers, daily and monthly records
    // and employee rosters.
    static void CarryEmployeeId(ado::Connection& conn, const QString& From, const QString& To);

    // Whether a roster day or a plan day names the shift Code.
    static bool ShiftUsed(ado::Connection& conn, const QString& Code);
    static void CarryShiftCode(ado::Connection& conn, const QString& From, const QString& To);

    // Renames carried to the employees and shifts that name the old value.
    static void CarryDeptName(ado::Connection& conn, const QString& From, const QString& To);
    static void CarryShiftType(ado::Connection& conn, const QString& From, const QString& To);
    // F_Shift of an employee holds a rotation-code name or a plan name, and nothing in the row tells which:
    // the name does, so a name belongs to one kind only. Called once the renamed rotation code or plan is
    // stored under To: the employees that carry From follow it. Refused (throws) when the other kind holds
    // To, and when it still holds From while employees carry From, since whose those employees are cannot
    // be told (a database made before names were kept apart).
    static void CarryEmployeeShift(ado::Connection& conn, const QString& From, const QString& To);

    enum class ShiftKind { RostCode, Plan };
    // Whether a rotation code (for a plan) or a plan (for a rotation code) is called Name.
    static bool ShiftNameHeldByOther(ado::Connection& conn, ShiftKind kind, const QString& Name);
    // Employees whose F_Shift holds Name.
    static int64_t EmployeesCarrying(ado::Connection& conn, const QString& Name);
    // Why an editor may not store a `kind` under Name (renamed from OldName, or added when OldName is
    // empty); empty when it may.
    static QString ShiftNameRefusal(ado::Connection& conn, ShiftKind kind, const QString& Name,
                                    const QString& OldName);
    // The refusals, as the editors and the carrying give them.
    static QString ShiftNameTakenText(ShiftKind kind, const QString& Name);
    static QString AmbiguousShiftText(const QString& Name, int64_t employees);

    // For a department, rotation code or plan chosen from a list filled earlier: empty when `table` still
    // holds Name (both trimmed, as the runs match such names), else the refusal naming it with `noun`
    // (another workstation renamed or deleted it).
    static QString GoneNameText(ado::Connection& conn, const QString& table, const QString& noun,
                                const QString& Name);

    // As GoneNameText, and also refused (AmbiguousNameText) when more than one row of `table` holds Name as
    // the program compares names: trimmed, Latin letters without case. For an action that reaches every
    // row naming the chosen one, so that it cannot reach another record's rows as well.
    static QString ChosenNameText(ado::Connection& conn, const QString& table, const QString& noun,
                                  const QString& Name);
    // The stored names of `table` that are Name as the program compares names.
    static QStringList NamesLike(ado::Connection& conn, const QString& table, const QString& Name);
    // "<noun>“A”、“B ”只差首尾空格或英文字母大小写，…": the records one name cannot tell apart.
    static QString AmbiguousNameText(const QString& noun, const QStringList& names);
    // The condition on `column` for the rows that name Name as the runs and editors match names: both
    // trimmed of the blanks of a key (vb::TrimKeyBlanks), Latin letters without case.
    static QString TrimmedIs(const QString& column, const QString& Name);
    // The condition on `column` for the rows that hold `value` byte for byte: blanks and Latin case count.
    static QString ExactlyIs(const QString& column, const QString& value);
    // The condition on `column` for the rows that name the record called Name of `tables` (one namespace
    // over one or more tables): trimmed, as the runs match names, while no other record there is so
    // named; otherwise only the rows naming it exactly (blanks at the ends and Latin case count), so that the
    // other record's rows are left alone. `own` is how many of the rows that match Name trimmed are the
    // record itself (1 while it is stored under Name, 0 once renamed to another name).
    static QString NamedAs(const QStringList& tables, const QString& column, const QString& Name, int own);

    // As GoneNameText, for a row chosen from a list by its key: empty when `table` still has a row where
    // `condition` holds, else the refusal naming it, as the list showed it, with `noun`.
    static QString GoneRowText(ado::Connection& conn, const QString& table, const QString& condition,
                               const QString& noun, const QString& Name);

    // Rows of `table` where `condition` holds.
    static int64_t Count(ado::Connection& conn, const QString& table, const QString& condition);

    // A piece of work that belongs together: inside the caller's transaction when one is open (as a
    // savepoint, so a failure undoes only this piece), else in a transaction of its own. Undone in the
    // destructor unless committed; the destructor never throws.
    class Work {
    public:
        explicit Work(ado::Connection& conn);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        void Commit();

    private:
        ado::Connection& conn_;
        bool nested_ = false;
        bool done_ = false;
    };
};
