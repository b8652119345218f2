/*
 * Maps each character of a text to a pinyin initial. GetPy copies ASCII digits, letters and listed
 * punctuation. Other characters go to GetPyChar's scan of the level-1 code ranges, then to an
 * index built once from the per-initial lists, and become '!' when neither matches.
 */
#include "utils/clsGetPy.h"

#include <QHash>

#include "utils/GbkCode.h"
#include "utils/PyLists.h"

namespace {

struct CodeRange {
    int first;
    int last;
    char initial;
};

// GB2312 orders its level-1 characters by reading, so each initial owns one block of codes
// (B0A1..D7F9 without a gap).
constexpr CodeRange kRanges[] = {
    {-20319, -20284, 'a'}, {-20283, -19776, 'b'}, {-19775, -19219, 'c'}, {-19218, -18711, 'd'},
    {-18710, -18527, 'e'}, {-18526, -18240, 'f'}, {-18239, -17923, 'g'}, {-17922, -17418, 'h'},
    {-17417, -16475, 'j'}, {-16474, -16213, 'k'}, {-16212, -15641, 'l'}, {-15640, -15166, 'm'},
    {-15165, -14923, 'n'}, {-14922, -14915, 'o'}, {-14914, -14631, 'p'}, {-14630, -14150, 'q'},
    {-14149, -14091, 'r'}, {-14090, -13319, 's'}, {-13318, -12839, 't'}, {-12838, -12557, 'w'},
    {-12556, -11848, 'x'}, {-11847, -11056, 'y'}, {-11055, -10247, 'z'},
};

bool IsCopied(QChar ch) {
    static const QString kPunctuation = QStringLiteral("!.#$%()*+-,/[\\|^~`@{}_");
    const char16_t u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           kPunctuation.contains(ch);
}

// Character -> initial of the first list that holds it.
const QHash<char16_t, char>& ListIndex() {
    // Built once on first use and only read afterwards; a character is inserted only when it is
    // absent, so the earliest list wins for a character that stands in several.
    static const QHash<char16_t, char> index = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < halvune::detail::kPyListCount; ++i) {
            for (QChar ch : QString::fromUtf8(halvune::detail::kPyLists[i])) {
                if (!h.contains(ch.unicode())) h.insert(ch.unicode(), halvune::detail::kPyListInitials[i]);
            }
        }
        return h;
    }();
    return index;
}

}  // namespace

QString clsGetPy::GetPyChar(const QString& ch) {
    // Only a single UTF-16 unit has a code; empty text or a surrogate pair gives an empty result.
    if (ch.size() != 1) return QString();
    const int code = halvune::detail::GbkCode(ch.at(0));
    for (const CodeRange& r : kRanges) {
        // The ranges are contiguous and ordered, so the first match is the only one; for example,
        // code -20319 gives 'a'.
        if (code >= r.first && code <= r.last) return QString(QChar(r.initial));
    }
    return QString();
}

QString clsGetPy::GetPy(QString& tmpStr) {
    QString result;
    result.reserve(tmpStr.size());
    for (QChar ch : tmpStr) {
        if (IsCopied(ch)) {
            result += ch;
            continue;
        }
        const QString initial = GetPyChar(QString(ch));
        if (!initial.isEmpty()) {
            result += initial;
            continue;
        }
        const auto it = ListIndex().constFind(ch.unicode());
        // A character found nowhere becomes '!', which is also a copied punctuation mark, so the
        // output alone cannot tell the two apart.
        result += it != ListIndex().constEnd() ? QChar(*it) : QChar('!');
    }
    return result;
}
