/*
 * Builds each card reader command's data as hexadecimal text and hands it, with a command code and
 * a reply buffer, to ReaderExchange, which returns the reader's status or a negative failure.
 * Commands that answer with data read it from the reply starting five characters in, and write
 * their outputs only when the result is not negative. Commands that answer with a status alone go
 * through Simple. Numbers are sent as two hex digits per byte, and values least significant byte
 * first.
 */
#include <cstring>
#include <string>

#include "Link.h"
#include "Quelvix.h"

using namespace quelvix;

namespace {

std::string Byte(uint8_t v) {
    std::string s;
    AppendHexByte(s, v);
    return s;
}

// Least significant byte first, each byte high digit first: the reader's order for values.
std::string ValueLsbFirst(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) AppendHexByte(s, static_cast<uint8_t>(v >> (8 * i)));
    return s;
}

// The 16 bytes of a MIFARE Classic value block: value, inverted value, value, then the block number,
// inverted, again and inverted.
std::string ValueBlockText(uint8_t block, uint32_t value) {
    // For block 4 and value 256 the bytes are 00 01 00 00, then FF FE FF FF, then 00 01 00 00,
    // then 04 FB 04 FB: 32 characters, the length mif_write sends.
    const uint8_t inverted = static_cast<uint8_t>(~block);
    return ValueLsbFirst(value) + ValueLsbFirst(~value) + ValueLsbFirst(value) + Byte(block) +
           Byte(inverted) + Byte(block) + Byte(inverted);
}

// For commands whose reply carries only the status; the ten-character reply is dropped.
int16_t Simple(uint8_t code, const std::string& data) {
    char reply[10];
    return ReaderExchange(code, data, reply, sizeof reply);
}

}  // namespace

extern "C" {

int16_t mif_request(uint8_t mode) {
    return Simple(0x01, Byte(mode));
}

int16_t mif_anticoll(uint8_t bcnt, uint32_t* serial) {
    char reply[18];
    const int16_t r = ReaderExchange(0x03, Byte(bcnt), reply, sizeof reply);
    // The eight hex characters after the offset become the 32-bit serial; on a negative result
    // *serial keeps what it held.
    if (r >= 0) *serial = HexValue(reply + 5, 8);
    return r;
}

int16_t mif_select(uint32_t serial, uint8_t* answer) {
    std::string data;
    AppendHex32(data, serial);
    char reply[12];
    const int16_t r = ReaderExchange(0x04, data, reply, sizeof reply);
    if (r >= 0) *answer = static_cast<uint8_t>(HexValue(reply + 5, 2));
    return r;
}

int16_t mif_load_key(uint8_t mode, uint8_t sector, const char* key1, const char* key2) {
    std::string data = Byte(mode) + Byte(sector);
    // Exactly 12 characters are taken from each key, with no check of its length, so both keys
    // must hold at least 12.
    data.append(key1, 12);
    data.append(key2, 12);
    return Simple(0x05, data);
}

int16_t mif_authentication(uint8_t mode, uint8_t sector) {
    return Simple(0x06, Byte(mode) + Byte(sector));
}

int16_t mif_authentication_2(uint8_t mode, uint8_t keyNumber, uint8_t block) {
    return Simple(0x07, Byte(mode) + Byte(keyNumber) + Byte(block));
}

int16_t mif_read(uint8_t block, char* data32) {
    char reply[42];
    const int16_t r = ReaderExchange(0x08, Byte(block), reply, sizeof reply);
    if (r >= 0) std::memcpy(data32, reply + 5, 32);
    return r;
}

int16_t mif_write(uint8_t block, const char* data32) {
    return Simple(0x09, Byte(block) + std::string(data32, 32));
}

int16_t mif_initval(uint8_t block, uint32_t value) {
    // The value block text is always 32 characters, so mif_write's fixed 32-character copy takes
    // all of it and no more.
    return mif_write(block, ValueBlockText(block, value).c_str());
}

int16_t mif_increment(uint8_t block, uint32_t value) {
    return Simple(0x0A, Byte(block) + ValueLsbFirst(value));
}

int16_t mif_decrement(uint8_t block, uint32_t value) {
    return Simple(0x0B, Byte(block) + ValueLsbFirst(value));
}

int16_t mif_restore(uint8_t block) {
    return Simple(0x0C, Byte(block));
}

int16_t mif_transfer(uint8_t block) {
    return Simple(0x0D, Byte(block));
}

int16_t mif_halt(void) {
    return Simple(0x0E, {});
}

int16_t mif_reset(uint8_t time) {
    return Simple(0x0F, Byte(time));
}

int16_t mif_request_2(uint8_t mode, uint32_t* answer) {
    char reply[14];
    const int16_t r = ReaderExchange(0x10, Byte(mode), reply, sizeof reply);
    if (r >= 0) *answer = HexValue(reply + 5, 4);
    return r;
}

int16_t mif_check_write(uint32_t serial, uint8_t mode, uint8_t block, const char* data32) {
    std::string data;
    AppendHex32(data, serial);
    data += Byte(mode) + Byte(block);
    data.append(data32, 32);
    return Simple(0x11, data);
}

}  // extern "C"
