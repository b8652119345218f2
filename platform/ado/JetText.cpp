#include "ado/JetText.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace ado {

namespace {

// Sort weight of every BMP code point: ASCII as its (lower-cased) byte, a character GBK has as its two-byte
// code (always above 0x8000, so it sorts after every single byte just as the byte strings would), anything
// else above all of them. Built once with iconv; no conversion per comparison.
const std::array<uint32_t, 0x10000>& Weights() {
    static std::unique_ptr<std::array<uint32_t, 0x10000>> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table = std::make_unique<std::array<uint32_t, 0x10000>>();
        auto& w = *table;
        for (uint32_t c = 0; c < 0x80; ++c) w[c] = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        iconv_t cd = iconv_open("GBK", "UTF-16LE");
        for (uint32_t c = 0x80; c < 0x10000; ++c) {
            w[c] = 0x10000 + c;
            if (cd == reinterpret_cast<iconv_t>(-1) || (c >= 0xD800 && c <= 0xDFFF)) continue;
            char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            char out[4] = {};
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = 4;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0) {
                const size_t len = 4 - ol;
                if (len == 2)
                    w[c] = (static_cast<uint8_t>(out[0]) << 8) | static_cast<uint8_t>(out[1]);
                else if (len == 1)
                    w[c] = static_cast<uint8_t>(out[0]);  // the euro sign 0x80 in some GBK tables
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    });
    return *table;
}

// Decodes one UTF-8 code point; advances i. Malformed bytes count as themselves.
inline uint32_t NextCodePoint(const unsigned char* s, int len, int& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int need = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        need = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        need = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        need = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0x110000 + c;
    }
    if (i + need >= len) {
        ++i;
        return 0x110000 + c;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + k >= len || (s[i + k] & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + c;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    i += need + 1;
    return cp;
}

inline uint32_t WeightOf(uint32_t cp, const std::array<uint32_t, 0x10000>& w) {
    if (cp < 0x10000) return w[cp];
    return 0x20000 + cp;
}

}  // namespace

int JetTextCompare(const char* a, int alen, const char* b, int blen) {
    const auto& w = Weights();
    const auto* sa = reinterpret_cast<const unsigned char*>(a);
    const auto* sb = reinterpret_cast<const unsigned char*>(b);
    int i = 0, j = 0;
    while (i < alen && j < blen) {
        // ASCII fast path.
        if (sa[i] < 0x80 && sb[j] < 0x80) {
            const uint32_t x = w[sa[i]], y = w[sb[j]];
            if (x != y) return x < y ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const uint32_t x = WeightOf(NextCodePoint(sa, alen, i), w);
        const uint32_t y = WeightOf(NextCodePoint(sb, blen, j), w);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < alen) return 1;
    if (j < blen) return -1;
    return 0;
}

int JetTextCompare(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return JetTextCompare(ua.constData(), ua.size(), ub.constData(), ub.size());
}

}  // namespace ado
