/*
 * Checks the font files the build generates by copying them into the test's own program folder and
 * drawing a company name from them. Text is converted from UTF-8 to GBK with iconv so that its
 * double-byte codes index the font's row-and-position layout. The committed 128 by 16 picture is
 * then compared pixel for pixel with bits read directly from the two font files.
 */
#include <iconv.h>

#include <QFile>
#include <fstream>
#include <iterator>

#include "NamePicture.h"
#include "QuelvixFixture.h"

namespace {

// A file that cannot be opened yields an empty string, which the size test then reports.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // The output gets twice the input's room, and the unused tail of ol bytes is cut off after the
    // conversion.
    std::string in = utf8, out(utf8.size() * 2, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

// The fonts the build generated into the program folder, used by this test's own program folder.
class QuelvixFontsTest : public QuelvixTest {
protected:
    void SetUp() override {
        QuelvixTest::SetUp();
        // The directory the build wrote the fonts into comes from the VORENTA_FONT_DIR macro.
        const std::string appFiles = std::string(VORENTA_FONT_DIR);
        hzk = ReadAll(appFiles + "/hzk16");
        asc = ReadAll(appFiles + "/ASC16");
        folder.WriteFile("File/hzk16", QByteArray(hzk.data(), qsizetype(hzk.size())));
        folder.WriteFile("File/ASC16", QByteArray(asc.data(), qsizetype(asc.size())));
        Open(1);
    }
    std::string hzk, asc;
};

TEST_F(QuelvixFontsTest, HaveTheirLayoutSizes) {
    // 261696 bytes is 87 rows of 94 glyphs at 32 bytes each; 4096 is 256 glyphs of 16 one-byte
    // rows.
    EXPECT_EQ(hzk.size(), 261696u);
    EXPECT_EQ(asc.size(), 4096u);
    EXPECT_EQ(asc.substr(' ' * 16, 16), std::string(16, '\0'));  // a space is blank
}

TEST_F(QuelvixFontsTest, NameIsDrawnPixelForPixelFromTheFonts) {
    const std::string text = Gbk("考勤管理系统 ABC");
    // Six double-byte characters, a space and three letters give 6 x 2 + 1 + 3 = 16 bytes, which
    // fill exactly 6 x 16 + 4 x 8 = 128 pixel columns.
    ASSERT_EQ(text.size(), 16u);
    ASSERT_EQ(POS_ChangeCompanyName(text.c_str()), 0);
    const termsim::NameBitmap name = sim.Terminal(terminal).committedName;

    // Each glyph of the picture matches its font rows (leftmost pixel = most significant bit).
    int x0 = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b0 = text[i];
        const bool wide = b0 & 0x80;
        const int width = wide ? 16 : 8;
        int lit = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < width; ++x) {
                bool font;
                if (wide) {
                    const unsigned char b1 = text[i + 1];
                    // Each glyph row is two bytes, left byte first; for example A1A2 at y = 15, x
                    // = 8 gives (0 x 94 + 1) x 32 + 30 + 1 = byte 63.
                    const std::size_t pos = ((b0 - 0xA1) * 94 + (b1 - 0xA1)) * 32 + 2 * y + x / 8;
                    font = (static_cast<unsigned char>(hzk[pos]) >> (7 - x % 8)) & 1;
                } else {
                    font = (static_cast<unsigned char>(asc[b0 * 16 + y]) >> (7 - x)) & 1;
                }
                EXPECT_EQ(termsim::NamePixel(name, x0 + x, y), font)
                    << "character " << i << " at " << x << "," << y;
                lit += font;
            }
        }
        // Requiring more than 10 lit pixels in every non-space glyph keeps an all-zero font from
        // passing as a match.
        if (b0 != ' ') {
            EXPECT_GT(lit, 10) << "character " << i << " has a glyph";
        }
        x0 += width;
        i += wide ? 2 : 1;
    }
    // The walk must end exactly at the picture's 128-column width.
    EXPECT_EQ(x0, 128);
}

}  // namespace
