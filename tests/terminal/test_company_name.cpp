#include <QByteArray>
#include <cstring>

#include "NamePicture.h"
#include "QuelvixFixture.h"

namespace {

std::string HexBytes(const unsigned char* p, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += termsim::Hex(p[i], 2);
    return s;
}

// Fixture fonts: ASC16 with "A" (a few marked pixels) and "F" (all lit); hzk16 with the first glyphs of
// rows 1 and 2 only, so codes further on lie past its end.
class QuelvixNameTest : public QuelvixTest {
protected:
    void SetUp() override {
        QuelvixTest::SetUp();
        QByteArray asc(256 * 16, '\0');
        asc['A' * 16 + 0] = char(0x80);   // row 0: leftmost pixel
        asc['A' * 16 + 3] = char(0xF0);   // row 3: left four pixels
        asc['A' * 16 + 15] = char(0x01);  // row 15: rightmost pixel
        for (int r = 0; r < 16; ++r) asc['F' * 16 + r] = char(0xFF);
        folder.WriteFile("File/ASC16", asc);

        QByteArray hzk(95 * 32, '\0');
        hzk[0] = char(0x80);                                // A1A1: top left pixel
        hzk[32 + 1] = char(0x01);                           // A1A2: top right pixel (column 15)
        hzk[32 + 30] = char(0x01);                          // A1A2: bottom row, column 7
        hzk[32 + 31] = char(0x80);                          // A1A2: bottom row, column 8
        for (int i = 64; i < 96; ++i) hzk[i] = char(0xFF);  // A1A3: all lit
        hzk[94 * 32 + 2] = char(0x40);                      // A2A1: row 1, column 1
        folder.WriteFile("File/hzk16", hzk);
        Open(1);
    }

    termsim::NameBitmap Committed() const { return sim.Terminal(terminal).committedName; }
    int Commits() const { return sim.Terminal(terminal).nameCommits; }

    static std::string Packet(int k, const std::string& hex16) {
        return Frame("012B" + termsim::Hex(k, 2) + hex16);
    }
};

TEST_F(QuelvixNameTest, LatinGlyphIsSentColumnByColumn) {
    ASSERT_EQ(POS_ChangeCompanyName("A"), 0);
    const auto req = Requests();
    ASSERT_EQ(req.size(), 33u);
    // Column 0 holds rows 0 and 3, columns 1-3 row 3; the bottom band has row 15 in column 7.
    EXPECT_EQ(req[0], Packet(0, "0908080800000000"));
    EXPECT_EQ(req[1], Packet(1, "0000000000000080"));
    for (int k = 2; k < 32; ++k) EXPECT_EQ(req[k], Packet(k, "0000000000000000")) << k;
    EXPECT_EQ(req[32], "~012CFF2A\r");
    EXPECT_EQ(Commits(), 1);
}

TEST_F(QuelvixNameTest, DoubleByteGlyphsComeFromTheirPlaceInTheFont) {
    ASSERT_EQ(POS_ChangeCompanyName("\xA1\xA1\xA1\xA2\xA2\xA1"), 0);
    const auto req = Requests();
    ASSERT_EQ(req.size(), 33u);
    EXPECT_EQ(req[0], Packet(0, "0100000000000000"));  // A1A1 from position 0
    EXPECT_EQ(req[1], Packet(1, "0000000000000000"));
    // A1A2 from position 32: left half top, left half bottom, right half top, right half bottom.
    EXPECT_EQ(req[4], Packet(4, "0000000000000000"));
    EXPECT_EQ(req[5], Packet(5, "0000000000000080"));
    EXPECT_EQ(req[6], Packet(6, "0000000000000001"));
    EXPECT_EQ(req[7], Packet(7, "8000000000000000"));
    EXPECT_EQ(req[8], Packet(8, "0002000000000000"));  // A2A1 from position 94 x 32
    for (int k = 12; k < 32; ++k) EXPECT_EQ(req[k], Packet(k, "0000000000000000")) << k;
}

TEST_F(QuelvixNameTest, WhatFitsIsDrawnAndTheRestIsNot) {
    const std::string F16(16, 'F');
    std::string fullHz, ninthHz;
    for (int i = 0; i < 8; ++i) fullHz += "\xA1\xA3";
    const struct {
        const char* name;
        std::string text;
        int litCells;  // cells from the left that are all lit; the rest must be dark
    } cases[] = {
        {"16 half-width characters", F16, 32},
        {"a 17th is not drawn", F16 + "F", 32},
        {"8 double-byte characters", fullHz, 32},
        {"a 9th is not drawn", fullHz + "\xA1\xA3", 32},
        {"a double-byte character without room", std::string(15, 'F') + "\xA1\xA3", 30},
        {"a lone lead byte at the end", "FF\xB0", 4},
        {"empty text", "", 0},
    };
    for (const auto& c : cases) {
        sim.ClearExchanges();
        EXPECT_EQ(POS_ChangeCompanyName(c.text.c_str()), 0) << c.name;
        EXPECT_EQ(Requests().size(), 33u) << c.name;
        termsim::NameBitmap expected{};
        std::memset(expected.data(), 0xFF, static_cast<std::size_t>(c.litCells) * 8);
        EXPECT_EQ(HexBytes(Committed().data(), 256), HexBytes(expected.data(), 256)) << c.name;
    }
}

TEST_F(QuelvixNameTest, CodesOutsideTheFontDrawBlank) {
    // 0x8140 lies below the table, 0xB0A1 past the end of this hzk16; neither stops the text.
    ASSERT_EQ(POS_ChangeCompanyName("\x81\x40\xB0\xA1"
                                    "F"),
              0);
    termsim::NameBitmap expected{};
    std::memset(expected.data() + 64, 0xFF, 16);
    EXPECT_EQ(HexBytes(Committed().data(), 256), HexBytes(expected.data(), 256));
}

TEST_F(QuelvixNameTest, MissingFontsLeaveGlyphsBlankButUpload) {
    ASSERT_EQ(std::remove((root + "/File/ASC16").c_str()), 0);
    ASSERT_EQ(std::remove((root + "/File/hzk16").c_str()), 0);
    EXPECT_EQ(POS_ChangeCompanyName("F\xA1\xA3"), 0);
    EXPECT_EQ(Requests().size(), 33u);
    EXPECT_EQ(HexBytes(Committed().data(), 256), std::string(512, '0'));
}

TEST_F(QuelvixNameTest, RefusedPacketEndsTheUploadWithoutCommit) {
    sim.InjectFault(termsim::Fault::Patch(5, "\x01"), 1, 6);  // the acknowledgement of packet 5
    EXPECT_EQ(POS_ChangeCompanyName("A"), -1);
    const auto req = Requests();
    ASSERT_EQ(req.size(), 6u);
    EXPECT_EQ(req[5].substr(3, 4), "2B05");
    EXPECT_EQ(Commits(), 0);
}

TEST_F(QuelvixNameTest, FailedCommitOrLinkGivesMinusOne) {
    sim.InjectFault(termsim::Fault::Patch(5, "\x02"), 1, 33);
    EXPECT_EQ(POS_ChangeCompanyName("A"), -1);
    EXPECT_EQ(Requests().size(), 33u);

    sim.ClearExchanges();
    sim.InjectFault(termsim::Fault::BadChecksum());
    EXPECT_EQ(POS_ChangeCompanyName("A"), -1);
    EXPECT_EQ(Requests().size(), 1u);

    sim.ClearExchanges();
    CloseComm();
    EXPECT_EQ(POS_ChangeCompanyName("A"), -1);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
