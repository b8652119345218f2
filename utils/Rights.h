#pragma once

#include <QString>
#include <cstdint>

namespace halvune {

// Every one of the 18 menu-group rights.
constexpr uint32_t kAllRights = (1u << 18) - 1;

// T_User.F_Right for a right mask: the clsEncrypt encoding of "N" followed by the mask in decimal.
QString RightsText(uint32_t rightMask);

}  // namespace halvune
