#include "Terminal.h"

#include <cstdio>
#include <ctime>

#include "Frame.h"

namespace termsim {

namespace {

std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

std::string ClockText(const std::tm& tm) {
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
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
    tm = {};
    tm.tm_year = 100 + v[0];
    tm.tm_mon = v[1] - 1;
    tm.tm_mday = v[2];
    tm.tm_hour = v[3];
    tm.tm_min = v[4];
    tm.tm_sec = v[5];
    return true;
}

std::string Head(const TerminalState& t, std::string_view marks = "00") {
    return "~" + Hex(t.address, 2) + std::string(marks);
}

std::string Ack(const TerminalState& t, uint8_t status) {
    return Head(t) + static_cast<char>(status);
}

}  // namespace

std::string SwipeRecord(std::string_view card4, int year, int month, int day, int hour, int minute) {
    std::string r;
    for (std::size_t i = 0; i < 4; ++i)
        r += Hex(i < card4.size() ? static_cast<unsigned char>(card4[i]) : ' ', 2);
    return r + Two(year) + Two(month) + Two(day) + Two(hour) + Two(minute) + "00";
}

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
        when += 24 * 3600;
    }
    return out;
}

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
            t.delivered = 0;
            return Head(t) + Hex(static_cast<uint32_t>(t.records.size()) & 0xFFFF, 4);
        case 0x2E:
            ParseHex(data.substr(0, 2), v);
            t.stopFlags.push_back(static_cast<int>(v));
            if (v == 0)
                t.records.erase(t.records.begin(), t.records.begin() + static_cast<long>(t.delivered));
            t.delivered = 0;
            return Ack(t, 0);
        case 0x2F: {
            if (!ParseHex(data.substr(0, 2), v) || v > 3) return Ack(t, 1);
            std::string reply = Ack(t, 0);
            t.speedIndex = static_cast<int>(v);
            return reply;
        }
        case 0x30: {
            uint32_t card = 0;
            ParseHex(data.substr(0, 2), v);
            ParseHex(data.substr(2, 4), card);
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
        case 0x32:
            return Head(t) + (t.clockRam + std::string(16, '0')).substr(0, 16);
        case 0x33:
            return Head(t) + (t.pulseCardNo + std::string(6, '0')).substr(0, 6);
        default:
            return std::nullopt;
    }
}

}  // namespace termsim
