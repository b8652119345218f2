#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "Link.h"
#include "Quelvix.h"

using namespace quelvix;

namespace {

// 128 x 16 pixels in 32 cells of 8 x 8: cell 2b is the top band of column block b, cell 2b+1 its bottom
// band; byte j of a cell is pixel column 8b+j, bit r its band row r.
using NameBitmap = std::array<unsigned char, 256>;

// Reads `n` bytes at `offset` of a font file in the program folder's File/. -1 when the file cannot be
// opened; a position outside the file leaves `raw` zero (a blank glyph).
int ReadFontBytes(const char* name, long offset, unsigned char* raw, std::size_t n) {
    const std::string path = FontFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::memset(raw, 0, n);
    if (offset >= 0 && std::fseek(f, offset, SEEK_SET) == 0) {
        if (std::fread(raw, 1, n, f) != n) std::memset(raw, 0, n);
    }
    std::fclose(f);
    return 0;
}

// One 8 x 8 cell from eight font rows (MSB = leftmost pixel), `stride` bytes apart.
void RowsToCell(const unsigned char* rows, std::size_t stride, unsigned char* cell) {
    for (int c = 0; c < 8; ++c) {
        unsigned char column = 0;
        for (int r = 0; r < 8; ++r)
            if (rows[r * stride] & (0x80 >> c)) column |= static_cast<unsigned char>(1 << r);
        cell[c] = column;
    }
}

// A 16 x 16 glyph of "hzk16" as four cells: left half top and bottom band, then right half.
int ReadHzGlyph(unsigned code, unsigned char* dest) {
    const int first = static_cast<int>(code >> 8), second = static_cast<int>(code & 0xFF);
    // Codes below 0xA1 have no place in the table and draw nothing.
    const long pos = (first >= 0xA1 && second >= 0xA1) ? ((first - 0xA1) * 94L + (second - 0xA1)) * 32 : -1;
    unsigned char raw[32];
    if (ReadFontBytes("hzk16", pos, raw, sizeof raw) != 0) return -1;
    RowsToCell(raw, 2, dest);
    RowsToCell(raw + 16, 2, dest + 8);
    RowsToCell(raw + 1, 2, dest + 16);
    RowsToCell(raw + 17, 2, dest + 24);
    return 0;
}

// An 8 x 16 glyph of "ASC16" as two cells: top band, bottom band.
int ReadAscGlyph(unsigned char code, unsigned char* dest) {
    unsigned char raw[16];
    if (ReadFontBytes("ASC16", code * 16L, raw, sizeof raw) != 0) return -1;
    RowsToCell(raw, 1, dest);
    RowsToCell(raw + 8, 1, dest + 8);
    return 0;
}

NameBitmap DrawName(const unsigned char* text) {
    NameBitmap bitmap{};
    std::size_t fill = 0;
    for (const unsigned char* p = text; *p && fill < bitmap.size();) {
        if (*p & 0x80) {
            // A lead byte with no second byte ends the text; a double-width glyph that would not fit whole
            // is left out.
            if (!p[1] || fill + 32 > bitmap.size()) break;
            ReadHzGlyph((unsigned(p[0]) << 8) | p[1], bitmap.data() + fill);
            fill += 32;
            p += 2;
        } else {
            ReadAscGlyph(*p, bitmap.data() + fill);
            fill += 16;
            ++p;
        }
    }
    return bitmap;
}

int16_t SendNamePacket(uint8_t index, const unsigned char* bytes) {
    std::string data;
    AppendHexByte(data, index);
    for (int i = 0; i < 8; ++i) AppendHexByte(data, bytes[i]);
    char reply[11];
    if (!PosExchange(CurrentAddress(), 0x2B, data, reply, sizeof reply)) return -1;
    return static_cast<unsigned char>(reply[5]);
}

int16_t CommitCompanyName() {
    char reply[11];
    if (!PosExchange(CurrentAddress(), 0x2C, {}, reply, sizeof reply)) return -1;
    return static_cast<unsigned char>(reply[5]);
}

}  // namespace

extern "C" int16_t POS_ChangeCompanyName(const char* text) {
    const NameBitmap bitmap = DrawName(reinterpret_cast<const unsigned char*>(text ? text : ""));
    for (uint8_t k = 0; k < 32; ++k)
        if (SendNamePacket(k, bitmap.data() + 8 * k) != 0) return -1;
    return CommitCompanyName() == 0 ? 0 : -1;
}
