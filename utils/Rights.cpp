/*
 * Encodes "N" plus the decimal mask, cut to the 18 rights, through clsEncrypt.
 */
#include "utils/Rights.h"

#include "utils/clsEncrypt.h"

namespace halvune {

QString RightsText(uint32_t rightMask) {
    return clsEncrypt().EncryptPassword(QStringLiteral("N") + QString::number(rightMask & kAllRights));
}

}  // namespace halvune
