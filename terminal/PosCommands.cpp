/*
 * Wraps each terminal command as a C entry point: build a frame for the current address, exchange
 * it over the shared link, then decode a fixed-length reply. Three helpers cover the common reply
 * shapes: an acknowledgement with a status byte, a fixed run of characters to copy out, and a
 * four-digit hex number. Most entry points return -1 when no well-formed reply came, while
 * POS_GetNextFrame reports each failure kind separately. Output buffers must hold the stated
 * counts.
 */
#include <cstring>

#include "Link.h"
#include "Quelvix.h"

using namespace quelvix;

namespace {

// Eleven bytes: status at 5, checksum digits at 6-9, carriage return at 10.
constexpr std::size_t kAckLength = 11;

// Commands answered by an AckFrame: the status is the plain byte at position 5.
int16_t AckCommand(uint8_t code, const std::string& data, bool returnStatus) {
    char reply[kAckLength];
    if (!PosExchange(CurrentAddress(), code, data, reply, kAckLength)) return -1;
    // Returns the raw character code, not a decoded digit.
    return returnStatus ? static_cast<int16_t>(static_cast<unsigned char>(reply[5])) : 0;
}

// Commands whose reply carries `count` characters from position 5, copied to `out` only when well-formed.
int16_t CopyCommand(uint8_t code, std::size_t replyLength, char* out, std::size_t count) {
    // Reply lengths passed in must not exceed 64; the callers here use 14 to 30.
    char reply[64];
    if (!PosExchange(CurrentAddress(), code, {}, reply, replyLength)) return -1;
    // For the clock, a 22-byte reply holds 12 characters at 5-16, then checksum digits at 17-20.
    std::memcpy(out, reply + 5, count);
    return 0;
}

int16_t NumberCommand(uint8_t code) {
    char reply[14];
    if (!PosExchange(CurrentAddress(), code, {}, reply, sizeof reply)) return -1;
    // Four hex digits at 5-8, so "0012" gives 18.
    return static_cast<int16_t>(HexValue(reply + 5, 4));
}

std::string HexByte(uint8_t v) {
    std::string s;
    AppendHexByte(s, v);
    return s;
}

}  // namespace

extern "C" {

int16_t POS_IsReady(void) {
    return NumberCommand(0x20);
}

int16_t POS_GetNextFrame(char* record20) {
    constexpr std::size_t kLength = 30;
    char reply[kLength];
    std::size_t got = 0;
    switch (Transact(BuildFrame(CurrentAddress(), 0x21, {}), reply, kLength, got)) {
        case Exchange::Closed:
            return -1;
        case Exchange::WriteError:
            return -2;
        case Exchange::ReadError:
            return -3;
        case Exchange::Ok:
            break;
    }
    // A short read gets its own code, apart from a bad checksum (-5).
    if (got < kLength) return -4;
    if (!PosReplyOk(reply, got, kLength)) return -5;
    // Copied before the status is looked at: the end-of-records reply overwrites the buffer too.
    std::memcpy(record20, reply + 5, 20);
    // Position 4 tells a record ('1', returns 0) from the end of records ('2', returns 1).
    switch (reply[4]) {
        case '1':
            return 0;
        case '2':
            return 1;
        default:
            return -6;
    }
}

int16_t POS_GetFrameAgain(char* record20) {
    return CopyCommand(0x22, 30, record20, 20);
}

int16_t POS_GetTime(char* clock12) {
    return CopyCommand(0x23, 22, clock12, 12);
}

int16_t POS_SetTime(const char* clock12) {
    // Exactly 12 characters are sent as they stand, with no encoding.
    return AckCommand(0x24, std::string(clock12, 12), false);
}

int16_t POS_SetRecordCount(uint16_t count) {
    std::string data;
    // The count goes out as four hex digits, so 300 becomes "012C".
    AppendHex16(data, count);
    return AckCommand(0x25, data, false);
}

int16_t POS_GetCardNo(char* card4) {
    return CopyCommand(0x28, 14, card4, 4);
}

int16_t POS_GetDeviceAddress(void) {
    char reply[12];
    // Always asks device 0: meant for a terminal alone on the line whose address is unknown.
    if (!PosExchange(0, 0x29, {}, reply, sizeof reply)) return -1;
    // The device answers with its own address in positions 1-2.
    return static_cast<int16_t>(HexValue(reply + 1, 2));
}

int16_t POS_ChangeDeviceAddress(uint8_t address) {
    return AckCommand(0x2A, HexByte(address), true);
}

int16_t POS_StartRecordAquire(void) {
    return NumberCommand(0x2D);
}

int16_t POS_StopRecordAquire(uint8_t flag) {
    return AckCommand(0x2E, HexByte(flag), false);
}

int16_t POS_ChangeCommSpeed(uint8_t speed) {
    return AckCommand(0x2F, HexByte(speed), true);
}

int16_t POS_SetFunctionCard(uint8_t index, uint16_t cardNo) {
    std::string data = HexByte(index);
    AppendHex16(data, cardNo);
    return AckCommand(0x30, data, true);
}

int16_t POS_SetBackLightMode(uint8_t mode, const char* start4, const char* end4) {
    // Refused before anything is sent: the lit period must run across midnight within 00:00-23:59.
    const uint32_t start = HexValue(start4, 4);
    const uint32_t end = HexValue(end4, 4);
    // The times read as hex match clock order. Start "2200" with end "0600" passes, while the
    // reverse gets 2, a code kept apart from the -1 for a failed exchange.
    if (mode >= 4 || start > 0x2359 || end > 0x2359 || start <= end) return 2;
    std::string data = HexByte(mode);
    data.append(start4, 4);
    data.append(end4, 4);
    return AckCommand(0x31, data, true);
}

int16_t POS_ReadClockRam(uint8_t selector, char* buffer16) {
    char reply[26];
    if (!PosExchange(CurrentAddress(), 0x32, HexByte(selector), reply, sizeof reply)) return -1;
    // The reply is 26 bytes: 16 characters at 5-20, checksum at 21-24, carriage return at 25.
    std::memcpy(buffer16, reply + 5, 16);
    return 0;
}

int16_t POS_GetPulseCardNo(char* buffer6) {
    // Six characters are taken from a 16-byte reply.
    return CopyCommand(0x33, 16, buffer6, 6);
}

}  // extern "C"
