#include "core/clsUser.h"

std::vector<clsRecord::Binding> clsUser::Columns() {
    return {Bind("F_ID", m_FID), Bind("F_UserID", m_FUserID), Bind("F_Name", m_FName), Bind("F_Pwd", m_FPwd),
            Bind("F_Right", m_FRight)};
}

QString clsUser::GetValueFields(int32_t) {
    return QLatin1Char(' ') + FieldList(Columns()) + QLatin1Char(' ');
}

QString clsUser::GetValuesString(int32_t) {
    return ValueList(Columns(), 0, 2);
}

// F_ID is never updated.
QString clsUser::GetBodyString(int32_t) {
    return SetList(Columns(), 1);
}

QString clsUser::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" 1=1 ORDER BY F_UserID ");
    if (Rev == USER_BYUSERID) return QStringLiteral(" F_UserID=") + Q(FUserID());
    return QStringLiteral(" F_ID=") + N(FID());
}

eDB_RESULT clsUser::Update(QString& ErrStr, int32_t ExtraParam) {
    // The password and the rights are each saved alone, on the row of the login name (login names are
    // unique), and like every update only while an expected row stands as read.
    QString body;
    if (ExtraParam == USER_UPDATEPWD)
        body = QStringLiteral("F_Pwd=") + Q(FPwd());
    else if (ExtraParam == USER_UPDATERIGHT)
        body = QStringLiteral("F_Right=") + Q(FRight());
    else
        return clsRecord::Update(ErrStr, ExtraParam);
    // The login names the row whole; only the column written must fit.
    if (!GivenFits(ErrStr,
                   {ExtraParam == USER_UPDATEPWD ? QStringLiteral("F_Pwd") : QStringLiteral("F_Right")}))
        return DB_UPDERR;
    const QString byLogin = QStringLiteral(" F_UserID=") + Q(FUserID());
    return WriteIfAsRead(false, ErrStr,
                         [&] { return UpdateRecord(TableName(), byLogin, body, conn_, rs_, ErrStr); });
}

eDB_RESULT clsUser::Delete(QString& ErrStr, int32_t ExtraParam) {
    const QString where = GetWhereString(ExtraParam);
    return WriteIfAsRead(true, ErrStr, [&] { return DeleteRecord(TableName(), where, conn_, rs_, ErrStr); });
}

eDB_RESULT clsUser::GetMaxID(int16_t& RetMaxID, QString&) {
    RetMaxID = static_cast<int16_t>(NextId(QStringLiteral("F_ID"), QStringLiteral("T_User"), 32767));
    return DB_OK;
}
