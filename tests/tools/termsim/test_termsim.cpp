#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "Frame.h"
#include "NamePicture.h"
#include "Simulator.h"
#include "comm/SerialPort.h"
#include "support/TestFolder.h"

namespace {

using namespace std::chrono_literals;

std::string Frame(const std::string& body) {
    return "~" + body + termsim::ChecksumDigits(body) + "\r";
}

// A line to the simulator as a program would open it.
class TermsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        termsim::TerminalState t;
        t.address = 1;
        t.records = termsim::MakeRecords(3, 2, 2026, 3, 15);
        first = sim.AddTerminal(t);
        ASSERT_TRUE(port.Open(sim.DevicePath()));
        ASSERT_TRUE(port.Configure(9600));
    }

    // Sends raw bytes and returns the reply of the exchange they complete ("" when none was given).
    std::string Ask(const std::string& bytes, std::size_t replyLength) {
        const std::size_t before = sim.Exchanges().size();
        EXPECT_TRUE(port.Write(bytes.data(), bytes.size()));
        EXPECT_TRUE(sim.WaitForExchanges(before + 1, 5s));
        const std::string reply = sim.Exchanges().back().reply;
        if (!reply.empty()) {
            std::string got(replyLength, '\0');
            EXPECT_EQ(port.Read(got.data(), replyLength), long(replyLength));
            EXPECT_EQ(got, reply.substr(0, replyLength));
        }
        return reply;
    }

    termsim::Simulator sim;
    comm::SerialPort port;
    std::size_t first = 0;
};

TEST(TermsimRecords, SwipeRecordLayout) {
    EXPECT_EQ(termsim::SwipeRecord("1234", 2026, 3, 15, 8, 30), "31323334260315083000");
    const auto r = termsim::MakeRecords(5, 2, 2026, 12, 31);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].substr(0, 14), "30303031261231");
    EXPECT_EQ(r[2].substr(0, 16), "3030303126123117");  // evening swipe of card 0001
    EXPECT_EQ(r[4].substr(0, 16), "3030303127010107");  // next day, across the year end
}

TEST_F(TermsimTest, AnswersWellFormedRequestsAndIgnoresTheRest) {
    EXPECT_EQ(Ask(Frame("0120"), 14), "~01000000FE7F\r");
    EXPECT_EQ(Ask("~0120FF3E\r", 14), "");                      // bad checksum
    EXPECT_EQ(Ask("~0120ff3d\r", 14), "");                      // requests carry upper-case digits
    EXPECT_EQ(Ask(Frame("0220"), 14), "");                      // nobody at address 2
    EXPECT_EQ(Ask("garbage" + Frame("0120"), 14).size(), 14u);  // noise before the frame is skipped
    EXPECT_EQ(Ask(Frame("0129"), 12), Frame("010001"));  // 0x29 is answered whatever address it carries
}

TEST_F(TermsimTest, UploadDeliversRecordsAndKeepsThemUnlessTakenOver) {
    EXPECT_EQ(Ask(Frame("012D"), 14).substr(5, 4), "0003");
    const std::string r1 = Ask(Frame("0121"), 30);
    EXPECT_EQ(r1.substr(3, 22), "01" + termsim::MakeRecords(1, 2, 2026, 3, 15)[0]);
    EXPECT_EQ(Ask(Frame("0122"), 30).substr(5, 20), r1.substr(5, 20));  // the same record again
    Ask(Frame("012E01"), 11);                                           // not taken over: all three remain
    EXPECT_EQ(Ask(Frame("012D"), 14).substr(5, 4), "0003");
    Ask(Frame("0121"), 30);
    Ask(Frame("0121"), 30);
    Ask(Frame("012E00"), 11);  // the two delivered ones are gone
    EXPECT_EQ(Ask(Frame("012D"), 14).substr(5, 4), "0001");
    Ask(Frame("0121"), 30);
    EXPECT_EQ(Ask(Frame("0121"), 30).substr(3, 2), "02");  // end marker
    EXPECT_EQ(sim.Terminal(first).stopFlags, (std::vector<int>{1, 0}));
}

TEST_F(TermsimTest, SpeedAndAddressChangesTakeEffectAfterTheAcknowledgement) {
    EXPECT_EQ(Ask(Frame("012F03"), 11), Frame(std::string("0100") + '\0').substr(0, 11));
    EXPECT_EQ(Ask(Frame("0120"), 14), "");  // the terminal now listens at 57600
    ASSERT_TRUE(port.Configure(57600));
    EXPECT_EQ(Ask(Frame("012A09"), 11).substr(1, 2), "01");  // acknowledged under the old address
    EXPECT_EQ(Ask(Frame("0120"), 14), "");
    EXPECT_EQ(Ask(Frame("0920"), 14).substr(1, 2), "09");
    EXPECT_EQ(Ask(Frame("092F09"), 11)[5], '\x01');  // an unknown speed is refused
}

TEST_F(TermsimTest, ClockRunsOnFromTheTimeSet) {
    Ask(Frame("0124991231235959"), 11);
    const std::string t = Ask(Frame("0123"), 22).substr(5, 12);
    EXPECT_TRUE(t == "991231235959" || t == "000101000000" || t == "000101000001") << t;
}

TEST_F(TermsimTest, FaultsDisturbOnlyTheReply) {
    sim.InjectFault(termsim::Fault::ShortReply(3));
    const std::size_t before = sim.Exchanges().size();
    ASSERT_TRUE(port.Write(Frame("0120").data(), 10));
    ASSERT_TRUE(sim.WaitForExchanges(before + 1, 5s));
    EXPECT_EQ(sim.Exchanges().back().reply.size(), 11u);
    char shortReply[11];
    EXPECT_EQ(port.Read(shortReply, 11), 11);

    sim.InjectFault(termsim::Fault::StaleBytes("~~"));
    EXPECT_EQ(Ask(Frame("0120"), 14).substr(14), "~~");
    char stale[2];
    EXPECT_EQ(port.Read(stale, 2), 2);

    // Every second reply only, twice.
    sim.InjectFault(termsim::Fault::OtherAddress(0x33), 2, 2);
    std::string addresses;
    for (int i = 0; i < 5; ++i) addresses += Ask(Frame("0120"), 14).substr(1, 2) + " ";
    EXPECT_EQ(addresses, "01 33 01 33 01 ");
}

// A request lost or garbled on its way is never carried out: the acknowledgement that would have removed
// the delivered records does not reach the terminal, which keeps them. Faults limited to a command code
// leave the other commands alone.
TEST_F(TermsimTest, RequestFaultsKeepTheCommandFromTheTerminal) {
    ASSERT_EQ(Ask(Frame("012D"), 14).substr(5, 4), "0003");
    Ask(Frame("0121"), 30);
    for (const auto& fault : {termsim::Fault::LoseRequest(), termsim::Fault::GarbleRequest()}) {
        sim.InjectFault(fault, 1, 1, 0x2E);
        EXPECT_EQ(Ask(Frame("0120"), 14).size(), 14u);  // another command: untouched
        EXPECT_EQ(Ask(Frame("012E00"), 11), "");
        EXPECT_FALSE(sim.Exchanges().back().heard);
        EXPECT_EQ(sim.Terminal(first).records.size(), 3u);
        EXPECT_TRUE(sim.Terminal(first).stopFlags.empty());
    }
    EXPECT_NE(sim.Exchanges().back().request, Frame("012E00"));  // heard garbled
    // The fault was used up: the next acknowledgement takes effect.
    EXPECT_EQ(Ask(Frame("012E00"), 11).size(), 11u);
    EXPECT_EQ(sim.Terminal(first).records.size(), 2u);
}

TEST_F(TermsimTest, PacingHoldsTheLineSpeed) {
    sim.SetPacing(true);
    const auto start = std::chrono::steady_clock::now();
    Ask(Frame("0121"), 30);
    // 30 bytes of 10 bits at 9600 baud take 31 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 31ms);
}

TEST(TermsimFaults, ParsedFromTheCommandLine) {
    termsim::Fault f;
    ASSERT_TRUE(termsim::ParseFault("short:2", f));
    EXPECT_EQ(f.kind, termsim::Fault::Kind::ShortReply);
    EXPECT_EQ(f.value, 2);
    ASSERT_TRUE(termsim::ParseFault("delay:1500", f));
    EXPECT_EQ(f.kind, termsim::Fault::Kind::Delay);
    ASSERT_TRUE(termsim::ParseFault("stale", f));
    EXPECT_EQ(f.bytes, "~");
    ASSERT_TRUE(termsim::ParseFault("lose-request", f));
    EXPECT_EQ(f.kind, termsim::Fault::Kind::LoseRequest);
    ASSERT_TRUE(termsim::ParseFault("garble-request", f));
    EXPECT_EQ(f.kind, termsim::Fault::Kind::GarbleRequest);
    for (const char* bad : {"", "short:x", "address:300", "loud", "silence:1", "lose-request:2"})
        EXPECT_FALSE(termsim::ParseFault(bad, f)) << bad;
}

TEST(TermsimNamePicture, CellsMapToPixels) {
    termsim::NameBitmap b{};
    b[0] = 0x01;       // block 0, top band, column 0, row 0
    b[8 + 7] = 0x80;   // block 0, bottom band, column 7, row 15
    b[16 + 2] = 0x08;  // block 1, top band, column 10, row 3
    b[255] = 0x80;     // block 15, bottom band, column 127, row 15
    std::string expected(16 * 129, '.');
    for (int y = 0; y < 16; ++y) expected[static_cast<std::size_t>(y * 129 + 128)] = '\n';
    for (auto [x, y] : {std::pair{0, 0}, {7, 15}, {10, 3}, {127, 15}})
        expected[static_cast<std::size_t>(y * 129 + x)] = '#';
    EXPECT_EQ(termsim::NameAsText(b), expected);
}

TEST_F(TermsimTest, CommittedNameIsKeptAndDrawn) {
    testsupport::TempProgramFolder folder;
    const std::string png = folder.Root().toStdString() + "/name.png";
    sim.SetNamePicture(png);
    Ask(Frame("012B000100000000000000"), 11);
    Ask(Frame("012B1F0000000000000080"), 11);
    EXPECT_EQ(Ask(Frame("012B20" + std::string(16, '0')), 11)[5], '\x01');  // no packet 32
    Ask(Frame("012C"), 11);
    const termsim::TerminalState t = sim.Terminal(first);
    EXPECT_EQ(t.nameCommits, 1);
    EXPECT_EQ(t.namePacketOrder, (std::vector<int>{0, 31}));
    EXPECT_TRUE(termsim::NamePixel(t.committedName, 0, 0));
    EXPECT_TRUE(termsim::NamePixel(t.committedName, 127, 15));
    std::ifstream f(png, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GT(data.size(), 33u);
    EXPECT_EQ(data.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(data.substr(16, 8), std::string("\0\0\x02\0\0\0\0\x40", 8));  // 512 x 64
}

}  // namespace
