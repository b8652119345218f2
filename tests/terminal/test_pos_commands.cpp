/*
 * Checks each POS_ command of the terminal library against the simulated terminal: the exact
 * request frame it sends, the value it returns and the characters it copies into the caller's
 * buffer. A table runs one exchange per command from the same terminal state. Further tests cover
 * the record stream and its end marker, the distinct error codes of GetNextFrame, the repeat
 * request after a lost reply, a vanished line, backlight argument checks, commands that return the
 * status byte, and the device address query.
 */
#include <cstring>
#include <functional>
#include <memory>

#include "QuelvixFixture.h"

namespace {

// One table row holds the call, the frame body it must send, its return value and the expected
// leading characters of its output buffer.
struct Call {
    const char* name;
    std::function<int16_t(std::string& out)> run;  // `out` receives what the command copied, if anything
    std::string body;                              // expected request: address, code, data
    int16_t result;
    std::string out;  // expected start of the copied characters
};

// Runs `fn` with a buffer of n marker bytes and hands back what the command left in it.
int16_t WithBuffer(std::size_t n, std::string& out, const std::function<int16_t(char*)>& fn) {
    // Bytes of 0x7f mark untouched places, so a command that copies fewer characters than the
    // buffer holds leaves them visible after the expected prefix.
    std::string buf(n, '\x7f');
    const int16_t r = fn(buf.data());
    out = buf;
    return r;
}

TEST_F(QuelvixTest, EveryCommandSendsItsFrameAndReadsItsReply) {
    // Every row starts from this state; its address 5 matches the Open(5) below.
    const termsim::TerminalState base = [] {
        termsim::TerminalState t;
        t.address = 5;
        t.readyValue = 0x0123;
        t.records = {"31323334260315083000", "31323335260315083100"};
        t.cardNo = "1A2B";
        t.pulseCardNo = "ABCDEF";
        t.clockRam = "0011223344556677";
        t.clock = "250101000000";
        return t;
    }();
    // StartRecordAquire returns the two stored records. SetRecordCount sends its count as four hex
    // digits, so 300 becomes 012C. GetDeviceAddress goes to address 00 although device 5 is
    // selected. Only the first ten characters of the twelve GetTime copies are compared.
    const std::vector<Call> calls = {
        {"IsReady", [](std::string&) { return POS_IsReady(); }, "0520", 0x0123, ""},
        {"StartRecordAquire", [](std::string&) { return POS_StartRecordAquire(); }, "052D", 2, ""},
        {"GetNextFrame", [](std::string& o) { return WithBuffer(20, o, POS_GetNextFrame); }, "0521", 0,
         "31323334260315083000"},
        {"GetFrameAgain", [](std::string& o) { return WithBuffer(20, o, POS_GetFrameAgain); }, "0522", 0,
         "31323334260315083000"},
        {"GetTime", [](std::string& o) { return WithBuffer(12, o, POS_GetTime); }, "0523", 0, "2501010000"},
        {"SetTime", [](std::string&) { return POS_SetTime("260315083000"); }, "0524260315083000", 0, ""},
        {"SetRecordCount 300", [](std::string&) { return POS_SetRecordCount(300); }, "0525012C", 0, ""},
        {"SetRecordCount 0", [](std::string&) { return POS_SetRecordCount(0); }, "05250000", 0, ""},
        {"GetCardNo", [](std::string& o) { return WithBuffer(4, o, POS_GetCardNo); }, "0528", 0, "1A2B"},
        {"GetDeviceAddress", [](std::string&) { return POS_GetDeviceAddress(); }, "0029", 5, ""},
        {"ChangeDeviceAddress", [](std::string&) { return POS_ChangeDeviceAddress(0x1F); }, "052A1F", 0, ""},
        {"StopRecordAquire", [](std::string&) { return POS_StopRecordAquire(1); }, "052E01", 0, ""},
        {"ChangeCommSpeed", [](std::string&) { return POS_ChangeCommSpeed(2); }, "052F02", 0, ""},
        {"SetFunctionCard", [](std::string&) { return POS_SetFunctionCard(2, 0xBEEF); }, "053002BEEF", 0, ""},
        {"SetBackLightMode", [](std::string&) { return POS_SetBackLightMode(3, "1730", "0130"); },
         "05310317300130", 0, ""},
        {"ReadClockRam",
         [](std::string& o) { return WithBuffer(16, o, [](char* b) { return POS_ReadClockRam(10, b); }); },
         "05320A", 0, "0011223344556677"},
        {"GetPulseCardNo", [](std::string& o) { return WithBuffer(6, o, POS_GetPulseCardNo); }, "0533", 0,
         "ABCDEF"},
    };
    Open(5);
    for (const Call& c : calls) {
        sim.WithTerminal(terminal, [&](termsim::TerminalState& t) {
            // The record cursor and the last record survive the reset, so GetFrameAgain after
            // GetNextFrame repeats the record just delivered.
            const std::size_t delivered = t.delivered;
            const std::string last = t.lastRecord;
            t = base;
            t.clockSetAt = std::chrono::steady_clock::now();
            t.delivered = delivered;
            t.lastRecord = last;
        });
        sim.ClearExchanges();
        std::string out;
        EXPECT_EQ(c.run(out), c.result) << c.name;
        EXPECT_EQ(Requests(), std::vector<std::string>{Frame(c.body)}) << c.name;
        EXPECT_EQ(out.substr(0, c.out.size()), c.out) << c.name;
    }
}

TEST_F(QuelvixTest, RecordStreamEndsWithItsMarker) {
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) {
        t.records = {"31323334260315083000", "31323335260315173000"};
    });
    Open(1);
    char rec[20];
    ASSERT_EQ(POS_StartRecordAquire(), 2);
    ASSERT_EQ(POS_GetNextFrame(rec), 0);
    EXPECT_EQ(std::string(rec, 20), "31323334260315083000");
    ASSERT_EQ(POS_GetNextFrame(rec), 0);
    EXPECT_EQ(std::string(rec, 20), "31323335260315173000");
    // The end marker still overwrites the buffer.
    sim.InjectFault(termsim::Fault::Patch(5, "ENDENDENDENDENDENDEN"));
    // A return of 1 marks the end of the stream.
    EXPECT_EQ(POS_GetNextFrame(rec), 1);
    EXPECT_EQ(std::string(rec, 20), "ENDENDENDENDENDENDEN");
    EXPECT_EQ(POS_StopRecordAquire(0), 0);
    // StopRecordAquire(0) empties the terminal's records, and the flag 0 reaches the terminal.
    EXPECT_TRUE(sim.Terminal(terminal).records.empty());
    EXPECT_EQ(sim.Terminal(terminal).stopFlags, std::vector<int>{0});
}

TEST_F(QuelvixTest, GetNextFrameCodesAndBuffer) {
    // GetNextFrame returns -6 for an unknown status character yet still copies the record, returns
    // -5 for a checksum fault without copying, and ignores the reply's address.
    const struct {
        const char* name;
        termsim::Fault fault;
        int16_t expected;
        bool copied;
    } cases[] = {
        {"unknown status character", termsim::Fault::Patch(4, "3"), -6, true},
        {"bad checksum", termsim::Fault::BadChecksum(), -5, false},
        {"lower-case checksum", termsim::Fault::LowerCaseChecksum(), -5, false},
        {"another address", termsim::Fault::OtherAddress(9), 0, true},
    };
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) {
        // The checksum of this record's reply has letters, so the lower-case case means something.
        t.records.assign(4, "3132333426031508300A");
    });
    Open(1);
    for (const auto& c : cases) {
        char rec[20];
        std::memset(rec, 'x', sizeof rec);
        sim.ClearExchanges();
        sim.InjectFault(c.fault);
        EXPECT_EQ(POS_GetNextFrame(rec), c.expected) << c.name;
        EXPECT_EQ(std::string(rec, 20), c.copied ? "3132333426031508300A" : std::string(20, 'x')) << c.name;
        // The checksum of the 30-byte record reply starts at offset 25, after the status at 4 and
        // the record at 5 to 24; it must hold a hex letter for the lower-case case to mean
        // anything.
        EXPECT_NE(sim.Exchanges().at(0).reply.find_first_of("ABCDEFabcdef", 25), std::string::npos) << c.name;
    }
    CloseComm();
    char rec[20] = {};
    // A closed link gives -1, distinct from every reply error above.
    EXPECT_EQ(POS_GetNextFrame(rec), -1);
}

TEST_F(QuelvixTest, GetNextFrameShortReplyLeavesBufferAlone) {
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.records = {"31323334260315083000"}; });
    Open(1);
    sim.InjectFault(termsim::Fault::ShortReply(1));  // 29 bytes arrive
    char rec[20];
    std::memset(rec, 'x', sizeof rec);
    // A reply of the wrong length gives -4 and nothing is copied.
    EXPECT_EQ(POS_GetNextFrame(rec), -4);
    EXPECT_EQ(std::string(rec, 20), std::string(20, 'x'));
    // The repeat request fetches the record the lost reply carried.
    EXPECT_EQ(POS_GetFrameAgain(rec), 0);
    EXPECT_EQ(std::string(rec, 20), "31323334260315083000");
}

TEST_F(QuelvixTest, LineGoneGivesWriteError) {
    // A second simulator is linked as COM2, which port index 1 opens; destroying it during the
    // session takes the line away.
    auto other = std::make_unique<termsim::Simulator>();
    other->AddTerminal(termsim::TerminalState{});
    ASSERT_FALSE(other->LinkAs(root, 2).empty());
    ASSERT_EQ(OpenComm(1, 0), 0);
    SetPosAddress(1);
    char rec[20] = {};
    // This terminal has no records, so StartRecordAquire returns 0.
    ASSERT_EQ(POS_StartRecordAquire(), 0);
    other.reset();
    // Once the line is gone, sending the request fails, which is -2 from GetNextFrame and -1 from
    // IsReady.
    EXPECT_EQ(POS_GetNextFrame(rec), -2);
    EXPECT_EQ(POS_IsReady(), -1);
}

TEST_F(QuelvixTest, GetFrameAgainIgnoresStatusCharacter) {
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.lastRecord = "31323334260315083000"; });
    Open(1);
    char rec[20] = {};
    // Offset 4 holds the status character, which GetFrameAgain does not check.
    sim.InjectFault(termsim::Fault::Patch(4, "7"));
    EXPECT_EQ(POS_GetFrameAgain(rec), 0);
    EXPECT_EQ(std::string(rec, 20), "31323334260315083000");
}

TEST_F(QuelvixTest, BacklightRefusalsSendNothing) {
    // Each refused combination returns 2 and sends nothing. The refusals include a mode above 3,
    // hour 24 in either time, an equal start and end, and a start before the end.
    const struct {
        uint8_t mode;
        const char* start;
        const char* end;
    } refused[] = {
        {4, "1730", "0130"}, {255, "1730", "0130"}, {0, "2400", "0100"},
        {0, "1730", "2400"}, {0, "0100", "0100"},   {0, "0700", "1900"},
    };
    Open(1);
    for (const auto& c : refused)
        EXPECT_EQ(POS_SetBackLightMode(c.mode, c.start, c.end), 2)
            << int(c.mode) << " " << c.start << " " << c.end;
    // Accepted: across midnight; 2359 is the latest start; minutes are not checked on their own.
    EXPECT_EQ(POS_SetBackLightMode(0, "2359", "1799"), 0);
    // Mode 0 is sent as 00, followed by both times as given.
    EXPECT_EQ(Requests(), std::vector<std::string>{Frame("01310023591799")});
    EXPECT_EQ(sim.Terminal(terminal).backlightMode, 0);
}

TEST_F(QuelvixTest, StatusCommandsHandBackTheStatusByte) {
    Open(1);
    // Offset 5 holds the status byte, which comes back raw: the character '1' gives 49 and 0xff
    // gives 255.
    sim.InjectFault(termsim::Fault::Patch(5, "1"));
    EXPECT_EQ(POS_ChangeDeviceAddress(1), 49);
    sim.InjectFault(termsim::Fault::Patch(5, "\xff"));
    EXPECT_EQ(POS_SetFunctionCard(1, 0x0102), 255);
    // Commands that only confirm ignore the status.
    sim.InjectFault(termsim::Fault::Patch(5, "1"));
    EXPECT_EQ(POS_SetRecordCount(5), 0);
}

TEST_F(QuelvixTest, DeviceAddressQueryAlwaysAsksDeviceZero) {
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.address = 0x37; });
    Open(5);
    EXPECT_EQ(POS_GetDeviceAddress(), 0x37);
    // The body 0029 carries address 00 even though device 5 is selected.
    EXPECT_EQ(Requests(), std::vector<std::string>{"~0029FF35\r"});
    // The next command still goes to the selected device.
    sim.ClearExchanges();
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.address = 5; });
    EXPECT_EQ(POS_IsReady(), 0);
    EXPECT_EQ(Requests(), std::vector<std::string>{Frame("0520")});
}

}  // namespace
