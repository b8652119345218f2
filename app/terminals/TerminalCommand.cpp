/*
 * Helpers shared by the terminal commands. A guard runs a command, closes the port if the command
 * opened it, and shows any error. Numeric text is turned into zero-padded digits or into one byte,
 * and text is converted to GBK bytes for the terminals.
 */
#include "terminals/TerminalCommand.h"

#include <iconv.h>

#include <cmath>

#include "ado/Error.h"
#include "terminals/modQuelvix.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

QString ErrorDescription(const std::exception& e) {
    // Database errors carry their own description; any other error gives what() read in the local
    // code page.
    if (const auto* db = dynamic_cast<const ado::Error*>(&e)) return db->Description;
    return QString::fromLocal8Bit(e.what());
}

void RunTerminalCommand(const std::function<void(bool& opened)>& command) {
    bool opened = false;
    try {
        command(opened);
    } catch (const std::exception& e) {
        // The port is closed only when the command marked it open, so a failure before opening
        // leaves it untouched.
        if (opened) Quelvix::CloseComm();
        ui::MsgBox(QStringLiteral("出错：") + ErrorDescription(e), ui::vbInformation,
                   QStringLiteral("系统提示"));
    }
}

QString FormatDigits(const QString& text, int width) {
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    // Non-finite values and magnitudes above 1e15 come back unchanged. Otherwise "-4.6" with width
    // 3 rounds to -5, pads to "005" and returns "-005".
    if (!number || !std::isfinite(value) || std::fabs(value) > 1e15) return text;
    const double rounded = std::round(value);
    QString digits = QString::number(static_cast<long long>(std::fabs(rounded)));
    digits = digits.rightJustified(width, QLatin1Char('0'));
    return rounded < 0 ? QStringLiteral("-") + digits : digits;
}

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    iconv_t cd = ::iconv_open("GBK", "UTF-8");
    // Without a GBK converter the whole text falls back to Latin-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text.toLatin1();
    // One character at a time, so one that GBK lacks becomes "?" and the rest still converts.
    for (const uint c : text.toUcs4()) {
        QByteArray in = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8();
        char buffer[8];
        char* src = in.data();
        size_t srcLeft = static_cast<size_t>(in.size());
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) {
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out += '?';
            continue;
        }
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - dstLeft));
    }
    ::iconv_close(cd);
    return out;
}

bool ToByte(const QString& text, uint8_t& value) {
    bool number = false;
    const double v = text.trimmed().toDouble(&number);
    // "3.0" passes as 3, while "3.5", "-1" and "256" are refused, leaving value untouched.
    if (!number || v != std::floor(v) || v < 0 || v > 255) return false;
    value = static_cast<uint8_t>(v);
    return true;
}
