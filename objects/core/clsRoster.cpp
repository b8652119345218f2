/*
 * Binds the roster table's month, kind, department, employee, rotation-code, monthly-hours and day
 * columns to the class's properties, and builds its insert, update and select texts from that one
 * binding list. New roster numbers come from NextId on T_Roster. ExeSearch joins each roster to
 * its employee, department and rotation-code names and returns the rows as tab-separated lines for
 * a list. A stored value no editor writes is shown as stored and noted against the row, so one bad
 * row never empties the whole list.
 */
#include "core/clsRoster.h"

#include "records/RowBlock.h"
#include "records/StoredValues.h"

// GetValueFields, GetValuesString and GetBodyString each build their text from this list, so the
// column names and the values always follow one order; a column added here reaches all three.
std::vector<clsRecord::Binding> clsRoster::Columns() {
    std::vector<Binding> cols = {Bind("ROSTER_NUM", m_FRoster_Num),
                                 Bind("FSCL_MONTH", m_FFscl_Month),
                                 Bind("ROST_TYPE", m_FRost_Type),
                                 Bind("DEPT_ID", m_FDept_ID),
                                 Bind("EMP_ID", m_FEmp_ID),
                                 Bind("ROST_CODE", m_FRost_Code),
                                 Bind("MON_WORK_HOURS", m_FMon_Work_Hours)};
    BindDays(cols, m_FD);
    return cols;
}

QString clsRoster::GetValueFields(int32_t) {
    return FieldList(Columns());
}

QString clsRoster::GetValuesString(int32_t) {
    return ValueList(Columns());
}

// ROSTER_NUM is written too: the row takes FRoster_Num as its number.
QString clsRoster::GetBodyString(int32_t) {
    return SetList(Columns());
}

// Rev -1 selects every roster, ordered by month then kind. Any other Rev names one row by m_FKey,
// which goes through N as a number, so no quoting is involved.
QString clsRoster::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY FSCL_MONTH, ROST_TYPE ");
    return QStringLiteral(" ROSTER_NUM=") + N(m_FKey);
}

// 2147483647 is the int32_t maximum, so the cast cannot truncate. NextId throws on any failure
// instead of returning an error code, so this path only ever reports DB_OK.
eDB_RESULT clsRoster::GetMaxID(int32_t& RetMaxID, QString&) {
    RetMaxID =
        static_cast<int32_t>(NextId(QStringLiteral("ROSTER_NUM"), QStringLiteral("T_Roster"), 2147483647));
    return DB_OK;
}

// Not exact, so FillSQLField adds one empty entry after these five fields.
bool clsRoster::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{QStringLiteral("FSCL_MONTH"), QStringLiteral("年月"), FT_CHAR},
                                {QStringLiteral("ROST_TYPE"), QStringLiteral("排班方式"), FT_ROSTTYPE},
                                {QStringLiteral("DEPT_ID"), QStringLiteral("部门"), FT_DEPT},
                                {QStringLiteral("EMP_ID"), QStringLiteral("员工ID"), FT_CHAR},
                                {QStringLiteral("ROST_CODE"), QStringLiteral("轮值组合编号"), FT_ROSTCODE}});
}

namespace {

// Kinds "1" to "4" map to names[0] to names[3], so "3" gives 按部门排班. Any other text, such as "03"
// or " 1", gives an empty name, which ExeSearch treats as an unreadable kind.
QString KindName(const QString& type) {
    static const QString names[4] = {QStringLiteral("总体轮值表"), QStringLiteral("按轮值组合排班"),
                                     QStringLiteral("按部门排班"), QStringLiteral("按个别员工排班")};
    for (int i = 0; i < 4; ++i)
        if (type == QString::number(i + 1)) return names[i];
    return QString();
}

// Why a stored department or rotation-code id (16 bits) cannot be read; empty when it can.
QString UnreadId(const QVariant& v) {
    if (v.isNull()) return QString();
    try {
        vb::CInt(vb::CDbl(v));
        return QString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// A null row number cannot be shown; the search then fails as a whole.
QVariant Required(const QVariant& v) {
    if (v.isNull()) throw ado::Error(94, QStringLiteral("Invalid use of Null"));
    return v;
}

}  // namespace

QString clsRoster::MonthUnreadable(const QString& column) {
    return storedvalues::NotMonthSql(column);
}

// InSql is pasted in as the condition text. RetRow is incremented once per row and is never reset,
// so it keeps counting from whatever the caller passed in.
QString clsRoster::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    const QString sql =
        QStringLiteral(
            "SELECT A.ROSTER_NUM , A.FSCL_MONTH, A.ROST_TYPE,A.DEPT_ID,A.EMP_ID,A.ROST_CODE, "
            " B.F_NAME AS EMP_NAME,C.F_NAME AS DEPT_NAME ,D.F_NAME AS ROST_CODE_NAME, "
            "A.MON_WORK_HOURS,A.F_D1,A.F_D2,A.F_D3,A.F_D4,A.F_D5,A.F_D6,A.F_D7,A.F_D8,A.F_D9,A.F_D10,"
            "A.F_D11,A.F_D12,A.F_D13,A.F_D14,A.F_D15,A.F_D16,A.F_D17,A.F_D18,A.F_D19,A.F_D20,"
            "A.F_D21,A.F_D22,A.F_D23,A.F_D24,A.F_D25,A.F_D26,A.F_D27,A.F_D28,A.F_D29,A.F_D30,A.F_D31 "
            "FROM ((T_ROSTER AS A LEFT JOIN T_EMP AS B ON A.EMP_ID = B.F_EmpID) "
            "LEFT JOIN T_DEPT AS C ON A.DEPT_ID=C.F_ID) "
            "LEFT JOIN T_ROSTCODE AS D ON A.ROST_CODE=D.F_ID "
            " WHERE ") +
        InSql + QStringLiteral(" ORDER BY ROSTER_NUM,DEPT_ID,EMP_ID ");
    try {
        Reopen(sql);
        // With no rows, RetRow is left as it was.
        if (rs_->RecordCount() < 1) return QString();
        QString out;
        auto cell = [this](const char* column) { return RowCell(rs_->Field(QLatin1String(column))); };
        while (!rs_->Eof()) {
            ++RetRow;
            const QString num = vb::Text(Required(rs_->Field(QStringLiteral("ROSTER_NUM"))));
            const QVariant storedType = rs_->Field(QStringLiteral("ROST_TYPE"));
            const QString type = vb::Text(storedType);
            // A kind or id no editor writes (none at all too) is shown as stored and named, never read as
            // another kind nor failing the whole list.
            const QString name = vb::Trim(cell("FSCL_MONTH")) + QStringLiteral(" 编号") + num;
            QString kind = KindName(type);
            if (kind.isEmpty()) {
                kind = RowCell(type);
                NoteUnreadCell(name, QStringLiteral("ROST_TYPE"),
                               storedType.isNull() ? QStringLiteral("Invalid use of Null")
                                                   : QString::fromUtf8(vb::TypeMismatch().what()));
            }
            // An empty key from ReadMonth means the month cannot be read. A null month is reported
            // as a Null fault; any other value gets the fault text plus the expected shape.
            if (const QVariant month = rs_->Field(QStringLiteral("FSCL_MONTH"));
                storedvalues::ReadMonth(month).key.isEmpty())
                NoteUnreadCell(name, QStringLiteral("FSCL_MONTH"),
                               month.isNull()
                                   ? QStringLiteral("Invalid use of Null")
                                   : storedvalues::ReadMonth(month).fault + QStringLiteral("(如200311)"));
            for (const char* id : {"DEPT_ID", "ROST_CODE"})
                if (const QString why = UnreadId(rs_->Field(QLatin1String(id))); !why.isEmpty())
                    NoteUnreadCell(name, QLatin1String(id), why);
            // A personal roster's employee number with blanks at its ends finds nobody's name.
            if (const QString emp = vb::Text(rs_->Field(QStringLiteral("EMP_ID")));
                type == QStringLiteral("4") && vb::HasKeyBlankAtEnd(emp))
                NoteUnreadCell(name, QStringLiteral("EMP_ID"), QStringLiteral("“%1”首尾有空格").arg(emp));
            // Each line has 41 cells: five shown cells, 31 day cells, then the number, the raw
            // kind and the three ids.
            QStringList row = {cell("FSCL_MONTH"), kind, cell("DEPT_NAME"), cell("EMP_NAME"),
                               cell("ROST_CODE_NAME")};
            for (int d = 1; d <= 31; ++d) row << RowCell(rs_->Field(QStringLiteral("F_D%1").arg(d)));
            row << num << RowCell(type) << cell("DEPT_ID") << cell("EMP_ID") << cell("ROST_CODE");
            out += row.join(QLatin1Char('\t')) + CR;
            rs_->MoveNext();
        }
        return out;
    } catch (const std::exception& e) {
        NoteReadFailure(conn_, e);
        return QString();
    }
}
