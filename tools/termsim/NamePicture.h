#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace termsim {

using NameBitmap = std::array<uint8_t, 256>;

// Pixel (x 0-127, y 0-15) of a display-name bitmap: cell 2b / 2b+1 is the top / bottom band of column
// block b = x / 8, byte x % 8 of the cell the pixel column, bit y % 8 the band row.
bool NamePixel(const NameBitmap& bitmap, int x, int y);

// 16 lines of 128 characters, '#' for a lit pixel.
std::string NameAsText(const NameBitmap& bitmap);

// Writes the picture as a PNG, each pixel `scale` x `scale`, lit pixels dark on a light display colour.
bool WriteNamePng(const NameBitmap& bitmap, const std::string& path, int scale = 4);

}  // namespace termsim
