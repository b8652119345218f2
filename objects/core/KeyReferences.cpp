#include "core/KeyReferences.h"

#include "ado/Error.h"
#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "vbrt/Vb.h"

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

// Whether two names are one to the program: trimmed, Latin letters without case.
bool SameName(const QString& a, const QString& b) {
    const QString x = vb::TrimKeyBlanks(a), y = vb::TrimKeyBlanks(b);
    if (x.size() != y.size()) return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const QChar c = x.at(i), d = y.at(i);
        if (c == d) continue;
        const bool latin = c.unicode() < 128 && d.unicode() < 128 && c.isLetter() && d.isLetter();
        if (!latin || c.toLower() != d.toLower()) return false;
    }
    return true;
}

// As Rename, for a name of the `tables` namespace renamed from `from`: the rows naming it as NamedAs says.
// A name of blanks only names nothing.
void RenameTrimmed(ado::Connection& conn, const QStringList& tables, const QString& table,
                   const QString& column, const QString& from, const QString& to) {
    if (vb::TrimKeyBlanks(from).isEmpty()) return;
    // The renamed record holds `to` by now: it is still among the rows called `from` only when the two are
    // one name.
    conn.Execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QLatin1Char('=') +
                 Q(to) + QStringLiteral(" where ") +
                 KeyReferences::NamedAs(tables, column, from, SameName(from, to) ? 1 : 0));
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
    // His own number without the blanks at its ends: the rows under it are nobody else's (no employee holds
    // it, or the holder is refused first), they are the ones the runs could not tell from his.
    if (!ExceptId.isNull() && vb::HasKeyBlankAtEnd(ExceptId) &&
        Id.compare(vb::TrimKeyBlanks(ExceptId), Qt::CaseInsensitive) == 0)
        return 0;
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
    RenameTrimmed(conn, {QStringLiteral("T_Dept")}, QStringLiteral("T_Emp"), QStringLiteral("F_Dept"), From,
                  To);
}

void KeyReferences::CarryShiftType(ado::Connection& conn, const QString& From, const QString& To) {
    RenameTrimmed(conn, {QStringLiteral("T_BCType")}, QStringLiteral("T_Shift"), QStringLiteral("F_Type"),
                  From, To);
}

void KeyReferences::CarryEmployeeShift(ado::Connection& conn, const QString& From, const QString& To) {
    const QString rostCodes = QStringLiteral("T_RostCode"), plans = QStringLiteral("T_PBSet");
    const QString isTo = TrimmedIs(QStringLiteral("F_Name"), To);
    const int64_t codesTo = Count(conn, rostCodes, isTo), plansTo = Count(conn, plans, isTo);
    if (codesTo > 0 && plansTo > 0)
        throw ado::Error(
            ado::hr::Fail,
            QStringLiteral("“%1”不能既是轮值组合的名称，又是排班计划的名称，请重新输入！").arg(To));
    if (From == To) return;
    // The renamed row holds To by now: a row still called exactly From is of the other kind (the renamed
    // row itself is among those called To when the rename changed only Latin case or blanks).
    // A row that differs from From only by blanks at its ends or Latin case is another record: the
    // employees naming From exactly are the renamed one's, and only they follow (NamedAs).
    const QString isFrom = ExactlyIs(QStringLiteral("F_Name"), From) + QStringLiteral(" AND NOT ") + isTo;
    if (Count(conn, rostCodes, isFrom) + Count(conn, plans, isFrom) > 0) {
        const int64_t carrying = EmployeesCarrying(conn, From);
        if (carrying > 0) throw ado::Error(ado::hr::Fail, AmbiguousShiftText(From, carrying));
        return;
    }
    RenameTrimmed(conn, {rostCodes, plans}, QStringLiteral("T_Emp"), QStringLiteral("F_Shift"), From, To);
}

bool KeyReferences::ShiftNameHeldByOther(ado::Connection& conn, ShiftKind kind, const QString& Name) {
    const QString other =
        kind == ShiftKind::RostCode ? QStringLiteral("T_PBSet") : QStringLiteral("T_RostCode");
    return Count(conn, other, TrimmedIs(QStringLiteral("F_Name"), Name)) > 0;
}

QString KeyReferences::ShiftNameRefusal(ado::Connection& conn, ShiftKind kind, const QString& Name,
                                        const QString& OldName) {
    if (ShiftNameHeldByOther(conn, kind, Name)) return ShiftNameTakenText(kind, Name);
    if (OldName.isEmpty() || OldName == Name || !ShiftNameHeldByOther(conn, kind, OldName)) return QString();
    const int64_t carrying = EmployeesCarrying(conn, OldName);
    return carrying > 0 ? AmbiguousShiftText(OldName, carrying) : QString();
}

QString KeyReferences::GoneNameText(ado::Connection& conn, const QString& table, const QString& noun,
                                    const QString& Name) {
    // Trimmed, as the runs match departments, rotation codes and plans: a name stored with blanks at its
    // ends is still there.
    if (Name.isEmpty() || Count(conn, table, TrimmedIs(QStringLiteral("F_Name"), Name)) > 0)
        return QString();
    return QStringLiteral("%1“%2”已不存在（可能已被改名或删除），请重新选择！").arg(noun, Name);
}

QStringList KeyReferences::NamesLike(ado::Connection& conn, const QString& table, const QString& Name) {
    QStringList names;
    if (vb::TrimKeyBlanks(Name).isEmpty()) return names;
    ado::Recordset rs;
    rs.Open(QStringLiteral("select F_Name from ") + table + QStringLiteral(" where ") +
                TrimmedIs(QStringLiteral("F_Name"), Name) + QStringLiteral(" order by F_Name"),
            conn);
    for (const auto& row : rs.Rows()) names << (row[0].isNull() ? QString() : row[0].toString());
    return names;
}

QString KeyReferences::AmbiguousNameText(const QString& noun, const QStringList& names) {
    return QStringLiteral("%1“%2”只差首尾空格或英文字母大小写，按名称无法分辨是哪一个。请先将其中一个改名！")
        .arg(noun, names.join(QStringLiteral("”、“")));
}

QString KeyReferences::ChosenNameText(ado::Connection& conn, const QString& table, const QString& noun,
                                      const QString& Name) {
    const QString gone = GoneNameText(conn, table, noun, Name);
    if (!gone.isEmpty()) return gone;
    const QStringList names = NamesLike(conn, table, Name);
    return names.size() > 1 ? AmbiguousNameText(noun, names) : QString();
}

QString KeyReferences::TrimmedIs(const QString& column, const QString& Name) {
    return QStringLiteral("trim(%1,%2)=").arg(column, vb::KeyBlankSqlChars()) + Q(vb::TrimKeyBlanks(Name));
}

QString KeyReferences::ExactlyIs(const QString& column, const QString& value) {
    // Text compares without Latin case everywhere; the bytes tell 'IT' from 'it'. The plain comparison
    // first, so that an index on the column still serves.
    return QStringLiteral("(") + column + QLatin1Char('=') + Q(value) + QStringLiteral(" and hex(") + column +
           QStringLiteral(")=hex(") + Q(value) + QStringLiteral("))");
}

QString KeyReferences::NamedAs(const QStringList& tables, const QString& column, const QString& Name,
                               int own) {
    QStringList counts;
    for (const QString& t : tables)
        counts << QStringLiteral("(select count(*) from ") + t + QStringLiteral(" where ") +
                      TrimmedIs(QStringLiteral("F_Name"), Name) + QLatin1Char(')');
    return QStringLiteral("(") + ExactlyIs(column, Name) + QStringLiteral(" or (") + TrimmedIs(column, Name) +
           QStringLiteral(" and ") + counts.join(QLatin1Char('+')) + QStringLiteral("<=") +
           QString::number(own) + QStringLiteral("))");
}

QString KeyReferences::GoneRowText(ado::Connection& conn, const QString& table, const QString& condition,
                                   const QString& noun, const QString& Name) {
    if (Count(conn, table, condition) > 0) return QString();
    return QStringLiteral("%1“%2”已不存在（可能已被改名或删除），请重新选择！").arg(noun, Name);
}

int64_t KeyReferences::EmployeesCarrying(ado::Connection& conn, const QString& Name) {
    return Count(conn, QStringLiteral("T_Emp"), TrimmedIs(QStringLiteral("F_Shift"), Name));
}

QString KeyReferences::ShiftNameTakenText(ShiftKind kind, const QString& Name) {
    if (kind == ShiftKind::RostCode)
        return QStringLiteral(
                   "“%"
                   "1”已是排班计划的名称。员工的轮值组合与排班计划共用一个名称栏，轮值组合不能与排班计划同名"
                   "，请重新输入！")
            .arg(Name);
    return QStringLiteral(
               "“%"
               "1”已是轮值组合的名称。员工的轮值组合与排班计划共用一个名称栏，排班计划不能与轮值组合同名，请"
               "重新输入！")
        .arg(Name);
}

QString KeyReferences::AmbiguousShiftText(const QString& Name, int64_t employees) {
    return QStringLiteral(
               "“%1”既是轮值组合的名称，也是排班计划的名称。有%2名员工的轮值组合为“%"
               "1”，无法分辨他们用的是哪一个，"
               "所以不能改名。请先为这些员工重新选择轮值组合或排班计划。")
        .arg(Name, QString::number(employees));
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
