#pragma once

#include <QString>
#include <cstdint>

namespace halvune {

// Every one of the 18 menu-group rights.
constexpr uint32_t kAllRights = (1u << 18) - 1;

// T_User.F_Right for a right mask: the clsEncrypt encoding of "N" followed by the mask in decimal. Bits
// above the 18 rights are dropped (the encoding keeps only 10 characters, so a wider mask would not
// come back whole).
QString RightsText(uint32_t rightMask);

}  // namespace halvune
