#include "core/clsPrn.h"

#include "ado/JetSql.h"
#include "vbrt/Vb.h"

clsPrn::clsPrn() : rs_(std::make_shared<ado::Recordset>()) {}

bool clsPrn::ReadModeID(const QString& strKey, int16_t& RetModeID) {
    ReopenRecordset(rs_, conn_, QStringLiteral("select * from T_Prn where F_Key=") + ado::Quote(strKey));
    if (rs_->RecordCount() < 1) return false;
    RetModeID = vb::CInt(rs_->Field(QStringLiteral("F_ModeID")));
    return true;
}

eDB_RESULT clsPrn::GetPrnModeID(const QString& strKey, int16_t& RetModeID, QString& strErr) {
    // Another workstation may store the same key, or take the same number for another key, between our
    // look-up and our insert; the insert then fails on the unique key or number and we look again.
    constexpr int kAttempts = 3;
    try {
        for (int attempt = 1;; ++attempt) {
            if (ReadModeID(strKey, RetModeID)) return DB_OK;
            ReopenRecordset(rs_, conn_, QStringLiteral("select Max(F_ModeID) as F_Max from T_Prn"));
            RetModeID = rs_->Eof() && rs_->Bof()
                            ? 1
                            : vb::CInt(vb::Val(vb::Text(rs_->Field(QStringLiteral("F_Max")))) + 1);
            try {
                conn_->Execute(QStringLiteral("Insert into T_Prn (F_Key,F_ModeID) Values (") +
                               ado::Quote(strKey) + QLatin1Char(',') + QString::number(RetModeID) +
                               QLatin1Char(')'));
                return DB_OK;
            } catch (const ado::Error& e) {
                if (e.Number != ado::hr::Fail || attempt == kAttempts) throw;
            }
        }
    } catch (const ado::Error& e) {
        strErr = e.Description;
    } catch (const std::exception& e) {
        strErr = QString::fromUtf8(e.what());
    }
    return DB_FAIL;
}
