#include "core/clsPBSet.h"

#include "core/KeyReferences.h"

std::vector<clsRecord::Binding> clsPBSet::Columns() {
    std::vector<Binding> cols = {Bind("F_Name", m_FName), Bind("F_Type", m_FType), Bind("F_Mon", m_FMon),
                                 Bind("F_Tue", m_FTue),   Bind("F_Wed", m_FWed),   Bind("F_Thu", m_FThu),
                                 Bind("F_Fri", m_FFri),   Bind("F_Sat", m_FSat),   Bind("F_Sun", m_FSun)};
    BindDays(cols, m_FD);
    return cols;
}

QString clsPBSet::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns());
}

QString clsPBSet::GetValuesString(int32_t) {
    return ValueList(Columns());
}

// F_Name is written too, so an update addressed by FKey can rename a plan.
QString clsPBSet::GetBodyString(int32_t) {
    return SetList(Columns());
}

QString clsPBSet::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_Name ");
    return QStringLiteral(" F_Name=") + Q(m_FKey);
}

eDB_RESULT clsPBSet::ThePlanIsNeed(const QString& PlanID, QString& ErrStr, bool& PlanIsNeed) {
    // Trimmed, as the runs match an employee's plan: a plan stored with blanks at its ends is still theirs
    // (unless a rotation code or another plan is so named too: then only the rows naming it exactly).
    return HasRows(QStringLiteral("select * from  T_EMP WHERE ") +
                       KeyReferences::NamedAs({QStringLiteral("T_RostCode"), QStringLiteral("T_PBSet")},
                                              QStringLiteral("F_Shift"), PlanID, 1),
                   PlanIsNeed, ErrStr);
}

eDB_RESULT clsPBSet::Update(QString& ErrStr, int32_t ExtraParam) {
    if (FName() == m_FKey) return clsTableRecord::Update(ErrStr, ExtraParam);
    return AsOnePiece(ErrStr, DB_UPDOK, DB_UPDERR, [&] {
        const eDB_RESULT r = clsTableRecord::Update(ErrStr, ExtraParam);
        if (r == DB_UPDOK && !m_FKey.isEmpty()) KeyReferences::CarryEmployeeShift(*conn_, m_FKey, FName());
        return r;
    });
}

eDB_RESULT clsPBSet::Delete(QString& ErrStr, int32_t ExtraParam) {
    return AsOnePiece(ErrStr, DB_DELOK, DB_DELERR, [&] {
        if (conn_ && !m_FKey.isEmpty()) {
            bool inUse = false;
            if (ThePlanIsNeed(m_FKey, ErrStr, inUse) != DB_OK) return DB_DELERR;
            if (inUse) return DB_DELINUSE;
        }
        return clsTableRecord::Delete(ErrStr, ExtraParam);
    });
}
