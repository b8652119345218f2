#include "core/KeyReferences.h"

#include "ado/JetSql.h"
#include "ado/Recordset.h"

namespace {

QString Q(const QString& v) {
    return ado::Quote(v);
}

// The day columns of the roster tables, and the weekday columns of the plans.
QStringList DayColumns() {
    QStringList out;
    for (int d = 1; d <= 31; ++d) out << QStringLiteral("F_D%1").arg(d);
    return out;
}
QStringList WeekdayColumns() {
    return {QStringLiteral("F_Mon"), QStringLiteral("F_Tue"), QStringLiteral("F_Wed"),
            QStringLiteral("F_Thu"), QStringLiteral("F_Fri"), QStringLiteral("F_Sat"),
            QStringLiteral("F_Sun")};
}

// "c1=v or c2=v ...": any of the columns names the value.
QString AnyOf(const QStringList& columns, const QString& value) {
    QStringList parts;
    for (const QString& c : columns) parts << c + QLatin1Char('=') + Q(value);
    return parts.join(QStringLiteral(" or "));
}

void Rename(ado::Connection& conn, const QString& table, const QString& column, const QString& from,
            const QString& to) {
    conn.Execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QLatin1Char('=') +
                 Q(to) + QStringLiteral(" where ") + column + QLatin1Char('=') + Q(from));
}

}  // namespace

const QStringList& KeyReferences::EmployeeTables() {
    static const QStringList tables = {QStringLiteral("T_Trans"), QStringLiteral("T_TransLost"),
                                       QStringLiteral("T_SJ"),    QStringLiteral("T_BJ"),
                                       QStringLiteral("T_XJ"),    QStringLiteral("T_CC"),
                                       QStringLiteral("T_JB"),    QStringLiteral("T_WQ"),
                                       QStringLiteral("T_KQ"),    QStringLiteral("T_MTJ")};
    return tables;
}

int64_t KeyReferences::Count(ado::Connection& conn, const QString& table, const QString& condition) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("select count(*) as C from ") + table + QStringLiteral(" where ") + condition,
            conn);
    return rs.Field(QStringLiteral("C")).toLongLong();
}

int64_t KeyReferences::EmployeeRows(ado::Connection& conn, const QString& Id, const QString& ExceptId) {
    QString cond = QStringLiteral("F_EmpID=") + Q(Id);
    QString rosterCond = QStringLiteral("EMP_ID=") + Q(Id);
    if (!ExceptId.isNull()) {
        cond += QStringLiteral(" and F_EmpID<>") + Q(ExceptId);
        rosterCond += QStringLiteral(" and EMP_ID<>") + Q(ExceptId);
    }
    int64_t n = 0;
    for (const QString& t : EmployeeTables()) n += Count(conn, t, cond);
    return n + Count(conn, QStringLiteral("T_Roster"), rosterCond);
}

void KeyReferences::CarryEmployeeId(ado::Connection& conn, const QString& From, const QString& To) {
    for (const QString& t : EmployeeTables()) Rename(conn, t, QStringLiteral("F_EmpID"), From, To);
    Rename(conn, QStringLiteral("T_Roster"), QStringLiteral("EMP_ID"), From, To);
}

bool KeyReferences::ShiftUsed(ado::Connection& conn, const QString& Code) {
    const QStringList days = DayColumns();
    return Count(conn, QStringLiteral("T_Roster"), AnyOf(days, Code)) > 0 ||
           Count(conn, QStringLiteral("T_PBSet"), AnyOf(WeekdayColumns() + days, Code)) > 0;
}

void KeyReferences::CarryShiftCode(ado::Connection& conn, const QString& From, const QString& To) {
    const QStringList days = DayColumns();
    for (const QString& c : days) Rename(conn, QStringLiteral("T_Roster"), c, From, To);
    for (const QString& c : WeekdayColumns() + days) Rename(conn, QStringLiteral("T_PBSet"), c, From, To);
}

void KeyReferences::CarryDeptName(ado::Connection& conn, const QString& From, const QString& To) {
    Rename(conn, QStringLiteral("T_Emp"), QStringLiteral("F_Dept"), From, To);
}

void KeyReferences::CarryShiftType(ado::Connection& conn, const QString& From, const QString& To) {
    Rename(conn, QStringLiteral("T_Shift"), QStringLiteral("F_Type"), From, To);
}

void KeyReferences::CarryEmployeeShift(ado::Connection& conn, const QString& From, const QString& To) {
    Rename(conn, QStringLiteral("T_Emp"), QStringLiteral("F_Shift"), From, To);
}

KeyReferences::Work::Work(ado::Connection& conn) : conn_(conn), nested_(conn.InTransaction()) {
    if (nested_)
        conn_.ExecuteNative(QStringLiteral("SAVEPOINT key_references"));
    else
        conn_.BeginTrans();
}

KeyReferences::Work::~Work() {
    if (done_) return;
    try {
        if (nested_) {
            conn_.ExecuteNative(QStringLiteral("ROLLBACK TO key_references"));
            conn_.ExecuteNative(QStringLiteral("RELEASE key_references"));
        } else if (conn_.InTransaction()) {
            conn_.RollbackTrans();
        }
    } catch (...) {
    }
}

void KeyReferences::Work::Commit() {
    if (nested_)
        conn_.ExecuteNative(QStringLiteral("RELEASE key_references"));
    else
        conn_.CommitTrans();
    done_ = true;
}
