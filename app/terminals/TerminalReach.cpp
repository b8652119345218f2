/*
 * Reads a terminal's address, port index and speed index and decides whether a command may use
 * them. Of parses each value through WholeIn and keeps a labelled, as-stored text of each value
 * that fails. Take then either lets the command go on or shows one message naming the terminal,
 * those values and what to change.
 */
#include "terminals/TerminalReach.h"

#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace {

// A whole number within [low, high], blanks at its ends allowed; nothing else ("2x", "1.5", "").
bool WholeIn(const QVariant& stored, int low, int high, int& value) {
    if (stored.isNull()) return false;
    bool whole = false;
    // The text is trimmed before toInt, so " 12 " reads as 12, while "1.5" or "2x" leave whole
    // false. For the address range, "0" and "256" parse but then fail the bounds.
    value = vb::Trim(vb::Text(stored)).toInt(&whole);
    return whole && value >= low && value <= high;
}

QString AsStored(const char* what, const QVariant& stored) {
    const QString text = stored.isNull() ? QString() : vb::Text(stored);
    if (text.isEmpty()) return QString::fromUtf8(what) + QStringLiteral("（没有值）");
    return QString::fromUtf8(what) + QStringLiteral("“") + text + QStringLiteral("”");
}

}  // namespace

bool TerminalReach::AddressOf(const QVariant& stored, uint8_t& address) {
    int value = 0;
    if (!WholeIn(stored, 1, 255, value)) return false;
    address = static_cast<uint8_t>(value);
    return true;
}

bool TerminalReach::IndexOf(const QVariant& stored, int16_t& index) {
    int value = 0;
    if (!WholeIn(stored, 0, 3, value)) return false;
    index = static_cast<int16_t>(value);
    return true;
}

TerminalReach TerminalReach::Of(const QVariant& address, const QVariant& port, const QVariant& speed) {
    TerminalReach r;
    r.addressRead_ = AddressOf(address, r.address_);
    if (!r.addressRead_) r.unread_ << AsStored("地址", address);
    const bool portRead = IndexOf(port, r.port_), speedRead = IndexOf(speed, r.speed_);
    if (!portRead) r.unread_ << AsStored("通讯端口", port);
    if (!speedRead) r.unread_ << AsStored("通讯速率", speed);
    r.lineRead_ = portRead && speedRead;
    return r;
}

bool TerminalReach::Take(const QString& name, const QString& title, bool withAddress) const {
    if (withAddress ? Readable() : lineRead_) return true;
    QStringList fix;
    if (!addressRead_) fix << QStringLiteral("地址应为1到255之间的整数");
    if (!lineRead_) fix << QStringLiteral("重新选择通讯端口和通讯速率");
    // Only an address that was read is named in the message, so an unreadable one is not shown
    // twice.
    const QString where = addressRead_ ? QStringLiteral("（地址%1）").arg(address_) : QString();
    ui::MsgBox(QStringLiteral("考勤机[%1]%2的%3无法读取，命令未发送。请修改该考勤机，%4。")
                   .arg(vb::Trim(name), where, Unread(), fix.join(u'，')),
               ui::vbExclamation, title);
    return false;
}
