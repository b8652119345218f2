#include "utils/clsEncrypt.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "utils/GbkCode.h"
#include "utils/MessageHook.h"

namespace {

constexpr int kSlots = 15;
constexpr int kTextSlots = 10;

// Subtracted from every odd text slot before mixing. Below 320, so even the lowest GBK code (8140)
// stays inside 16 bits.
constexpr int kOddOffset = 173;

// Upper bound of key slot 10..14 (24000..30000): below 32768, so a key only touches the low 15 bits.
constexpr int KeyBound(int slot) {
    return 1500 * slot + 9000;
}

// A 24-bit linear congruential generator. Reseeding replaces the middle 16 bits of the state from the
// seed and keeps the low byte, so keys depend on earlier use as well as on the seed.
class Generator {
public:
    double Draw() {
        state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        return state_ / 16777216.0;
    }
    void Reseed(double seed) {
        uint64_t bits;
        std::memcpy(&bits, &seed, sizeof bits);
        const uint32_t high = static_cast<uint32_t>(bits >> 32);
        const uint32_t mixed = ((high & 0xFFFFu) ^ (high >> 16)) << 8;
        state_ = (state_ & 0xFFu) | (mixed & 0xFFFF00u);
    }

private:
    uint32_t state_ = 0x50000u;
};

// Process-wide, like the generator the encoding was designed around; the mutex keeps a call's draws together.
std::mutex gGeneratorMutex;
Generator gGenerator;

// Nearest whole number, an exact half going to the even neighbour.
int RoundHalfEven(double x) {
    const double below = std::floor(x);
    const double diff = x - below;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(below, 2.0) != 0.0)) return static_cast<int>(below) + 1;
    return static_cast<int>(below);
}

// Exchanges the two 4-bit halves of the lowest byte and keeps all other bits; undoes itself.
int32_t SwapLowNibbles(int32_t v) {
    return (v & ~0xFF) + (v & 0x0F) * 16 + (v & 0xF0) / 16;
}

QString TrimSpaces(const QString& s) {
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first) == u' ') ++first;
    while (last > first && s.at(last - 1) == u' ') --last;
    return s.mid(first, last - first);
}

// A field as the encoder writes it: optional "-", decimal digits, inside -32768..32767.
int32_t ParseField(const QString& field) {
    const qsizetype start = field.startsWith(u'-') ? 1 : 0;
    if (field.size() == start || field.size() - start > 6) throw halvune::ConversionError("not a number");
    int32_t value = 0;
    for (qsizetype i = start; i < field.size(); ++i) {
        const char16_t c = field.at(i).unicode();
        if (c < u'0' || c > u'9') throw halvune::ConversionError("not a number");
        value = value * 10 + (c - u'0');
    }
    if (start) value = -value;
    if (value < INT16_MIN || value > INT16_MAX) throw halvune::ConversionError("outside the 16-bit range");
    return value;
}

}  // namespace

QString clsEncrypt::EncryptPassword(QString tempString) {
    std::array<int32_t, kSlots> slot{};
    const QString trimmed = TrimSpaces(tempString);
    const qsizetype n = std::min<qsizetype>(trimmed.size(), kTextSlots);
    for (qsizetype i = 0; i < n; ++i) slot[i] = halvune::detail::GbkCode(trimmed.at(i));

    {
        std::lock_guard lock(gGeneratorMutex);
        // Every character of the text as passed moves the generator on.
        double last = 0.0;
        for (QChar ch : tempString) {
            const int code = halvune::detail::GbkCode(ch);
            for (int i = 0; i < code; ++i) last = gGenerator.Draw();
            gGenerator.Reseed(last);
        }
        for (int k = kSlots - 1; k >= kTextSlots; --k) {
            for (int j = 1; j <= k; ++j) gGenerator.Reseed(static_cast<double>(j) * KeyBound(k));
            slot[k] = RoundHalfEven(gGenerator.Draw() * KeyBound(k));
        }
    }

    for (int t = 0; t < kTextSlots; ++t) {
        const int32_t shifted = slot[t] - (t % 2) * kOddOffset;
        if (shifted < INT16_MIN) throw std::overflow_error("character code out of range");
        slot[t] = shifted ^ slot[kTextSlots + t / 2];
    }

    QStringList fields;
    for (int32_t& v : slot) fields << QString::number(SwapLowNibbles(v));
    return fields.join(u'#');
}

QString clsEncrypt::DisencryptPassword(QString& PwdString) {
    QStringList fields;
    qsizetype start = 0;
    for (int i = 0; i < kSlots - 1; ++i) {
        const qsizetype hash = PwdString.indexOf(u'#', start);
        if (hash < 0) {
            halvune::ShowErrorMessage(QStringLiteral("系统出错"));
            return QString();
        }
        fields << PwdString.mid(start, hash - start);
        start = hash + 1;
    }
    fields << PwdString.mid(start);

    std::array<int32_t, kSlots> slot{};
    for (int i = 0; i < kSlots; ++i) slot[i] = SwapLowNibbles(ParseField(fields.at(i)));

    QString result;
    for (int t = 0; t < kTextSlots; ++t) {
        const int32_t code = (slot[t] ^ slot[kTextSlots + t / 2]) + (t % 2) * kOddOffset;
        if (code == 0) break;
        result += halvune::detail::CharFromGbkCode(code);
    }
    return TrimSpaces(result);
}
