/*
 * Implements the VB conversion and text rules on Qt types: Val, CDbl and the C* conversions,
 * code-point string functions, the key-blank and whole-number rules for boxes, and date formatting
 * and parsing. CDbl is the core that CInt, CLng and CBool build on, and CInt and CLng round half
 * to even before checking their range. Left, Right, Mid and CutToWidth count characters through
 * UnitsFor, so a surrogate pair is one character. The single kKeyBlanks table drives IsKeyBlank,
 * TrimKeyBlanks, Core (behind the number readers) and KeyBlankSqlChars, so C++ and SQL trimming
 * agree. The date readers share two regex fragments, and ParseDateAndTime underlies DayOfDateTime
 * and ParseDateTime.
 */
#include "vbrt/Vb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vb {

namespace {

// Banker's rounding: halves go to the even neighbour.
double RoundHalfEven(double v) {
    // Relies on the current rounding mode being the default: 2.5 gives 2, 3.5 gives 4, -0.5 gives
    // -0.
    double r = std::nearbyint(v);  // default FE_TONEAREST is half-to-even
    return r;
}

// Number parsing the way VB's implicit conversion reads a text (blanks around allowed, whole text must be a
// number).
bool ParseNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (ok) {
        *out = v;
        return true;
    }
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        qlonglong h = t.mid(2).toLongLong(&ok, 16);
        if (ok) {
            *out = static_cast<double>(h);
            return true;
        }
    }
    return false;
}

}  // namespace

double Val(const QString& text) {
    // Val skips blanks anywhere and reads as far as the characters form a number.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            s.append(c);
    // Hex and octal are read digit by digit up to the first character outside the base. "&HFFFF"
    // gives 65535, which fits 16 bits and comes back as -1; "&H10000" gives 65536 as a 32-bit
    // value.
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        // s has at least two characters here, because of the prefix check.
        const int base = s[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        qlonglong v = 0;
        int i = 2;
        for (; i < s.size(); ++i) {
            int d = -1;
            const QChar c = s[i].toUpper();
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                d = c.unicode() - '0';
            else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
                d = c.unicode() - 'A' + 10;
            if (d < 0 || d >= base) break;
            v = v * base + d;
            if (v > 0xFFFFFFFFLL) break;
        }
        // VB returns the 16- or 32-bit signed interpretation of hexadecimal literals.
        if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(v));
        return static_cast<double>(static_cast<int32_t>(v));
    }
    int i = 0;
    const int n = s.size();
    QString num;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) num.append(s[i++]);
    bool digits = false;
    // The unicode() < 128 test keeps out non-ASCII digits that QChar::isDigit accepts, such as
    // full-width ones.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        num.append(s[i++]);
        digits = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        num.append(s[i++]);
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            num.append(s[i++]);
            digits = true;
        }
    }
    if (!digits) return 0.0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') ||
                  s[i] == QLatin1Char('D'))) {
        int j = i + 1;
        QString ex = QStringLiteral("e");
        if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) ex.append(s[j++]);
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            ex.append(s[j++]);
            expDigits = true;
        }
        if (expDigits) num.append(ex);
    }
    bool ok = false;
    double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

// A null gives 0 here, where CDbl throws TypeMismatch.
double Val(const QVariant& value) {
    return value.isNull() ? 0.0 : Val(value.toString());
}

int16_t CInt(double value) {
    // NaN would pass both range comparisons, so it is refused first. Infinity fails the range
    // check.
    if (std::isnan(value)) throw Overflow();
    const double r = RoundHalfEven(value);
    // The range is checked after rounding: 32767.4 gives 32767, 32767.5 rounds to 32768 and
    // overflows, and -32768.5 rounds to the even -32768 and passes.
    if (r < -32768.0 || r > 32767.0) throw Overflow();
    return static_cast<int16_t>(r);
}

int32_t CLng(double value) {
    if (std::isnan(value)) throw Overflow();
    const double r = RoundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) throw Overflow();
    return static_cast<int32_t>(r);
}

double CDbl(const QVariant& value) {
    // Null and invalid values are a type mismatch, not 0.
    if (value.isNull() || !value.isValid()) throw TypeMismatch();
    switch (value.typeId()) {
        case QMetaType::Bool:
            // True converts to -1, as in VB.
            return value.toBool() ? -1.0 : 0.0;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        // Strings and every other type go through ParseNumber; text that is not wholly a number
        // throws.
        default: {
            double d = 0;
            if (!ParseNumber(value.toString(), &d)) throw TypeMismatch();
            return d;
        }
    }
}

int16_t CInt(const QVariant& value) {
    return CInt(CDbl(value));
}
int32_t CLng(const QVariant& value) {
    return CLng(CDbl(value));
}

bool CBool(const QVariant& value) {
    // "true" and "false" in any case, with blanks around, are read before the numeric rule. "0"
    // gives false, "2" gives true, and "yes" throws TypeMismatch from CDbl.
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    return CDbl(value) != 0.0;
}

namespace {

// Shows value at `digits` significant digits. With 15 digits, 123.456 has exp10 2, so 12 decimals
// are printed and the trailing zeros chopped, giving "123.456". 1e15 reaches the digit count and
// prints "1E+15". 1.5e-7 has exp10 -7, is printed in 'e' form, and becomes "1.5E-07".
QString FormatSignificant(double value, int digits) {
    if (value == 0.0) return QStringLiteral("0");
    if (std::isinf(value) || std::isnan(value)) return QString::number(value);
    const double a = std::fabs(value);
    const int exp10 = static_cast<int>(std::floor(std::log10(a)));
    // VB switches to exponent form at 1E+15 (Double) / 1E+7 (Single) and below 1E-5 roughly.
    QString out;
    if (exp10 >= digits || exp10 < -5) {
        QString m = QString::number(value, 'e', digits - 1);  // d.ddddde+XX
        const int e = m.indexOf(QLatin1Char('e'));
        QString mant = m.left(e);
        QString ex = m.mid(e + 1);
        if (mant.contains(QLatin1Char('.'))) {
            while (mant.endsWith(QLatin1Char('0'))) mant.chop(1);
            if (mant.endsWith(QLatin1Char('.'))) mant.chop(1);
        }
        // The exponent is rewritten with an explicit sign and at least two digits, whatever width
        // QString::number gave it.
        const int ev = ex.toInt();
        out = mant + QLatin1Char('E') + (ev < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
              QString::number(std::abs(ev)).rightJustified(2, QLatin1Char('0'));
        return out;
    }
    const int decimals = std::max(0, digits - 1 - exp10);
    out = QString::number(value, 'f', decimals);
    if (out.contains(QLatin1Char('.'))) {
        while (out.endsWith(QLatin1Char('0'))) out.chop(1);
        if (out.endsWith(QLatin1Char('.'))) out.chop(1);
    }
    // A negative value that rounds to zero at these decimals prints as "0".
    if (out == QLatin1String("-0")) out = QStringLiteral("0");
    return out;
}

}  // namespace

// The float widens exactly to a double, and 7 digits hide its binary tail. 0.1f is
// 0.100000001490116 as a double but prints "0.1".
QString CStrSingle(float value) {
    return FormatSignificant(static_cast<double>(value), 7);
}
QString CStrDouble(double value) {
    return FormatSignificant(value, 15);
}

// Only Double, Float and Bool get VB's forms; ints and strings use QVariant's own text.
QString CStr(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
        case QMetaType::Double:
            return CStrDouble(value.toDouble());
        case QMetaType::Float:
            return CStrSingle(value.toFloat());
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

// Unlike CStr, a Bool or Float goes through toString here, so true gives "true".
QString Text(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    if (value.typeId() == QMetaType::Double) return CStrDouble(value.toDouble());
    return value.toString();
}

// A surrogate pair counts once and a lone surrogate counts as one character: "a😀" is 3 UTF-16
// units and Len 2.
int Len(const QString& text) {
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

namespace {
// Index in UTF-16 units of the code point `count` characters in.
int UnitsFor(const QString& text, int count) {
    int i = 0;
    int n = 0;
    // Stops at the end of the text, so a count beyond the length gives text.size() and Left
    // returns the whole text.
    while (i < text.size() && n < count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++i;
        ++n;
    }
    return i;
}
}  // namespace

QString Left(const QString& text, int count) {
    if (count <= 0) return QString();
    return text.left(UnitsFor(text, count));
}

QString Right(const QString& text, int count) {
    if (count <= 0) return QString();
    // Counts from the left: for "a😀b" and count 2, len is 3, UnitsFor(text, 1) is 1, and mid(1)
    // gives "😀b".
    const int len = Len(text);
    if (count >= len) return text;
    return text.mid(UnitsFor(text, len - count));
}

QString Mid(const QString& text, int start1, int count) {
    // A start below 1 is taken as 1. A start past the end gives an empty result, and a negative
    // count means the rest of the text.
    if (start1 < 1) start1 = 1;
    const int from = UnitsFor(text, start1 - 1);
    if (count < 0) return text.mid(from);
    const QString rest = text.mid(from);
    return rest.left(UnitsFor(rest, count));
}

// Only the ASCII space is trimmed; a tab or a wide blank stays, unlike TrimKeyBlanks.
QString LTrim(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    return text.mid(i);
}

QString RTrim(const QString& text) {
    int j = text.size();
    while (j > 0 && text[j - 1] == QLatin1Char(' ')) --j;
    return text.left(j);
}

QString Trim(const QString& text) {
    return LTrim(RTrim(text));
}

namespace {
// Every white space character of the basic plane (Unicode's White_Space, as QChar::isSpace reads it).
constexpr char16_t kKeyBlanks[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                   0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                   0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
}  // namespace

// A linear scan of the table, which holds only basic-plane code units.
bool IsKeyBlank(QChar c) {
    for (char16_t b : kKeyBlanks)
        if (c.unicode() == b) return true;
    return false;
}

QString TrimKeyBlanks(const QString& text) {
    int i = 0, j = text.size();
    while (i < j && IsKeyBlank(text[i])) ++i;
    while (j > i && IsKeyBlank(text[j - 1])) --j;
    return text.mid(i, j - i);
}

bool HasKeyBlankAtEnd(const QString& text) {
    // True when either the first or the last character is a key blank.
    return !text.isEmpty() && (IsKeyBlank(text.front()) || IsKeyBlank(text.back()));
}

// Writes the table's codes in decimal and in table order, ending with 12288 for U+3000, so an SQL
// trim strips the same set as TrimKeyBlanks.
QString KeyBlankSqlChars() {
    QStringList codes;
    for (char16_t b : kKeyBlanks) codes << QString::number(int(b));
    return QStringLiteral("char(%1)").arg(codes.join(QLatin1Char(',')));
}

bool IsKeyControl(QChar c) {
    const QChar::Category k = c.category();
    // Other_Control covers tab, the line ends and U+0085. The two separators are U+2028 and
    // U+2029.
    return k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
}

bool HasKeyControl(const QString& text) {
    // The ends are trimmed first, so "12\t" holds no control and "1\t2" does.
    for (const QChar c : TrimKeyBlanks(text))
        if (IsKeyControl(c)) return true;
    return false;
}

namespace {

// The text without the blanks at its ends: the blanks a key is trimmed of (IsKeyBlank), a wide or no-break
// one as well as a tab or a line end, so that a box is empty, or holds a number, by the one rule.
QStringView Core(const QString& text) {
    // The same trim as TrimKeyBlanks, returned as a view into text with no copy; text must outlive
    // it.
    qsizetype from = 0, to = text.size();
    while (from < to && IsKeyBlank(text.at(from))) ++from;
    while (to > from && IsKeyBlank(text.at(to - 1))) --to;
    return QStringView(text).mid(from, to - from);
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

bool IsWholeNumberText(const QString& text, int low) {
    QStringView core = Core(text);
    // The number of digits is not limited, so "99999999999" counts as number text even though
    // WholeNumber refuses it as out of range.
    if (low < 0 && core.startsWith(QLatin1Char('-'))) core = core.mid(1);
    return !core.isEmpty() && std::all_of(core.begin(), core.end(), IsAsciiDigit);
}

std::optional<double> DecimalNumber(const QString& text) {
    const QStringView core = Core(text);
    // "-.5" gives -0.5, while ".", "1.2.3" and "+5" give no number, as does a lone "-" with no
    // digits.
    qsizetype i = core.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, points = 0;
    for (; i < core.size(); ++i) {
        const QChar c = core.at(i);
        if (c == QLatin1Char('.')) {
            if (++points > 1) return std::nullopt;
        } else if (IsAsciiDigit(c)) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    bool ok = false;
    const double v = core.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<int> WholeNumber(const QString& text, int low, int high) {
    const QStringView core = Core(text);
    qsizetype from = 0;
    const qsizetype to = core.size();
    if (from == to) return std::nullopt;
    const bool negative = core.at(from) == QLatin1Char('-');
    if (negative) {
        // A minus is refused outright where low is not negative: "-0" with low 0 is no number.
        if (low >= 0) return std::nullopt;
        ++from;
    }
    if (from == to) return std::nullopt;
    long long value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = core.at(i);
        if (!IsAsciiDigit(c)) return std::nullopt;
        // Leading zeros are allowed, so "007" gives 7. value never exceeds 1e11 before this line,
        // so value * 10 + 9 fits a long long.
        value = value * 10 + (c.unicode() - '0');
        // Far beyond any int: stop before the sum itself overflows.
        if (value > 100000000000LL) return std::nullopt;
    }
    if (negative) value = -value;
    // The range is checked after the sign is applied: "-40000" with low -32768 gives no number,
    // never -32768.
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

QString CutToWidth(const QString& text, int width) {
    // A negative width means no limit. Otherwise the text is cut by code points through Left, and
    // width 0 gives an empty text.
    if (width < 0) return text;
    return Left(text, width);
}

QString FormatDate(const QDateTime& value, const QString& pattern) {
    if (!value.isValid()) return QString();
    return FormatDate(value.date(), value.time(), pattern);
}

QString FormatDate(const QDate& date, const QTime& time, const QString& pattern) {
    if (!date.isValid() || !time.isValid()) return QString();
    // Tokens are matched in lower case, so "YYYY" works, but literal characters are copied from
    // the original pattern with their case.
    const QString p = pattern.toLower();
    // The patterns the system uses; "mm" right after "hh" or before ":ss" means minutes.
    QString out;
    int i = 0;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    bool lastWasHour = false;
    while (i < p.size()) {
        auto starts = [&](const char* tok) { return p.mid(i).startsWith(QLatin1String(tok)); };
        // Longer tokens are tried first ("yyyy" before "yy", "mm" before "m"), so "yyyy" never
        // prints as two "yy".
        if (starts("yyyy")) {
            out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            i += 4;
            lastWasHour = false;
        } else if (starts("yy")) {
            out += two(date.year() % 100);
            i += 2;
            lastWasHour = false;
        } else if (starts("mm") || starts("nn")) {
            // In "hh:mm" the ':' leaves lastWasHour set, so "mm" prints minutes. In "yyyy-mm-dd"
            // the '-' clears it, so "mm" prints the month, and "mm:ss" prints minutes through the
            // lookahead.
            const bool minutes = starts("nn") || lastWasHour || p.mid(i + 2).startsWith(QLatin1String(":ss"));
            out += minutes ? two(time.minute()) : two(date.month());
            i += 2;
            lastWasHour = false;
        } else if (starts("m")) {
            // A single "m" has no ":ss" lookahead and prints minutes only right after an hour
            // token.
            out += lastWasHour ? QString::number(time.minute()) : QString::number(date.month());
            i += 1;
            lastWasHour = false;
        } else if (starts("dd")) {
            out += two(date.day());
            i += 2;
            lastWasHour = false;
        } else if (starts("d")) {
            out += QString::number(date.day());
            i += 1;
            lastWasHour = false;
        } else if (starts("hh")) {
            out += two(time.hour());
            i += 2;
            lastWasHour = true;
        } else if (starts("h")) {
            out += QString::number(time.hour());
            i += 1;
            lastWasHour = true;
        } else if (starts("ss")) {
            out += two(time.second());
            i += 2;
            lastWasHour = false;
        } else {
            out += pattern[i];
            if (pattern[i] != QLatin1Char(':')) lastWasHour = false;
            ++i;
        }
    }
    return out;
}

QString FormatDate(const QDate& value, const QString& pattern) {
    // Midnight stands in for the time, so time tokens print zeros.
    return FormatDate(value, QTime(0, 0), pattern);
}

namespace {

// The date forms: "yyyy-m-d" (also with '/' or '.') and "m/d/yyyy". Captures year, month, day.
constexpr char kDateForm[] = "(?:(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})|(\\d{1,2})/(\\d{1,2})/(\\d{4}))";
// "h:mm" or "h:mm:ss". Captures hour, minute, second.
constexpr char kTimeForm[] = "(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?";

QDate DateOf(const QRegularExpressionMatch& m) {
    // Group 1 holds a year only in the year-first form (groups 1 to 3). Otherwise the form is
    // m/d/yyyy, with year, month and day in groups 6, 4 and 5. A month of 13 gives an invalid
    // QDate.
    if (!m.captured(1).isEmpty())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return QDate(m.captured(6).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
}

QTime TimeOf(const QRegularExpressionMatch& m, int first) {
    // first is the index of the hour group; a missing seconds group reads as 0, and an hour of 25
    // gives an invalid QTime.
    return QTime(m.captured(first).toInt(), m.captured(first + 1).toInt(),
                 m.captured(first + 2).isEmpty() ? 0 : m.captured(first + 2).toInt());
}

}  // namespace

// Each reader takes the whole text (blanks around it allowed): a text that only begins like a date or a
// time is none, so nothing after a valid-looking start can ride along into a statement.
QDate ParseDate(const QString& text) {
    // Built once on the first call and anchored at both ends, with blanks allowed around the form.
    static const QRegularExpression whole(QStringLiteral("^\\s*%1\\s*$").arg(QLatin1String(kDateForm)));
    const auto m = whole.match(text);
    return m.hasMatch() ? DateOf(m) : QDate();
}

QTime ParseTime(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\s*%1\\s*$").arg(QLatin1String(kTimeForm)));
    const auto m = whole.match(text);
    return m.hasMatch() ? TimeOf(m, 1) : QTime();
}

bool ParseDateAndTime(const QString& text, QDate* date, QTime* time) {
    static const QRegularExpression whole(
        QStringLiteral("^\\s*%1(?:\\s+%2)?\\s*$").arg(QLatin1String(kDateForm), QLatin1String(kTimeForm)));
    const auto m = whole.match(text);
    if (!m.hasMatch()) return false;
    const QDate d = DateOf(m);
    // The regex only checks digit counts, so ranges are checked here through QDate's validity.
    if (!d.isValid()) return false;
    QTime t(0, 0);
    // The time groups start at 7 because the date form has six groups. Without a time, the time is
    // midnight.
    if (!m.captured(7).isEmpty()) {
        t = TimeOf(m, 7);
        if (!t.isValid()) return false;
    }
    *date = d;
    *time = t;
    return true;
}

QDate DayOfDateTime(const QString& text) {
    QDate d;
    QTime t;
    return ParseDateAndTime(text, &d, &t) ? d : QDate();
}

QDateTime ParseDateTime(const QString& text) {
    QDate d;
    QTime t;
    return ParseDateAndTime(text, &d, &t) ? QDateTime(d, t) : QDateTime();
}

bool IsDate(const QString& text) {
    // Only the date-alone forms count: a text with a time after the date is not a date here.
    return ParseDate(text).isValid();
}

}  // namespace vb
