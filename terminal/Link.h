#pragma once

// The process-wide serial link shared by both command families, and the frame coding they use.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvix {

char NibbleToHex(int value);  // 0-15 -> '0'-'9', 'A'-'F'
int HexToNibble(char c);      // either case; any other character counts as 0

void AppendHexByte(std::string& out, uint8_t value);
void AppendHex16(std::string& out, uint16_t value);
void AppendHex32(std::string& out, uint32_t value);
// The hexadecimal value of `count` characters at `p`, decoded with HexToNibble.
uint32_t HexValue(const char* p, std::size_t count);

// Two's complement of the byte sum, so that sum + checksum = 0 (mod 65536).
uint16_t Checksum(const char* data, std::size_t n);

// "~", address, code, data, four checksum digits over everything after the "~", carriage return.
std::string BuildFrame(uint8_t address, uint8_t code, std::string_view data);

uint8_t CurrentAddress();

enum class Exchange { Ok, Closed, WriteError, ReadError };

// One request/reply exchange: stale bytes in both queues are dropped, the request is written and exactly
// `replyLength` bytes are read within the time-out. `got` receives the number read (less on a time-out).
Exchange Transact(const std::string& request, char* reply, std::size_t replyLength, std::size_t& got);

// Terminal reply check: the whole reply arrived and positions L-5..L-2 are the upper-case checksum digits
// of positions 1..L-6.
bool PosReplyOk(const char* reply, std::size_t got, std::size_t length);

// Terminal exchange and reply check in one: true when a well-formed reply of `replyLength` bytes came.
bool PosExchange(uint8_t address, uint8_t code, std::string_view data, char* reply, std::size_t replyLength);

// Card-reader exchange with its reply check: -2 exchange failed, -1 wrong length, -4 framing, -8 another
// address, -16 checksum, else the reader's status (positions 3-4).
int16_t ReaderExchange(uint8_t code, std::string_view data, char* reply, std::size_t replyLength);

// Folder of the font files: the program folder set for tests/tools, else the executable's folder.
std::string FontFolder();

}  // namespace quelvix
