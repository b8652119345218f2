/*
 * Exercises the link layer of the terminal library against the simulator: choosing ports and
 * speeds by index, the selected device address, refusing ports that are held elsewhere or missing,
 * read time-outs, reply checks, and a closed link that fails every command without sending or
 * writing. Each test compares the exact request frames the simulator recorded. The last test loads
 * the built library with dlopen and checks that every exported function resolves under its plain
 * name.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "QuelvixFixture.h"
#include "comm/SerialPort.h"
#include "support/Child.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST_F(QuelvixTest, ReadinessProbeOfDevice1IsByteExact) {
    Open(1);
    EXPECT_EQ(POS_IsReady(), 0);
    // The frame is a tilde, the body 0120 (address 01, command 20, no data), four checksum digits
    // and a carriage return.
    EXPECT_EQ(Requests(), std::vector<std::string>{"~0120FF3D\r"});
}

TEST_F(QuelvixTest, OpenCommRefusesPortIndexOutsideRangeAndLeavesLinkClosed) {
    // Index 4 and above and negative indices give -2, and the link stays closed, so IsReady fails
    // with -1 without sending anything.
    for (int16_t port : {4, -1, 100}) {
        EXPECT_EQ(OpenComm(port, 0), -2) << port;
        EXPECT_EQ(POS_IsReady(), -1) << port;
    }
    // On an open link the old port is closed first, even when the new index is refused.
    Open(1);
    EXPECT_EQ(OpenComm(4, 0), -2);
    EXPECT_EQ(POS_IsReady(), -1);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(QuelvixTest, OpenCommSetsLineSpeedByIndex) {
    const struct {
        uint8_t index;
        int baud;
    } cases[] = {{0, 9600}, {1, 19200}, {2, 38400}, {3, 57600}, {4, 9600}, {255, 9600}};
    for (const auto& c : cases) {
        ASSERT_EQ(OpenComm(0, c.index), 0) << int(c.index);
        EXPECT_EQ(sim.LineBaud(), c.baud) << int(c.index);
    }
}

TEST_F(QuelvixTest, DeviceAddressLivesUntilCloseAndSurvivesAClosedLink) {
    termsim::TerminalState zero;
    zero.address = 0;
    zero.readyValue = 0x00AA;
    sim.AddTerminal(zero);
    // Terminal 1 answers 0x11 and the added terminal 0 answers 0xAA, so each reply shows which
    // address was asked.
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.readyValue = 0x0011; });

    EXPECT_EQ(CloseComm(), 0);  // closing a closed link is harmless
    SetPosAddress(1);           // kept while closed ...
    ASSERT_EQ(OpenComm(0, 0), 0);
    EXPECT_EQ(POS_IsReady(), 0x11);  // ... and used after the open
    ASSERT_EQ(OpenComm(0, 0), 0);    // reopening closes first, which forgets the address
    EXPECT_EQ(POS_IsReady(), 0xAA);
    SetPosAddress(1);
    // CloseComm itself resets the address, so the probe after the next open goes to device 0
    // again.
    CloseComm();
    ASSERT_EQ(OpenComm(0, 0), 0);
    EXPECT_EQ(POS_IsReady(), 0xAA);
    // Three probes in all: one to device 1, then two to device 0.
    EXPECT_EQ(Requests(), (std::vector<std::string>{Frame("0120"), Frame("0020"), Frame("0020")}));
}

TEST_F(QuelvixTest, PortHeldByAnotherOpenerIsRefused) {
    comm::SerialPort other;
    // Opening the simulator's device here first makes the library's open fail with -2 and
    // CommPortInUse report 1.
    ASSERT_TRUE(other.Open(sim.DevicePath()));
    EXPECT_EQ(OpenComm(0, 0), -2);
    EXPECT_EQ(CommPortInUse(), 1);
    EXPECT_EQ(POS_IsReady(), -1);
    other.Close();
    Open(1);
    EXPECT_EQ(CommPortInUse(), 0);
    EXPECT_EQ(POS_IsReady(), 0);

    // Another program, as another workstation's collection on this computer holds its port.
    CloseComm();
    {
        // A port held by a separate process is refused in the same way; the later refusal of index
        // 4 sets CommPortInUse back to 0.
        testsupport::PortHeld program(QString::fromStdString(sim.DevicePath()));
        ASSERT_TRUE(program.Held());
        EXPECT_EQ(OpenComm(0, 0), -2);
        EXPECT_EQ(CommPortInUse(), 1);
        EXPECT_EQ(POS_IsReady(), -1);
        EXPECT_EQ(OpenComm(4, 0), -2);
        EXPECT_EQ(CommPortInUse(), 0) << "told of the last OpenComm only";
    }
    Open(1);
    EXPECT_EQ(CommPortInUse(), 0);
    EXPECT_EQ(POS_IsReady(), 0);
}

TEST_F(QuelvixTest, MissingDeviceIsRefused) {
    // A link to an unplugged adapter is used as it is, not replaced by /dev/ttyS1.
    ASSERT_EQ(::symlink((root + "/no-such-device").c_str(), (root + "/File/COM2").c_str()), 0);
    EXPECT_EQ(OpenComm(1, 0), -2);
    EXPECT_EQ(CommPortInUse(), 0) << "missing, not in use";
    EXPECT_EQ(POS_IsReady(), -1);
}

TEST_F(QuelvixTest, SilentTerminalFailsAfterTheReadTimeOut) {
    Open(1);
    sim.InjectFault(termsim::Fault::Silence());
    const auto start = Clock::now();
    EXPECT_EQ(POS_IsReady(), -1);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // 10 ms per reply byte + 1000 ms for the 14-byte reply.
    EXPECT_GE(ms, 1130);
    EXPECT_LT(ms, 5000);
    // The failed exchange leaves the link usable.
    EXPECT_EQ(POS_IsReady(), 0);
}

TEST_F(QuelvixTest, TerminalReplyCheck) {
    // Every case has the terminal answer 0x0ABC. The reply's address is ignored and its data
    // digits are read as a signed 16-bit hexadecimal value: 8000 gives -32768, lower-case data
    // digits are accepted, and a character that is not a hex digit counts as 0, so 0xbc reads
    // 0x00BC. Lower-case checksum digits, by contrast, fail.
    const struct {
        const char* name;
        termsim::Fault fault;
        int16_t expected;
    } cases[] = {
        {"well-formed", termsim::Fault::Delay(0), 0x0ABC},
        {"bad checksum", termsim::Fault::BadChecksum(), -1},
        {"lower-case checksum", termsim::Fault::LowerCaseChecksum(), -1},
        {"another address is not checked", termsim::Fault::OtherAddress(0x42), 0x0ABC},
        {"8000 reads as negative", termsim::Fault::Patch(5, "8000"), -32768},
        {"lower-case digits in the data", termsim::Fault::Patch(5, "0abc"), 0x0ABC},
        {"no hexadecimal digits count as 0", termsim::Fault::Patch(5, "0xbc"), 0x00BC},
    };
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.readyValue = 0x0ABC; });
    Open(1);
    for (const auto& c : cases) {
        sim.ClearExchanges();
        sim.InjectFault(c.fault);
        EXPECT_EQ(POS_IsReady(), c.expected) << c.name;
        const auto ex = sim.Exchanges();
        ASSERT_EQ(ex.size(), 1u) << c.name;
        // Every reply keeps the 14-byte length of a well-formed one, so the result depends only on
        // its content.
        ASSERT_EQ(ex[0].reply.size(), 14u) << c.name;
    }
    // The lower-case case only proves something when the checksum has letters.
    sim.ClearExchanges();
    sim.InjectFault(termsim::Fault::LowerCaseChecksum());
    POS_IsReady();
    // The search starts at offset 9 because the checksum digits of the 14-byte reply sit there,
    // after the data digits at offsets 5 to 8.
    EXPECT_NE(sim.Exchanges().at(0).reply.find_first_of("abcdef", 9), std::string::npos);
}

TEST_F(QuelvixTest, ShortReplyFailsAndLeavesBufferAlone) {
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.clock = "260315083000"; });
    Open(1);
    // The reply comes one byte short, so POS_GetTime must return -1 and copy nothing into the
    // marked buffer.
    sim.InjectFault(termsim::Fault::ShortReply(1));
    char clock[12];
    std::memset(clock, 'x', sizeof clock);
    EXPECT_EQ(POS_GetTime(clock), -1);
    EXPECT_EQ(std::string(clock, 12), std::string(12, 'x'));
}

TEST_F(QuelvixTest, StaleInputFromAnEarlierReplyIsDiscarded) {
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) { t.readyValue = 7; });
    Open(1);
    // Bytes of an older reply are left on the line; both probes still read 7, so those bytes are
    // not taken as the start of the reply.
    sim.InjectFault(termsim::Fault::StaleBytes("~0100"));
    EXPECT_EQ(POS_IsReady(), 7);
    EXPECT_EQ(POS_IsReady(), 7);
}

TEST_F(QuelvixTest, ClosedLinkFailsEveryCommandWithoutTouchingBuffers) {
    char buf[20];
    std::memset(buf, 'x', sizeof buf);
    // Every output argument is the same marked buffer, so a byte written by any failing command
    // would show in the check below.
    const std::vector<std::pair<const char*, std::function<int16_t()>>> calls = {
        {"POS_IsReady", [] { return POS_IsReady(); }},
        {"POS_GetNextFrame", [&] { return POS_GetNextFrame(buf); }},
        {"POS_GetFrameAgain", [&] { return POS_GetFrameAgain(buf); }},
        {"POS_GetTime", [&] { return POS_GetTime(buf); }},
        {"POS_SetTime", [] { return POS_SetTime("260315083000"); }},
        {"POS_SetRecordCount", [] { return POS_SetRecordCount(3); }},
        {"POS_GetCardNo", [&] { return POS_GetCardNo(buf); }},
        {"POS_GetDeviceAddress", [] { return POS_GetDeviceAddress(); }},
        {"POS_ChangeDeviceAddress", [] { return POS_ChangeDeviceAddress(2); }},
        {"POS_StartRecordAquire", [] { return POS_StartRecordAquire(); }},
        {"POS_StopRecordAquire", [] { return POS_StopRecordAquire(0); }},
        {"POS_ChangeCommSpeed", [] { return POS_ChangeCommSpeed(1); }},
        {"POS_SetFunctionCard", [] { return POS_SetFunctionCard(1, 0x1234); }},
        {"POS_SetBackLightMode", [] { return POS_SetBackLightMode(0, "1730", "0130"); }},
        {"POS_ReadClockRam", [&] { return POS_ReadClockRam(0, buf); }},
        {"POS_GetPulseCardNo", [&] { return POS_GetPulseCardNo(buf); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), -1) << name;
    EXPECT_EQ(std::string(buf, 20), std::string(20, 'x'));
    EXPECT_TRUE(Requests().empty());
}

TEST(QuelvixExports, BoundByUndecoratedNames) {
    // QUELVIX_LIBRARY_PATH names the built library, and RTLD_NOW resolves all of its symbols while
    // it loads.
    void* lib = ::dlopen(QUELVIX_LIBRARY_PATH, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    for (const char* name : {"OpenComm",
                             "CloseComm",
                             "SetPosAddress",
                             "POS_IsReady",
                             "POS_GetNextFrame",
                             "POS_GetFrameAgain",
                             "POS_GetTime",
                             "POS_SetTime",
                             "POS_SetRecordCount",
                             "POS_GetCardNo",
                             "POS_GetDeviceAddress",
                             "POS_ChangeDeviceAddress",
                             "POS_StartRecordAquire",
                             "POS_StopRecordAquire",
                             "POS_ChangeCommSpeed",
                             "POS_SetFunctionCard",
                             "POS_SetBackLightMode",
                             "POS_ReadClockRam",
                             "POS_GetPulseCardNo",
                             "POS_ChangeCompanyName",
                             "mif_request",
                             "mif_anticoll",
                             "mif_select",
                             "mif_load_key",
                             "mif_authentication",
                             "mif_authentication_2",
                             "mif_read",
                             "mif_write",
                             "mif_initval",
                             "mif_increment",
                             "mif_decrement",
                             "mif_restore",
                             "mif_transfer",
                             "mif_halt",
                             "mif_reset",
                             "mif_request_2",
                             "mif_check_write"}) {
        // dlsym matches only the exact symbol name, so a name exported in C++ mangled form would
        // give null here.
        EXPECT_NE(::dlsym(lib, name), nullptr) << name;
    }
    ::dlclose(lib);
}

}  // namespace
