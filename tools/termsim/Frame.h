#pragma once

// The simulator's own frame coding: kept apart from the library's so a mistake there is not mirrored here.

#include <cstdint>
#include <string>
#include <string_view>

namespace termsim {

std::string Hex(uint32_t value, int digits);  // upper case, most significant digit first
// Value of hexadecimal digits of either case; false when a character is no hexadecimal digit.
bool ParseHex(std::string_view text, uint32_t& value);
// Four upper-case digits of the two's complement of the byte sum of `body`.
std::string ChecksumDigits(std::string_view body);

// Length of a request frame with the given command code, or 0 for a code the devices do not know.
std::size_t RequestLength(uint8_t code);

}  // namespace termsim
