/*
 * Turns the 256-byte display-name bitmap into pixels, either as a text grid or as a greyscale PNG
 * built by hand with zlib's compress and crc32. NamePixel is the single place that knows the
 * bitmap layout, and both outputs go through it.
 */
#include "NamePicture.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace termsim {

namespace {

// Big-endian, as PNG requires for lengths, sizes and CRCs.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// The CRC covers the four type bytes and the data but not the length, hence `start` is taken after
// the length is written.
void Chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

}  // namespace

// Example: x=10, y=12 gives cell 2*1+1=3, byte 8*3+2=26, bit 4. Coordinates outside the 128x16
// area read as unlit.
bool NamePixel(const NameBitmap& bitmap, int x, int y) {
    if (x < 0 || x >= 128 || y < 0 || y >= 16) return false;
    const int cell = 2 * (x / 8) + y / 8;
    return (bitmap[static_cast<std::size_t>(8 * cell + x % 8)] >> (y % 8)) & 1;
}

std::string NameAsText(const NameBitmap& bitmap) {
    std::string text;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 128; ++x) text += NamePixel(bitmap, x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// With the default scale 4 the image is 512x64, each source pixel repeated in a 4x4 square by
// dividing the output coordinates by the scale.
bool WriteNamePng(const NameBitmap& bitmap, const std::string& path, int scale) {
    if (scale < 1) scale = 1;
    const uint32_t width = 128u * static_cast<uint32_t>(scale), height = 16u * static_cast<uint32_t>(scale);
    // 8-bit greyscale rows, each led by filter byte 0.
    std::vector<unsigned char> raw;
    // One filter byte plus `width` pixel bytes per row.
    raw.reserve((width + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < width; ++x)
            raw.push_back(NamePixel(bitmap, static_cast<int>(x) / scale, static_cast<int>(y) / scale) ? 0x10
                                                                                                      : 0xD8);
    }
    // compressBound gives a buffer large enough for any input, and packedSize is then reduced to
    // the bytes actually produced.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8 bits, greyscale, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});

    // Written to a side file and renamed into place, so a reader of `path` sees either the old
    // picture or the complete new one; a failed write removes the side file.
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fclose(f) != 0 || !ok) {
        std::remove(tmp.c_str());
        return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace termsim
