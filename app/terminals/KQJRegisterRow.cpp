#include "terminals/KQJRegisterRow.h"

#include <exception>

#include "ado/Command.h"
#include "ado/Error.h"
#include "ado/Recordset.h"
#include "terminals/TerminalReach.h"
#include "vbrt/Vb.h"

std::vector<clsRecord::Binding> KQJRegisterRow::Columns() {
    std::vector<Binding> cols = clsKQJ::Columns();
    // The value of the leading digits, 0 when there are none.
    cols.push_back(Bind("F_Comm", m_FComm, Conv::NumText));
    cols.push_back(Bind("F_CommSpeed", m_FCommSpeed, Conv::NumText));
    return cols;
}

QString KQJRegisterRow::GetWhereString(int32_t Rev) {
    // In the numeric order of the addresses; one that is no number (another program wrote it) sorts
    // first instead of failing the whole list, and so does one with no value.
    if (Rev == -1) return QStringLiteral(" 1=1  order by val(ifnull(F_Address, '')), F_Address");
    return clsKQJ::GetWhereString(Rev);
}

bool KQJRegisterRow::UsableAddress(const QString& address) {
    uint8_t unused = 0;
    return TerminalReach::AddressOf(address, unused);
}

eDB_RESULT KQJRegisterRow::LoadFieldValue(QString& ErrStr, int32_t ExtraParam) {
    eDB_RESULT r = clsKQJ::LoadFieldValue(ErrStr, ExtraParam);
    if (!UsableAddress(FAddress())) {
        MarkUnread("F_Address", QStringLiteral("地址不是1到255之间的整数"));
        ErrStr = RowError();
        r = DB_FAIL;
    }
    // A port or speed the editor never writes (7, or blank) is no index a command may open the line with.
    if (!HRecordset()) return r;
    for (const char* column : {"F_Comm", "F_CommSpeed"}) {
        const QString c = QString::fromLatin1(column);
        int16_t unused = 0;
        if (RowUnread().contains(c) || TerminalReach::IndexOf(HRecordset()->Field(c), unused)) continue;
        MarkUnread(column, c == QLatin1String("F_Comm") ? QStringLiteral("通讯端口不是0到3之间的整数")
                                                        : QStringLiteral("通讯速率不是0到3之间的整数"));
        ErrStr = RowError();
        r = DB_FAIL;
    }
    return r;
}

namespace {

QString ErrorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const ado::Error*>(&e)) return db->Text();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

eDB_RESULT KQJRegisterRow::Add(QString& ErrStr, int32_t) {
    if (!GivenFits(ErrStr)) return DB_ADDERR;
    try {
        if (!HConnect()) throw ado::Error(3709, QStringLiteral("Connection not open."));
        ado::Command insert(*HConnect(),
                            QStringLiteral("insert into T_KQJ (F_Name,F_Address,F_State,F_Comm,F_CommSpeed)  "
                                           " values (?,?,'未知',?,?)"));
        insert.Bind(1, FName())
            .Bind(2, FAddress())
            .Bind(3, QString::number(m_FComm))
            .Bind(4, QString::number(m_FCommSpeed))
            .Execute();
        return DB_ADDOK;
    } catch (const std::exception& e) {
        ErrStr = ErrorText(e);
        return DB_ADDERR;
    }
}

eDB_RESULT KQJRegisterRow::Update(QString& ErrStr, int32_t) {
    if (!GivenFits(ErrStr)) return DB_UPDERR;
    // The row is found by the address it had; when the editor read the stored row, the write happens only
    // while that row still stands as read (the address included), so it never lands on another terminal.
    return WriteIfAsRead(false, ErrStr, [&] { return WriteByOldAddress(ErrStr); });
}

eDB_RESULT KQJRegisterRow::WriteByOldAddress(QString& ErrStr) {
    try {
        if (!HConnect()) throw ado::Error(3709, QStringLiteral("Connection not open."));
        ado::Command update(*HConnect(), QStringLiteral("update T_KQJ  set F_Name=?, F_Address=?, F_Comm=?, "
                                                        " F_CommSpeed=? where F_Address=?"));
        const int changed = update.Bind(1, FName())
                                .Bind(2, FAddress())
                                .Bind(3, QString::number(m_FComm))
                                .Bind(4, QString::number(m_FCommSpeed))
                                .Bind(5, m_FOldAddress)
                                .Execute();
        if (changed == 0) {
            // Another workstation removed or readdressed the terminal meanwhile.
            ErrStr = QStringLiteral("没有地址为 %1 的考勤机。").arg(m_FOldAddress);
            return DB_UPDNONE;
        }
        return DB_UPDOK;
    } catch (const std::exception& e) {
        ErrStr = ErrorText(e);
        return DB_UPDERR;
    }
}
