#include "core/clsPrn.h"

#include <algorithm>
#include <optional>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "core/clsRecord.h"
#include "vbrt/Vb.h"

clsPrn::clsPrn() : rs_(std::make_shared<ado::Recordset>()) {}

namespace {

// A stored layout number read as the record classes read a 16-bit number; one that is no such number is
// told with its key and column, never taken for another layout's number.
int16_t ModeOf(const QVariant& key, const QVariant& mode) {
    try {
        return clsRecord::SmallNumberOf(mode);
    } catch (const std::exception& e) {
        throw ado::Error(ado::hr::TypeMismatch,
                         QStringLiteral("打印格式表T_Prn中“%1”的格式编号“%2”无法读取：%3（F_ModeID）")
                             .arg(vb::Text(key), vb::Text(mode), QString::fromUtf8(e.what())));
    }
}

}  // namespace

bool clsPrn::ReadModeID(const QString& strKey, int16_t& RetModeID) {
    // The key as stored, or written with blanks at its ends (another program's row): the same report, whose
    // layout a second row would leave behind.
    ReopenRecordset(rs_, conn_,
                    QStringLiteral("select F_Key, F_ModeID from T_Prn where F_Key=?1 or "
                                   "upper(trim(F_Key))=upper(?1) order by F_Key=?1 desc"),
                    QVariantList{strKey});
    if (rs_->RecordCount() < 1) return false;
    RetModeID = ModeOf(rs_->Field(QStringLiteral("F_Key")), rs_->Field(QStringLiteral("F_ModeID")));
    return true;
}

eDB_RESULT clsPrn::GetPrnModeID(const QString& strKey, int16_t& RetModeID, QString& strErr) {
    // Another workstation may store the same key, or take the same number for another key, between our
    // look-up and our insert; the insert then clashes with its row and we look again. Only a clash is
    // looked at again: a lock held elsewhere has had the write's one wait and is told. The clash means the
    // other write is over, so the look after it waits for no lock at all, and a printout never waits twice.
    constexpr int kAttempts = 3;
    try {
        std::optional<ado::NoLockWait> noSecondWait;
        for (int attempt = 1;; ++attempt) {
            if (ReadModeID(strKey, RetModeID)) return DB_OK;
            // Past every stored number, each read as stored (the database's max ranks a text above every
            // number).
            ReopenRecordset(rs_, conn_, QStringLiteral("select F_Key, F_ModeID from T_Prn"));
            int32_t largest = 0;
            for (const auto& row : rs_->Rows())
                largest = std::max<int32_t>(largest, ModeOf(row.at(0), row.at(1)));
            RetModeID = vb::CInt(largest + 1);
            try {
                ado::Command add(*conn_, QStringLiteral("Insert into T_Prn (F_Key,F_ModeID) Values (?,?)"));
                add.Bind(1, strKey).Bind(2, static_cast<int>(RetModeID)).Execute();
                return DB_OK;
            } catch (const ado::Error& e) {
                if (!e.KeyClash || attempt == kAttempts) throw;
            }
            if (!noSecondWait) noSecondWait.emplace(*conn_);
        }
    } catch (const ado::Error& e) {
        strErr = e.Description;
    } catch (const std::exception& e) {
        strErr = QString::fromUtf8(e.what());
    }
    return DB_FAIL;
}
