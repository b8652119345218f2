/*
 * Converts single characters between Qt's UTF-16 and GBK codes through iconv, using one pair of
 * conversion descriptors per thread, created the first time that thread converts. GbkCode packs a
 * two-byte result, lead byte high, into a signed 16-bit value, and CharFromGbkCode undoes that
 * packing before converting back. Both pass codes below 0x80 through as ASCII without calling
 * iconv.
 */
#include "utils/GbkCode.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace halvune::detail {

namespace {

// iconv handles are not safe to share between threads, so each thread keeps its own pair.
class Converters {
public:
    Converters() : toGbk_(iconv_open("GBK", "UTF-16LE")), fromGbk_(iconv_open("UTF-16LE", "GBK")) {}
    ~Converters() {
        if (toGbk_ != invalid()) iconv_close(toGbk_);
        if (fromGbk_ != invalid()) iconv_close(fromGbk_);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;

    // Converts in to out; returns the number of bytes written, or -1 when the input is not convertible.
    static int Run(iconv_t cd, const char* in, size_t inLen, char* out, size_t outCap) {
        if (cd == invalid()) return -1;
        // Resets the shift state so an earlier failed conversion on this descriptor cannot affect
        // this one; the later call with null input flushes any closing sequence into the output.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        size_t outLeft = outCap;
        // Input left unconsumed also counts as failure, so a character that does not convert
        // completely is rejected.
        if (iconv(cd, &inPtr, &inLen, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLen != 0) return -1;
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
        return static_cast<int>(outCap - outLeft);
    }

    iconv_t toGbk_;
    iconv_t fromGbk_;

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
};

Converters& ThreadConverters() {
    thread_local Converters converters;
    return converters;
}

}  // namespace

int GbkCode(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80) return u;
    // UTF-16LE order, low byte first, matching the descriptor opened for "UTF-16LE".
    const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    unsigned char out[8];
    const int n = Converters::Run(ThreadConverters().toGbk_, in, 2, reinterpret_cast<char*>(out), sizeof out);
    // A one-byte GBK result is returned as the byte itself; a failure or any other length ends in
    // '?' below.
    if (n == 1) return out[0];
    if (n == 2) return static_cast<int16_t>(static_cast<uint16_t>(out[0] << 8 | out[1]));
    return '?';
}

QString CharFromGbkCode(int code) {
    // The cast to uint16_t undoes GbkCode's sign, so -20319 becomes 0xB0A1 again and is fed lead
    // byte first; 0x80..0xFF go in as a single byte.
    const uint16_t value = static_cast<uint16_t>(code);
    if (value < 0x80) return QString(QChar(value));
    char in[2];
    size_t inLen;
    if (value <= 0xFF) {
        in[0] = static_cast<char>(value);
        inLen = 1;
    } else {
        in[0] = static_cast<char>(value >> 8);
        in[1] = static_cast<char>(value & 0xFF);
        inLen = 2;
    }
    unsigned char out[8];
    const int n =
        Converters::Run(ThreadConverters().fromGbk_, in, inLen, reinterpret_cast<char*>(out), sizeof out);
    // Only a result of exactly one UTF-16 unit is accepted; a failure or any other length gives
    // U+FFFD.
    if (n != 2) return QString(QChar::ReplacementCharacter);
    return QString(QChar(static_cast<char16_t>(out[0] | out[1] << 8)));
}

}  // namespace halvune::detail
