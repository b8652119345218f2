#pragma once

#include "core/clsTableRecord.h"

// Search, update and delete modes of the login users.
enum eLOOK_USER : int32_t {
    USER_BYID = 1,         // by F_ID
    USER_BYUSERID = 2,     // by login name: searches and deletes
    USER_UPDATEPWD = 3,    // an update sets F_Pwd only, on the rows of the login name
    USER_UPDATERIGHT = 4,  // an update sets F_Right only, on the rows of the login name
};

// The people who may log in. Password and rights are stored as the callers encode them (the password as a
// salted hash); login names are unique, so adding a taken one fails with DB_ADDERR and its text.
class clsUser : public clsTableRecord {
    TS_NUM(int16_t, FID)
    TS_TEXT(FUserID, 10)
    TS_TEXT(FName, 20)
    TS_TEXT(FPwd, 180)
    TS_TEXT(FRight, 180)

public:
    QString GetValueFields(int32_t Rev = 0) override;
    QString GetBodyString(int32_t Rev = 0) override;
    QString GetValuesString(int32_t Rev = 0) override;
    QString GetWhereString(int32_t Rev = 0) override;

    // An expected row (Expect, ExpectShown, ReadStored; named by F_ID) guards every mode, as in clsRecord.
    eDB_RESULT Update(QString& ErrStr, int32_t ExtraParam = 0) override;
    // USER_BYUSERID deletes by login name, every other mode by F_ID; guarded as Update.
    eDB_RESULT Delete(QString& ErrStr, int32_t ExtraParam = 0) override;

    // A number never given before (clsRecord::NextId). Throws ado::Error when it fails or the number leaves
    // 16 bits.
    eDB_RESULT GetMaxID(int16_t& RetMaxID, QString& strMsg);

protected:
    QString SourceName() const override { return QStringLiteral("T_User"); }
    std::vector<Binding> Columns() override;
};
