/*
 * Encodes and decodes the hexadecimal text that frames are built from, computes the four-digit
 * frame checksum, and gives the fixed request length for each known command code.
 */
#include "Frame.h"

namespace termsim {

// Only the low `digits` nibbles are kept, so Hex(0x1234, 2) gives "34" and Hex(0x2A, 4) gives
// "002A".
std::string Hex(uint32_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        s[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return s;
}

// Empty text gives true with value 0; more than eight digits wrap modulo 2^32.
bool ParseHex(std::string_view text, uint32_t& value) {
    value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

std::string ChecksumDigits(std::string_view body) {
    uint32_t sum = 0;
    for (unsigned char c : body) sum += c;
    // For body "0120" the bytes sum to 0xC3, giving "FF3D"; a sum of zero gives "0000".
    return Hex((0x10000 - (sum & 0xFFFF)) & 0xFFFF, 4);
}

// Counts the whole frame including '~', address, code, checksum and '\r', so 10 means no data
// characters and 12 means two.
std::size_t RequestLength(uint8_t code) {
    switch (code) {
        // card reader
        case 0x01:
        case 0x03:
        case 0x08:
        case 0x0C:
        case 0x0D:
        case 0x0F:
        case 0x10:
            return 12;
        case 0x04:
            return 18;
        case 0x05:
            return 38;
        case 0x06:
            return 14;
        case 0x07:
            return 16;
        case 0x09:
            return 44;
        case 0x0A:
        case 0x0B:
            return 20;
        case 0x0E:
            return 10;
        case 0x11:
            return 54;
        // terminals
        case 0x20:
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x28:
        case 0x29:
        case 0x2C:
        case 0x2D:
        case 0x33:
            return 10;
        case 0x24:
            return 22;
        case 0x25:
            return 14;
        case 0x26:
        case 0x27:
        case 0x2A:
        case 0x2E:
        case 0x2F:
        case 0x32:
            return 12;
        case 0x2B:
            return 28;
        case 0x30:
            return 16;
        case 0x31:
            return 20;
        default:
            return 0;
    }
}

}  // namespace termsim
