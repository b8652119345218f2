#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace termsim {

// One stored swipe as a terminal delivers it: the four card characters each as two hexadecimal digits,
// yymmdd, hhmm and two unused characters.
std::string SwipeRecord(std::string_view card4, int year, int month, int day, int hour, int minute);

// `count` swipes of `cards` cards ("0001", "0002", ...), a morning and an evening swipe a day from the
// given date on, in the order a terminal stores them.
std::vector<std::string> MakeRecords(int count, int cards, int year, int month, int day);

int BaudOfSpeedIndex(int index);  // 0..3 -> 9600..57600; anything else 9600

// A contactless card reader with one MIFARE Classic card (64 blocks of 16 bytes) in its field.
struct ReaderState {
    bool cardPresent = true;
    uint32_t serial = 0x12345678;
    uint16_t atqa = 0x0004;  // answer to the request (mif_request_2)
    uint8_t sak = 0x08;      // answer to the select
    bool halted = false;
    bool selected = false;
    std::string keys;  // data of the last key load
    std::array<std::array<uint8_t, 16>, 64> blocks{};
    uint32_t valueRegister = 0;  // result of increment/decrement/restore, written by transfer
};

// Value of a MIFARE value block; false when the block is not in value-block form.
bool ValueOfBlock(const std::array<uint8_t, 16>& block, uint32_t& value);
std::array<uint8_t, 16> ValueBlock(uint32_t value, uint8_t address);

// Everything a simulated terminal keeps. Tests set it up and read it back through Simulator.
struct TerminalState {
    uint8_t address = 1;
    int speedIndex = 0;  // the line speed the terminal listens at

    // Record upload: `records` are the stored swipes; an upload delivers them from `delivered` on and a
    // stop with flag 0 removes the delivered ones.
    std::vector<std::string> records;
    std::size_t delivered = 0;
    std::string lastRecord = std::string(20, '0');
    std::vector<int> stopFlags;  // flags of every stop received, in order

    // Clock: empty follows the host's clock; after a set it runs on from the text set.
    std::string clock;
    std::chrono::steady_clock::time_point clockSetAt{};

    uint16_t readyValue = 0;  // number reported to the readiness probe
    std::string cardNo = "0000";
    std::string pulseCardNo = "000000";
    std::string clockRam = "0000000000000000";
    int recordCount = -1;  // last count set, -1 none
    std::array<int, 2> functionCards{-1, -1};
    int backlightMode = -1;
    std::string backlightStart, backlightEnd;

    // Display name upload: the packets as they arrived, and the picture of the last commit.
    std::array<std::array<uint8_t, 8>, 32> namePackets{};
    std::vector<int> namePacketOrder;  // packet indexes in arrival order
    int nameCommits = 0;
    std::array<uint8_t, 256> committedName{};

    // The device also answers the card-reader commands.
    ReaderState reader;
};

// The reply a terminal gives to a well-formed request addressed to it, without checksum and carriage
// return (positions 0..L-6), or nothing when it does not answer the code. May change the state.
std::optional<std::string> Answer(TerminalState& t, uint8_t code, std::string_view data);

// The terminal's current clock text, yymmddhhnnss.
std::string ClockNow(const TerminalState& t);

}  // namespace termsim
