#pragma once

#include <QChar>
#include <QString>

namespace halvune::detail {

// A character's code in the GBK code page: 0..255 for a single byte, a double-byte character's two bytes
// (lead byte high) read as a signed 16-bit number, so 啊 (B0A1) gives -20319. A character GBK cannot
// represent gives 63, the "?" the ANSI conversion puts in its place.
int GbkCode(QChar ch);

// The character of a code as GbkCode gives it (only the low 16 bits count); U+FFFD when the code
// is no GBK character.
QString CharFromGbkCode(int code);

}  // namespace halvune::detail
