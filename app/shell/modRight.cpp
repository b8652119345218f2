#include "shell/modRight.h"

#include <cmath>
#include <exception>

#include "utils/Rights.h"
#include "utils/clsEncrypt.h"
#include "vbrt/Vb.h"

bool IsAdminName(const QString& userName) {
    return vb::Trim(userName) == QStringLiteral("管理员");
}

int32_t DecodeRightMask(const QString& stored) {
    // The encoding is always fifteen numbers; anything else counts as no rights, without the library's
    // error box at every login.
    if (stored.split(QLatin1Char('#')).size() != 15) return 0;
    QString text = stored;
    QString decoded;
    try {
        decoded = clsEncrypt().DisencryptPassword(text);
    } catch (const std::exception&) {
        return 0;
    }
    const double v = vb::Val(vb::Mid(decoded, 2));
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return 0;
    return static_cast<int32_t>(std::trunc(v));
}

QString EncodeRightMask(int32_t mask) {
    return halvune::RightsText(static_cast<uint32_t>(mask));
}
