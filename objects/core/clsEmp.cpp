#include "core/clsEmp.h"

#include "core/KeyReferences.h"

std::vector<clsRecord::Binding> clsEmp::Columns() {
    return {Bind("F_EmpID", m_FEmpID),
            Bind("F_Name", m_FName),
            Bind("F_Spell", m_FSpell),
            Bind("F_Dept", m_FDept),
            Bind("F_Sex", m_FSex),
            Bind("F_CardID", m_FCardID),
            Bind("F_IDCard", m_FIDCard),
            Bind("F_IsKQ", m_FIsKQ, Conv::Flag),
            Bind("F_IsRatifier", m_FIsRatifier, Conv::Flag),
            Bind("F_Shift", m_FShift),
            Bind("F_Work", m_FWork),
            Bind("F_Degree", m_FDegree),
            Bind("F_JoinDate", m_FJoinDate),
            Bind("F_Tel", m_FTel),
            Bind("F_PostCode", m_FPostCode),
            Bind("F_Addr", m_FAddr),
            Bind("F_Photo", m_FPhoto),
            Bind("F_Note", m_FNote)};
}

QString clsEmp::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns());
}

QString clsEmp::GetValuesString(int32_t) {
    return ValueList(Columns());
}

QString clsEmp::GetBodyString(int32_t Rev) {
    if (Rev == EMP_UPDSHIFT) return QStringLiteral("F_Shift=") + Q(FShift()) + CR;
    return SetList(Columns());
}

QString clsEmp::GetWhereString(int32_t Rev) {
    switch (Rev) {
        case -1:
            return QStringLiteral(" 1=1 ORDER BY F_Dept,F_EmpID ");
        case EMP_UPDSHIFT:
        case EMP_BYDEPT:
            // Names compare trimmed, as the runs compare them: a department stored with blanks at its ends
            // (an older database, an import) still has its employees.
            return QStringLiteral(" ") + KeyReferences::TrimmedIs(QStringLiteral("F_Dept"), FDept());
        case EMP_LOOKRATIFY:
            return QStringLiteral(" F_IsRatifier<>0");
        case EMP_BYCARDID:
            return QStringLiteral(" F_CardID=") + Q(FCardID());
        default:
            return QStringLiteral(" F_EmpID=") + Q(m_FKey);
    }
}

eDB_RESULT clsEmp::Update(QString& ErrStr, int32_t ExtraParam) {
    // A plan given to a department writes the plan alone; the department it looks for is matched whole.
    if (!GivenFits(ErrStr,
                   ExtraParam == EMP_UPDSHIFT ? QStringList{QStringLiteral("F_Shift")} : QStringList{}))
        return DB_UPDERR;
    const QString body = GetBodyString(ExtraParam);
    // Only an update of the one row by its key can change a number, or expects the row as it was read.
    const bool byKey = GetWhereString(ExtraParam) == GetWhereString(0);
    auto write = [&] {
        auto plain = [&] {
            return UpdateRecord(TableName(), GetWhereString(ExtraParam), body, conn_, rs_, ErrStr);
        };
        return byKey ? WriteIfAsRead(false, ErrStr, plain) : plain();
    };
    // Without a connection the write itself reports the failure.
    if (!byKey || FEmpID() == m_FKey || !conn_) return write();
    return AsOnePiece(ErrStr, DB_UPDOK, DB_UPDERR, [&] {
        if (KeyReferences::EmployeeRows(*conn_, FEmpID(), m_FKey) > 0) {
            ErrStr = NumberHasRecordsText(FEmpID());
            return DB_UPDERR;
        }
        const eDB_RESULT r = write();
        if (r == DB_UPDOK) KeyReferences::CarryEmployeeId(*conn_, m_FKey, FEmpID());
        return r;
    });
}

eDB_RESULT clsEmp::Delete(QString& ErrStr, int32_t ExtraParam) {
    return AsOnePiece(ErrStr, DB_DELOK, DB_DELERR, [&] {
        // Rejected swipes of unknown cards hold an empty number; they are nobody's.
        if (conn_ && !m_FKey.isEmpty() && KeyReferences::EmployeeRows(*conn_, m_FKey) > 0) return DB_DELINUSE;
        return clsTableRecord::Delete(ErrStr, ExtraParam);
    });
}

QString clsEmp::NumberHasRecordsText(const QString& EmpID) {
    return QStringLiteral(
               "编号“%1”下已有刷卡、考勤或排班记录，改用这个编号会把两个人的记录合在一起，请重新输入！")
        .arg(EmpID);
}

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

QString clsEmp::ExeSearch(const QString& FindStr, bool IsBlur, int32_t& RetRow, const QString&) {
    // Trimmed as the editor trims what it stores, a full-width blank too.
    const QString find = vb::TrimKeyBlanks(FindStr);
    if (find.isEmpty()) {
        // Nothing to look for: an empty prefix would match every employee.
        if (rs_ && rs_->State() != ado::adStateClosed) rs_->Close();
        return QString();
    }
    const int n = vb::Len(find);
    QString column = QStringLiteral("F_Name");
    int width = 2 * n;  // the name's length in bytes: without IsBlur the whole name must equal the text
    if (IsAsciiDigit(find.front())) {
        column = QStringLiteral("F_EmpID");
        width = n;
    } else if (IsAsciiLetter(find.front())) {
        column = QStringLiteral("F_Spell");
        width = n;
    }
    // left() gives a bare text, which the database would compare case by case; the column's own collation
    // keeps initials typed in capitals matching, as every other comparison of the program does.
    const QString condition =
        IsBlur ? QStringLiteral(" instr(1,") + column + QLatin1Char(',') + Q(find) + QStringLiteral(",1)>0 ")
               : QStringLiteral("left(") + column + QLatin1Char(',') + N(width) + QStringLiteral(")=") +
                     Q(find) + QStringLiteral(" COLLATE JETTEXT");
    return RowText(QStringLiteral("select F_EmpID,F_Name,F_Dept from T_Emp where ") + condition, RetRow);
}

eDB_RESULT clsEmp::FindHolder(HolderOf what, const QString& Text, const QString& ExceptEmpID, bool& found,
                              QString& HolderID, QString& HolderName, QString& ErrStr) {
    const QString column = what == HolderOf::Card ? QStringLiteral("F_CardID") : QStringLiteral("F_EmpID");
    // Trimmed, as every check that a key is free compares (clsTableRecord::KeyTaken): a number or card
    // stored with a blank at an end is the one the new would look the same as, and the collection reads
    // cards so.
    const eDB_RESULT r = HasRows(
        QStringLiteral("select F_EmpID,F_Name from T_Emp where ") + KeyReferences::TrimmedIs(column, Text) +
            QStringLiteral(" and F_EmpID<>") + Q(ExceptEmpID) + QStringLiteral(" order by F_EmpID"),
        found, ErrStr);
    if (r == DB_OK && found) {
        HolderID = rs_->Field(QStringLiteral("F_EmpID")).toString();
        HolderName = rs_->Field(QStringLiteral("F_Name")).toString();
    }
    return r;
}
