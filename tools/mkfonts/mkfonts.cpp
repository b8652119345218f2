// mkfonts: writes the terminals' bitmap fonts from a 16-pixel GB2312 bitmap font (guob16.pcf.gz):
//   hzk16  16x16 glyphs of the GB2312 rows 1-87 (32 bytes each, rows top down, left byte first, MSB left)
//   ASC16  8x16 glyphs of the single-byte codes (16 bytes each, rows top down, MSB left)
// The font has no half-width glyphs, so ASC16 is made from its full-width Latin row, narrowed to 8 columns.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Glyph16 = std::array<std::array<bool, 16>, 16>;  // [row][column]

constexpr int kRows = 87;  // GB2312 rows 1-87: 87 x 94 glyphs = 261,696 bytes

// Renders the glyph of a GB2312 code in the font's own encoding (row + 0x20, column + 0x20) into a
// 16x16 cell placed on the font's baseline; false when the font has no such glyph.
bool Render(FT_Face face, unsigned code, Glyph16& out) {
    out = {};
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int top = (ascender > 0 ? ascender : 14) - g->bitmap_top;
    for (unsigned r = 0; r < b.rows; ++r) {
        for (unsigned c = 0; c < b.width; ++c) {
            const int y = top + static_cast<int>(r), x = g->bitmap_left + static_cast<int>(c);
            if (y < 0 || y >= 16 || x < 0 || x >= 16) continue;
            const unsigned char byte = b.buffer[r * static_cast<unsigned>(b.pitch) + c / 8];
            if (b.pixel_mode == FT_PIXEL_MODE_MONO ? (byte & (0x80 >> (c % 8)))
                                                   : (b.buffer[r * b.pitch + c] > 127))
                out[y][x] = true;
        }
    }
    return true;
}

// A full-width Latin glyph narrowed to 8 columns: its inked columns are kept as they are when they fit,
// otherwise neighbouring pairs are merged.
std::array<unsigned char, 16> Narrow(const Glyph16& g) {
    int left = 16, right = -1;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            if (g[y][x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    std::array<unsigned char, 16> rows{};
    if (right < 0) return rows;
    const int width = right - left + 1;
    for (int y = 0; y < 16; ++y) {
        for (int c = 0; c < 8; ++c) {
            bool on;
            if (width <= 7) {
                const int x = left + c - (8 - width) / 2;
                on = x >= left && x <= right && g[y][x];
            } else {
                const int x = left + (c * width) / 8, x2 = left + ((c + 1) * width) / 8;
                on = false;
                for (int k = x; k < std::max(x + 1, x2) && k <= right; ++k) on = on || g[y][k];
            }
            if (on) rows[y] |= static_cast<unsigned char>(0x80 >> c);
        }
    }
    return rows;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& data) {
    // Written beside and renamed, so a reader never sees half a font.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size())))
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkfonts <guob16.pcf.gz> <output folder>\n";
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
        std::cerr << "mkfonts: cannot read the font " << argv[1] << "\n";
        return 1;
    }
    // Bitmap fonts carry their native encoding as the only character map.
    if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);

    std::vector<unsigned char> hzk(kRows * 94 * 32, 0);
    int drawn = 0;
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= 94; ++col) {
            Glyph16 g;
            if (!Render(face, static_cast<unsigned>(((row + 0x20) << 8) | (col + 0x20)), g)) continue;
            ++drawn;
            unsigned char* out = &hzk[static_cast<std::size_t>(((row - 1) * 94 + (col - 1)) * 32)];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (g[y][x]) out[2 * y + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }

    std::vector<unsigned char> asc(256 * 16, 0);
    for (int code = 0x21; code <= 0x7E; ++code) {
        Glyph16 g;
        // GB2312 row 3 holds the Latin characters in ASCII order.
        if (!Render(face, static_cast<unsigned>(0x2300 | code), g)) continue;
        const auto rows = Narrow(g);
        std::copy(rows.begin(), rows.end(), asc.begin() + code * 16);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    if (drawn < 6000) {
        std::cerr << "mkfonts: " << argv[1] << " is not a GB2312 bitmap font (" << drawn << " glyphs)\n";
        return 1;
    }
    const std::string dir = argv[2];
    if (!WriteFile(dir + "/hzk16", hzk) || !WriteFile(dir + "/ASC16", asc)) {
        std::cerr << "mkfonts: cannot write the fonts into " << dir << "\n";
        return 1;
    }
    return 0;
}
