/*
 * Checks the mif_ card reader commands of the terminal library against the simulated reader: the
 * request body each sends, what it hands back through its output arguments, and its return codes
 * for reply faults. These codes differ from those of the POS commands: -1 for a reply of the wrong
 * length, -2 for a closed link, -4 for an unframed reply, -8 for another address and -16 for a
 * checksum fault. A non-zero status is returned as a positive value, and the data is still copied.
 */
#include <cstring>
#include <functional>

#include "QuelvixFixture.h"

namespace {

// 32 hex characters make one 16-byte block.
const char kData[] = "00112233445566778899AABBCCDDEEFF";

class QuelvixReaderTest : public QuelvixTest {
protected:
    void SetUp() override {
        QuelvixTest::SetUp();
        Open(1);
    }
};

TEST_F(QuelvixReaderTest, EveryCommandSendsItsFrameAndReadsItsReply) {
    uint32_t serial = 0, number = 0;
    uint8_t answer = 0;
    char block[32];
    // The rows run in order against one simulated card, so later commands build on earlier ones,
    // ending with block 5 holding the value 1 after restore and transfer. Multibyte numbers are
    // sent lowest byte first, so 0x01020304 becomes 04030201. initval is sent as a write (code 09)
    // of a 16-byte block to block 4.
    const struct {
        const char* name;
        std::function<int16_t()> run;
        std::string body;
    } calls[] = {
        {"request", [] { return mif_request(0x26); }, "010126"},
        {"request_2", [&] { return mif_request_2(0x52, &number); }, "011052"},
        {"anticoll", [&] { return mif_anticoll(0x93, &serial); }, "010393"},
        {"select", [&] { return mif_select(0x12345678, &answer); }, "010412345678"},
        {"load_key", [] { return mif_load_key(0x00, 0x01, "FFFFFFFFFFFF", "a0a1a2a3a4a5"); },
         "01050001FFFFFFFFFFFFa0a1a2a3a4a5"},
        {"authentication", [] { return mif_authentication(0x60, 0x01); }, "01066001"},
        {"authentication_2", [] { return mif_authentication_2(0x60, 0x00, 0x04); }, "0107600004"},
        {"write", [] { return mif_write(4, kData); }, std::string("010904") + kData},
        {"read", [&] { return mif_read(4, block); }, "010804"},
        {"initval", [] { return mif_initval(4, 1); }, "01090401000000FEFFFFFF0100000004FB04FB"},
        {"increment", [] { return mif_increment(4, 0x01020304); }, "010A0404030201"},
        {"decrement", [] { return mif_decrement(4, 0x01020304); }, "010B0404030201"},
        {"restore", [] { return mif_restore(4); }, "010C04"},
        {"transfer", [] { return mif_transfer(5); }, "010D05"},
        {"check_write",
         [] { return mif_check_write(0x12345678, 0x00, 5, "01000000FEFFFFFF0100000005FA05FA"); },
         "011112345678000501000000FEFFFFFF0100000005FA05FA"},
        {"halt", [] { return mif_halt(); }, "010E"},
        {"reset", [] { return mif_reset(10); }, "010F0A"},
    };
    for (const auto& c : calls) {
        sim.ClearExchanges();
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(Requests(), std::vector<std::string>{Frame(c.body)}) << c.name;
    }
    EXPECT_EQ(serial, 0x12345678u);
    EXPECT_EQ(answer, 0x08);
    EXPECT_EQ(number, 0x0004u);
    // The read returns what the write put into block 4.
    EXPECT_EQ(std::string(block, 32), kData);
    // The simulated card did what the commands said: block 5 holds the value 1 restored from block 4.
    EXPECT_EQ(sim.Terminal(terminal).reader.blocks[5], termsim::ValueBlock(1, 5));
}

TEST_F(QuelvixReaderTest, ReplyCheck) {
    const struct {
        const char* name;
        termsim::Fault fault;
        int16_t expected;
        bool filled;
    } cases[] = {
        {"lower-case checksum digits pass", termsim::Fault::LowerCaseChecksum(), 0, true},
        {"status other than 0 still fills the buffer", termsim::Fault::Patch(3, "01"), 1, true},
        {"status in either case", termsim::Fault::Patch(3, "fe"), 254, true},
        {"another address", termsim::Fault::OtherAddress(2), -8, false},
        {"not framed", termsim::Fault::Patch(0, "#"), -4, false},
        {"checksum", termsim::Fault::BadChecksum(), -16, false},
    };
    // Block 8 is filled with 0xAB, so a filled buffer reads as 32 characters of repeated AB.
    sim.WithTerminal(terminal, [](termsim::TerminalState& t) {
        t.reader.selected = true;
        t.reader.blocks[8].fill(0xAB);
    });
    for (const auto& c : cases) {
        char buf[32];
        std::memset(buf, 'x', sizeof buf);
        sim.ClearExchanges();
        sim.InjectFault(c.fault);
        // The status at offset 3 is two hex digits in either case and is returned as is; an
        // address, framing or checksum fault leaves the buffer untouched.
        EXPECT_EQ(mif_read(8, buf), c.expected) << c.name;
        std::string ab;
        for (int i = 0; i < 16; ++i) ab += "AB";
        EXPECT_EQ(std::string(buf, 32), c.filled ? ab : std::string(32, 'x')) << c.name;
    }
    // The lower-case case only proves something when the checksum has letters.
    sim.ClearExchanges();
    sim.InjectFault(termsim::Fault::LowerCaseChecksum());
    char buf[32];
    mif_read(8, buf);
    // The checksum of the read reply starts at offset 37, after the 32 data characters at offsets
    // 5 to 36.
    EXPECT_NE(sim.Exchanges().at(0).reply.find_first_of("abcdef", 37), std::string::npos);
}

TEST_F(QuelvixReaderTest, ShortReplyIsWrongLengthAndLeavesOutputAlone) {
    sim.InjectFault(termsim::Fault::ShortReply(1));  // 17 of 18 bytes
    uint32_t serial = 7;
    // A reply of the wrong length gives -1, and the serial keeps its value 7.
    EXPECT_EQ(mif_anticoll(0x93, &serial), -1);
    EXPECT_EQ(serial, 7u);
}

TEST_F(QuelvixReaderTest, ClosedLinkIsMinusTwo) {
    CloseComm();
    uint32_t serial = 7;
    uint8_t answer = 7;
    char buf[32] = {};
    // A closed link gives -2 here, where the POS commands give -1.
    EXPECT_EQ(mif_request(0x26), -2);
    EXPECT_EQ(mif_anticoll(0x93, &serial), -2);
    EXPECT_EQ(mif_select(1, &answer), -2);
    EXPECT_EQ(mif_read(1, buf), -2);
    EXPECT_EQ(mif_initval(4, 1), -2);
    EXPECT_EQ(mif_halt(), -2);
    EXPECT_EQ(serial, 7u);
    EXPECT_EQ(answer, 7);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
