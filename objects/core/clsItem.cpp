#include "core/clsItem.h"

#include "core/KeyReferences.h"

QString clsItem::SourceName() const {
    switch (m_TableIndex) {
        case C_ITEM_BCTYPE:
            return QStringLiteral("T_BCType");
        case C_ITEM_DEPT:
            return QStringLiteral("T_Dept");
        case C_ITEM_ROSTCODE:
            return QStringLiteral("T_RostCode");
        default:
            return QString();
    }
}

int clsItem::WidthOf(const char* column, int noted) {
    return m_TableIndex == C_ITEM_DEPT && QLatin1String(column) == QLatin1String("F_Name") ? 50 : noted;
}

std::vector<clsRecord::Binding> clsItem::Columns() {
    return {Bind("F_ID", m_FItemID), Bind("F_Name", m_FName), Bind("F_Note", m_FNote)};
}

QString clsItem::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns()) + QLatin1Char(' ');
}

QString clsItem::GetValuesString(int32_t) {
    return ValueList(Columns(), 0, 2);
}

QString clsItem::GetBodyString(int32_t) {
    return SetList(Columns(), 1);
}

QString clsItem::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_Name ");
    return QStringLiteral(" F_ID=") + N(FItemID());
}

eDB_RESULT clsItem::GetMaxID(int32_t TableIndex, int16_t& RetMaxID, QString&) {
    m_TableIndex = TableIndex;
    RetMaxID = static_cast<int16_t>(NextId(QStringLiteral("F_ID"), SourceName(), 32767));
    return DB_OK;
}

eDB_RESULT clsItem::TheItemIsNeed(const QString& ItemID, QString& ErrStr, bool& ItemIsNeed, C_ITEM_INDEX&) {
    const QString select = QStringLiteral("select * from ");
    // Employees name a department or rotation code as the runs match it, trimmed, and shifts their type as
    // the shift editor stores it, trimmed: one whose name was stored with blanks at its ends is still theirs
    // (unless another item is so named too: then only the rows naming this one exactly are its own).
    const auto named = [&](const QStringList& tables, const QString& column) {
        return KeyReferences::NamedAs(tables, column, ItemID, 1);
    };
    switch (m_TableIndex) {
        case C_ITEM_BCTYPE:
            return HasRows(select + QStringLiteral(" T_SHIFT WHERE ") +
                               named({QStringLiteral("T_BCType")}, QStringLiteral("F_TYPE")),
                           ItemIsNeed, ErrStr);
        case C_ITEM_DEPT: {
            const eDB_RESULT r = HasRows(select + QStringLiteral(" T_EMP WHERE ") +
                                             named({QStringLiteral("T_Dept")}, QStringLiteral("F_DEPT")),
                                         ItemIsNeed, ErrStr);
            if (r != DB_OK || ItemIsNeed) return r;
            // Department rosters keep the department's id.
            return HasRows(
                select +
                    QStringLiteral(" T_Roster WHERE ROST_TYPE='3' AND DEPT_ID IN (select F_ID from "
                                   "T_Dept where F_Name=") +
                    Q(ItemID) + QLatin1Char(')'),
                ItemIsNeed, ErrStr);
        }
        case C_ITEM_ROSTCODE: {
            // Roster rows keep the code's id, employees its name; the caller knows the name.
            const eDB_RESULT r = HasRows(select +
                                             QStringLiteral(" T_Roster WHERE ROST_CODE IN (select F_ID from "
                                                            "T_RostCode where F_Name=") +
                                             Q(ItemID) + QLatin1Char(')'),
                                         ItemIsNeed, ErrStr);
            if (r != DB_OK || ItemIsNeed) return r;
            return HasRows(select + QStringLiteral(" T_EMP WHERE ") +
                               named({QStringLiteral("T_RostCode"), QStringLiteral("T_PBSet")},
                                     QStringLiteral("F_Shift")),
                           ItemIsNeed, ErrStr);
        }
        default:
            return HasRows(select + QStringLiteral("=") + Q(ItemID), ItemIsNeed, ErrStr);
    }
}

eDB_RESULT clsItem::NameExists(const QString& Name, int32_t ExceptID, bool& found, QString& ErrStr) {
    // Trimmed, as employees and shifts name departments, rotation codes and shift types: "X" and "X " would
    // be one name to them.
    return HasRows(QStringLiteral("select F_ID from ") + SourceName() + QStringLiteral(" where ") +
                       KeyReferences::TrimmedIs(QStringLiteral("F_Name"), Name) +
                       QStringLiteral(" and F_ID<>") + N(ExceptID),
                   found, ErrStr);
}

bool clsItem::StoredName(QString& name) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("select F_Name from ") + SourceName() + QStringLiteral(" where") + KeyWhere(),
            *conn_);
    if (rs.Eof()) return false;
    name = vb::Text(rs.Field(QStringLiteral("F_Name")));
    return true;
}

eDB_RESULT clsItem::Update(QString& ErrStr, int32_t ExtraParam) {
    if (SourceName().isEmpty()) return clsTableRecord::Update(ErrStr, ExtraParam);
    return AsOnePiece(ErrStr, DB_UPDOK, DB_UPDERR, [&] {
        QString before;
        const bool stored = conn_ && StoredName(before);
        const eDB_RESULT r = clsTableRecord::Update(ErrStr, ExtraParam);
        // An item without a name was named by nothing: rows without a department are not its rows.
        if (r != DB_UPDOK || !stored || before.isEmpty() || before == FName()) return r;
        if (m_TableIndex == C_ITEM_BCTYPE) KeyReferences::CarryShiftType(*conn_, before, FName());
        if (m_TableIndex == C_ITEM_DEPT) KeyReferences::CarryDeptName(*conn_, before, FName());
        if (m_TableIndex == C_ITEM_ROSTCODE) KeyReferences::CarryEmployeeShift(*conn_, before, FName());
        return r;
    });
}

eDB_RESULT clsItem::Delete(QString& ErrStr, int32_t ExtraParam) {
    if (SourceName().isEmpty()) return clsTableRecord::Delete(ErrStr, ExtraParam);
    return AsOnePiece(ErrStr, DB_DELOK, DB_DELERR, [&] {
        QString name;
        if (conn_ && StoredName(name)) {
            bool inUse = false;
            C_ITEM_INDEX index = static_cast<C_ITEM_INDEX>(m_TableIndex);
            if (TheItemIsNeed(name, ErrStr, inUse, index) != DB_OK) return DB_DELERR;
            if (inUse) return DB_DELINUSE;
        }
        return clsTableRecord::Delete(ErrStr, ExtraParam);
    });
}
