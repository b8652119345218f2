/*
 * Carries out each command on a TerminalState and builds the reply body, a '~', two address digits
 * and the command's fields; the caller appends checksum and carriage return. Terminal codes are
 * handled in Answer, and anything else goes to AnswerReader for the card reader's state (presence,
 * halt, selection, blocks, value register). Alongside are the clock kept as yymmddhhnnss text that
 * runs on from when it was set, the value-block layout, and generators of stored swipe records.
 */
#include "Terminal.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "Frame.h"

namespace termsim {

namespace {

// Keeps the last two digits, so 2024 gives "24" and 7 gives "07".
std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::string ClockText(const std::tm& tm) {
    // tm_year counts from 1900, so year 2024 (124) shows as "24".
    return Two(tm.tm_year % 100) + Two(tm.tm_mon + 1) + Two(tm.tm_mday) + Two(tm.tm_hour) + Two(tm.tm_min) +
           Two(tm.tm_sec);
}

// Parses yymmddhhnnss (years 2000-2099); false for anything else.
bool ParseClock(const std::string& text, std::tm& tm) {
    if (text.size() != 12) return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const char a = text[2 * i], b = text[2 * i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    // A day from 1 to 31 is accepted for any month.
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
    tm = {};
    // 100 + yy places two-digit years in 2000-2099.
    tm.tm_year = 100 + v[0];
    tm.tm_mon = v[1] - 1;
    tm.tm_mday = v[2];
    tm.tm_hour = v[3];
    tm.tm_min = v[4];
    tm.tm_sec = v[5];
    return true;
}

// For address 5 and the default marks this gives "~0500".
std::string Head(const TerminalState& t, std::string_view marks = "00") {
    return "~" + Hex(t.address, 2) + std::string(marks);
}

// The status is appended as one raw byte, not as hex digits, so status 0 adds a null character.
std::string Ack(const TerminalState& t, uint8_t status) {
    return Head(t) + static_cast<char>(status);
}

// Card-reader replies carry the status as two hexadecimal digits in positions 3-4.
std::string ReaderReply(const TerminalState& t, uint8_t status, const std::string& data = {}) {
    return "~" + Hex(t.address, 2) + Hex(status, 2) + data;
}

// The eight digits are four bytes, lowest first: "78563412" gives 0x12345678.
uint32_t LsbFirst(std::string_view hex8) {
    uint32_t v = 0, b = 0;
    for (int i = 3; i >= 0; --i) {
        ParseHex(hex8.substr(static_cast<std::size_t>(2 * i), 2), b);
        v = (v << 8) | b;
    }
    return v;
}

std::string BlockHex(const std::array<uint8_t, 16>& block) {
    std::string hex;
    for (uint8_t b : block) hex += Hex(b, 2);
    return hex;
}

std::optional<std::string> AnswerReader(TerminalState& t, uint8_t code, std::string_view data) {
    ReaderState& r = t.reader;
    uint32_t v = 0, block = 0;
    switch (code) {
        case 0x01:  // request: mode 0x52 also wakes a halted card
            ParseHex(data.substr(0, 2), v);
            // A halted card answers only the 0x52 mode; any successful request clears the halt.
            if (!r.cardPresent || (r.halted && v != 0x52)) return ReaderReply(t, 1);
            r.halted = false;
            return ReaderReply(t, 0);
        case 0x10:
            if (!r.cardPresent) return ReaderReply(t, 1, "0000");
            r.halted = false;
            return ReaderReply(t, 0, Hex(r.atqa, 4));
        case 0x03:
            if (!r.cardPresent) return ReaderReply(t, 1, "00000000");
            return ReaderReply(t, 0, Hex(r.serial, 8));
        case 0x04:
            ParseHex(data.substr(0, 8), v);
            // A failed select also clears any earlier selection.
            r.selected = r.cardPresent && v == r.serial;
            return r.selected ? ReaderReply(t, 0, Hex(r.sak, 2)) : ReaderReply(t, 1, "00");
        case 0x05:
            r.keys = std::string(data);
            return ReaderReply(t, 0);
        case 0x06:
        case 0x07:
            return ReaderReply(t, r.selected ? 0 : 1);
        case 0x08:
            ParseHex(data.substr(0, 2), block);
            // On failure the 32 zeros keep the reply the same length as a successful read.
            if (!r.selected || block >= r.blocks.size()) return ReaderReply(t, 1, std::string(32, '0'));
            return ReaderReply(t, 0, BlockHex(r.blocks[block]));
        case 0x09: {
            std::array<uint8_t, 16> bytes{};
            // All 16 data bytes must parse, or the block stays unchanged.
            bool ok = ParseHex(data.substr(0, 2), block) && block < r.blocks.size() && r.selected;
            for (std::size_t i = 0; ok && i < 16; ++i) {
                ok = ParseHex(data.substr(2 + 2 * i, 2), v);
                bytes[i] = static_cast<uint8_t>(v);
            }
            if (!ok) return ReaderReply(t, 1);
            r.blocks[block] = bytes;
            return ReaderReply(t, 0);
        }
        case 0x0A:
        case 0x0B:
        case 0x0C: {
            uint32_t value = 0;
            if (!ParseHex(data.substr(0, 2), block) || block >= r.blocks.size() || !r.selected ||
                !ValueOfBlock(r.blocks[block], value))
                return ReaderReply(t, 1);
            const uint32_t amount = code == 0x0C ? 0 : LsbFirst(data.substr(2, 8));
            // 0x0A adds, 0x0B subtracts and 0x0C copies the value unchanged. Only the register
            // changes, and subtraction wraps: 5 - 10 gives 0xFFFFFFFB. The block itself changes
            // only on 0x0D.
            r.valueRegister = code == 0x0B ? value - amount : value + amount;
            return ReaderReply(t, 0);
        }
        case 0x0D:
            if (!ParseHex(data.substr(0, 2), block) || block >= r.blocks.size() || !r.selected)
                return ReaderReply(t, 1);
            // The block number becomes the address byte of the stored value block.
            r.blocks[block] = ValueBlock(r.valueRegister, static_cast<uint8_t>(block));
            return ReaderReply(t, 0);
        case 0x0E:
            // After this, only a 0x01 with mode 0x52 or a 0x0F clears the halt.
            r.halted = true;
            r.selected = false;
            return ReaderReply(t, 0);
        case 0x0F:
            r.halted = false;
            r.selected = false;
            return ReaderReply(t, 0);
        case 0x11: {
            // Compares the block with the data: status 0 when the write took.
            uint32_t serial = 0;
            // Needs no selection; the serial and block number come straight from the request data.
            ParseHex(data.substr(0, 8), serial);
            ParseHex(data.substr(10, 2), block);
            if (serial != r.serial || block >= r.blocks.size()) return ReaderReply(t, 1);
            std::string want(data.substr(12, 32));
            for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return ReaderReply(t, BlockHex(r.blocks[block]) == want ? 0 : 1);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

// Valid only when bytes 0-3 and 8-11 hold the value lowest first, bytes 4-7 its complement, and
// bytes 12-15 hold address, complement, address, complement. Value 100 starts 64 00 00 00 9B FF FF
// FF.
bool ValueOfBlock(const std::array<uint8_t, 16>& b, uint32_t& value) {
    auto at = [&](int i) {
        return uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24;
    };
    value = at(0);
    return at(4) == ~value && at(8) == value && b[12] == uint8_t(~b[13]) && b[12] == b[14] && b[13] == b[15];
}

// The inverse of ValueOfBlock: ValueOfBlock(ValueBlock(v, a), x) always succeeds with x == v.
std::array<uint8_t, 16> ValueBlock(uint32_t value, uint8_t address) {
    std::array<uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i) {
        b[i] = b[8 + i] = static_cast<uint8_t>(value >> (8 * i));
        b[4 + i] = static_cast<uint8_t>(~(value >> (8 * i)));
    }
    b[12] = b[14] = address;
    b[13] = b[15] = static_cast<uint8_t>(~address);
    return b;
}

// Twenty digits: the first four card characters as hex codes of their bytes, spaces filling a
// short number, then yymmddhhnn and "00" seconds. Card "0001" on 2024-03-05 at 07:07 gives
// "30303031240305070700".
std::string SwipeRecord(std::string_view card4, int year, int month, int day, int hour, int minute) {
    std::string r;
    for (std::size_t i = 0; i < 4; ++i)
        r += Hex(i < card4.size() ? static_cast<unsigned char>(card4[i]) : ' ', 2);
    return r + Two(year) + Two(month) + Two(day) + Two(hour) + Two(minute) + "00";
}

// Each day gives a 07:00 round and then a 17:00 round over cards 1..cards, card c at minute c*7 %
// 60, until `count` records exist. With count 5 and cards 2: 0001 and 0002 at 07:07 and 07:14, the
// same at 17:07 and 17:14, then 0001 on the next day.
std::vector<std::string> MakeRecords(int count, int cards, int year, int month, int day) {
    std::vector<std::string> out;
    if (cards < 1) cards = 1;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    std::time_t when = ::timegm(&tm);
    while (static_cast<int>(out.size()) < count) {
        std::tm d{};
        ::gmtime_r(&when, &d);
        for (int slot = 0; slot < 2 && static_cast<int>(out.size()) < count; ++slot) {
            for (int c = 1; c <= cards && static_cast<int>(out.size()) < count; ++c) {
                char card[8];
                std::snprintf(card, sizeof card, "%04d", c % 10000);
                const int minute = (c * 7) % 60;
                out.push_back(
                    SwipeRecord(card, d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, slot == 0 ? 7 : 17, minute));
            }
        }
        // Stepping 24 h from a noon start in UTC moves to the next calendar date each time.
        when += 24 * 3600;
    }
    return out;
}

// Index 0 and any unknown index mean 9600.
int BaudOfSpeedIndex(int index) {
    switch (index) {
        case 1:
            return 19200;
        case 2:
            return 38400;
        case 3:
            return 57600;
        default:
            return 9600;
    }
}

// With no clock set, the host's local time is used. A set clock is parsed and advanced by the
// steady time since it was set, so "240101235959" read two seconds later gives "240102000001".
// Text that does not parse is returned as stored.
std::string ClockNow(const TerminalState& t) {
    std::tm tm{};
    if (t.clock.empty()) {
        const std::time_t now = std::time(nullptr);
        ::localtime_r(&now, &tm);
        return ClockText(tm);
    }
    if (!ParseClock(t.clock, tm)) return t.clock;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t.clockSetAt)
            .count();
    std::time_t when = ::timegm(&tm) + static_cast<std::time_t>(elapsed);
    ::gmtime_r(&when, &tm);
    return ClockText(tm);
}

std::optional<std::string> Answer(TerminalState& t, uint8_t code, std::string_view data) {
    uint32_t v = 0;
    switch (code) {
        case 0x20:  // readiness probe
            return Head(t) + Hex(t.readyValue, 4);
        case 0x21: {  // next stored swipe, or the end marker
            // `delivered` marks how far the upload has got, and the record sent is kept so 0x22
            // can repeat it.
            if (t.delivered < t.records.size()) {
                t.lastRecord = t.records[t.delivered++];
                return Head(t, "01") + t.lastRecord;
            }
            return Head(t, "02") + std::string(20, '0');
        }
        case 0x22:  // the last swipe again
            return Head(t, "01") + t.lastRecord;
        case 0x23:
            return Head(t) + ClockNow(t);
        case 0x24:
            // Stored unchecked; ClockNow decides later whether it is usable.
            t.clock = std::string(data.substr(0, 12));
            t.clockSetAt = std::chrono::steady_clock::now();
            return Ack(t, 0);
        case 0x25:
            ParseHex(data.substr(0, 4), v);
            t.recordCount = static_cast<int>(v);
            return Ack(t, 0);
        case 0x26:
        case 0x27:
            return Ack(t, 0);
        case 0x28:
            // Padded or cut to four characters: "12" gives "1200".
            return Head(t) + (t.cardNo + "0000").substr(0, 4);
        case 0x29:
            return Head(t) + Hex(t.address, 2);
        case 0x2A: {
            // Acknowledged under the old address; the new one holds from the next request.
            std::string reply = Ack(t, 0);
            ParseHex(data.substr(0, 2), v);
            t.address = static_cast<uint8_t>(v);
            return reply;
        }
        case 0x2D:  // start of an upload: the number of stored swipes
            // Restarts delivery from the first stored record.
            t.delivered = 0;
            return Head(t) + Hex(static_cast<uint32_t>(t.records.size()) & 0xFFFF, 4);
        case 0x2E:
            ParseHex(data.substr(0, 2), v);
            // Every stop flag is logged; flag 0 also deletes the records already delivered, so
            // with 5 stored and 3 delivered, 2 remain.
            t.stopFlags.push_back(static_cast<int>(v));
            if (v == 0)
                t.records.erase(t.records.begin(), t.records.begin() + static_cast<long>(t.delivered));
            t.delivered = 0;
            return Ack(t, 0);
        case 0x2F: {
            if (!ParseHex(data.substr(0, 2), v) || v > 3) return Ack(t, 1);
            // The reply is built before the change, and Handle checks the new speed from the next
            // request on.
            std::string reply = Ack(t, 0);
            t.speedIndex = static_cast<int>(v);
            return reply;
        }
        case 0x30: {
            uint32_t card = 0;
            ParseHex(data.substr(0, 2), v);
            ParseHex(data.substr(2, 4), card);
            // Only slots 1 and 2 exist.
            if (v < 1 || v > 2) return Ack(t, 1);
            t.functionCards[v - 1] = static_cast<int>(card);
            return Ack(t, 0);
        }
        case 0x31:
            ParseHex(data.substr(0, 2), v);
            t.backlightMode = static_cast<int>(v);
            t.backlightStart = std::string(data.substr(2, 4));
            t.backlightEnd = std::string(data.substr(6, 4));
            return Ack(t, 0);
        case 0x2B: {  // one packet of the display name
            uint32_t index = 0;
            // 32 packets of 8 bytes fill the 256-byte name bitmap; the order in which they arrived
            // is logged in namePacketOrder.
            if (!ParseHex(data.substr(0, 2), index) || index > 31) return Ack(t, 1);
            for (std::size_t i = 0; i < 8; ++i) {
                ParseHex(data.substr(2 + 2 * i, 2), v);
                t.namePackets[index][i] = static_cast<uint8_t>(v);
            }
            t.namePacketOrder.push_back(static_cast<int>(index));
            return Ack(t, 0);
        }
        case 0x2C:
            // Copies all 32 packets, including ones left from an earlier upload that were not
            // resent.
            for (std::size_t k = 0; k < 32; ++k)
                for (std::size_t i = 0; i < 8; ++i) t.committedName[8 * k + i] = t.namePackets[k][i];
            ++t.nameCommits;
            return Ack(t, 0);
        case 0x32:
            return Head(t) + (t.clockRam + std::string(16, '0')).substr(0, 16);
        case 0x33:
            return Head(t) + (t.pulseCardNo + std::string(6, '0')).substr(0, 6);
        default:
            // Codes no branch knows end in AnswerReader's std::nullopt, which Handle treats as no
            // reply.
            return AnswerReader(t, code, data);
    }
}

}  // namespace termsim
