#include "shell/modRight.h"

#include <cmath>
#include <exception>
#include <optional>

#include "utils/Rights.h"
#include "utils/clsEncrypt.h"
#include "vbrt/Vb.h"

bool IsAdminName(const QString& userName) {
    return vb::Trim(userName) == QStringLiteral("管理员");
}

namespace {

// The mask of a stored rights text; none when the text does not decode.
std::optional<int32_t> DecodedMask(const QString& stored) {
    // The encoding is always fifteen numbers; anything else is no rights text, without the library's
    // error box at every login.
    if (stored.split(QLatin1Char('#')).size() != 15) return std::nullopt;
    QString text = stored;
    QString decoded;
    try {
        decoded = clsEncrypt().DisencryptPassword(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const double v = vb::Val(vb::Mid(decoded, 2));
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(std::trunc(v));
}

}  // namespace

int32_t DecodeRightMask(const QString& stored) {
    return DecodedMask(stored).value_or(0);
}

bool RightMaskReadable(const QString& stored) {
    return stored.isEmpty() || DecodedMask(stored).has_value();
}

QString EncodeRightMask(int32_t mask) {
    return halvune::RightsText(static_cast<uint32_t>(mask));
}
