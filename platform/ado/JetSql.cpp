#include "ado/JetSql.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "ado/Error.h"
#include "vbrt/Vb.h"

namespace ado {

namespace {

QString Two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// A #…# literal as quoted canonical text. Accepts dates (yyyy-m-d, yyyy/m/d, m/d/yyyy), times (h:mm, h:mm:ss)
// and both together.
QString DateLiteral(const QString& body) {
    const QString t = body.trimmed();
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    auto m = timeOnly.match(t);
    if (m.hasMatch()) {
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
        const bool sec = !m.captured(3).isEmpty();
        const int s = sec ? m.captured(3).toInt() : 0;
        if (h > 23 || mi > 59 || s > 59) throw Error(hr::SyntaxError, QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(body));
        return QLatin1Char('\'') + Two(h) + QLatin1Char(':') + Two(mi) + (sec ? QLatin1Char(':') + Two(s) : QString()) + QLatin1Char('\'');
    }
    static const QRegularExpression dateTime(
        QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    static const QRegularExpression usDate(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    int y = 0, mo = 0, d = 0;
    int timeCap = 0;
    m = dateTime.match(t);
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
        timeCap = 4;
    } else {
        m = usDate.match(t);
        if (!m.hasMatch())
            throw Error(hr::SyntaxError, QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(body));
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        timeCap = 4;
    }
    if (!QDate::isValid(y, mo, d))
        throw Error(hr::SyntaxError, QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(body));
    QString out = QString::number(y).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + Two(mo) + QLatin1Char('-') + Two(d);
    if (!m.captured(timeCap).isEmpty()) {
        const int h = m.captured(timeCap).toInt(), mi = m.captured(timeCap + 1).toInt();
        const int s = m.captured(timeCap + 2).isEmpty() ? 0 : m.captured(timeCap + 2).toInt();
        if (h > 23 || mi > 59 || s > 59)
            throw Error(hr::SyntaxError, QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(body));
        // A midnight time part is dropped, as Jet shows a date value.
        if (h || mi || s) out += QLatin1Char(' ') + Two(h) + QLatin1Char(':') + Two(mi) + QLatin1Char(':') + Two(s);
    }
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Jet compares text without regard to ASCII case everywhere, also where one side is an expression
// (left(F_Spell,2)='ZS'). SQLite would compare such an expression byte for byte, so a literal that holds a
// letter carries the text collation; one without letters (dates, times, digits) cannot differ in case and
// is left as it is, so indexes on binary columns stay usable.
constexpr const char* kTextCollation = " COLLATE JETTEXT ";

bool HasAsciiLetter(const QString& s) {
    for (QChar c : s) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return true;
    }
    return false;
}

// A quoted literal as SQLite reads the text it holds. SQLite ends a statement's text at a NUL, so a value
// holding one (another program stored it; a statement quotes it back) is written as the text its bytes
// spell instead: the statement then means that value, rather than failing for whoever's row holds it.
QString ExactLiteral(const QString& literal) {
    if (!literal.contains(QChar(0))) return literal;
    const QString text = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(text.toUtf8().toHex().toUpper()));
}

// Rewrites the unquoted parts of a statement.
QString RewritePlain(const QString& plain) {
    if (plain.isEmpty()) return plain;
    QString s = plain;
    // Quick exits keep the common path cheap.
    if (s.contains(QLatin1Char('&'))) s.replace(QLatin1Char('&'), QLatin1String("||"));
    static const QRegularExpression deleteStar(QStringLiteral("\\bdelete\\s+\\*\\s*from\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression topN(QStringLiteral("\\bselect\\s+top\\s+(\\d+)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trueFalse(QStringLiteral("\\b(true|false)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression modOp(QStringLiteral("\\bmod\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString lower = s.toLower();
    if (lower.contains(QLatin1String("delete"))) s.replace(deleteStar, QStringLiteral("delete from"));
    if (lower.contains(QLatin1String("true")) || lower.contains(QLatin1String("false"))) {
        QString out;
        qsizetype last = 0;
        auto it = trueFalse.globalMatch(s);
        while (it.hasNext()) {
            auto m = it.next();
            out += s.mid(last, m.capturedStart() - last);
            out += m.captured(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("-1")
                                                                                         : QStringLiteral("0");
            last = m.capturedEnd();
        }
        out += s.mid(last);
        s = out;
    }
    if (lower.contains(QLatin1String(" mod "))) s.replace(modOp, QStringLiteral("%"));
    // LEFT and RIGHT are join keywords to SQLite; Jet's functions of those names are registered under others.
    static const QRegularExpression leftRight(QStringLiteral("\\b(left|right)\\s*\\("),
                                              QRegularExpression::CaseInsensitiveOption);
    if (lower.contains(QLatin1String("left")) || lower.contains(QLatin1String("right")))
        s.replace(leftRight, QStringLiteral("jet\\1("));
    return s;
}

}  // namespace

namespace {

bool IsNameChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 0x80;
}

bool IsDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The first word of a statement, past blanks, comments and opening brackets, in lower case.
QString FirstWord(const QString& sql, qsizetype* from) {
    qsizetype i = *from;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && (sql[i].isSpace() || sql[i] == QLatin1Char('('))) ++i;
        if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i + 2);
            i = e < 0 ? n : e + 1;
        } else {
            break;
        }
    }
    const qsizetype start = i;
    while (i < n && IsNameChar(sql[i])) ++i;
    *from = i;
    return sql.mid(start, i - start).toLower();
}

// Whether a statement reads or writes rows, so that its values may be parameters. Definitions (a view's, an
// index's condition), pragmas and the like take no parameters and keep their literals.
bool IsDataStatement(const QString& sql) {
    qsizetype at = 0;
    QString word = FirstWord(sql, &at);
    if (word == QLatin1String("explain")) {
        word = FirstWord(sql, &at);
        if (word == QLatin1String("query")) {
            FirstWord(sql, &at);  // "plan"
            word = FirstWord(sql, &at);
        }
    }
    return word == QLatin1String("select") || word == QLatin1String("insert") ||
           word == QLatin1String("update") || word == QLatin1String("delete") ||
           word == QLatin1String("replace") || word == QLatin1String("with") ||
           word == QLatin1String("values");
}

bool IsHexText(const QString& s) {
    if (s.size() % 2) return false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
    }
    return true;
}

// A literal taken out of the text: where its parameter goes in the output, and what to write there
// instead when it cannot be a parameter.
struct Hole {
    qsizetype at;
    int index;  // into the literals, in order of first appearance
    QString literal;
};

struct Translation {
    QString text;
    std::vector<Literal> literals;
    int firstLiteral = 1;
};

Translation Translate(const QString& sql, bool bind, int maxParameters) {
    Translation result;
    // Fast path: nothing Jet-specific in the text, and no literal to take out.
    bool special = false;
    for (QChar c : sql) {
        const ushort u = c.unicode();
        if (u == '#' || u == '&' || u == '"' || u == '\'') {
            special = true;
            break;
        }
    }
    const QString lower = sql.toLower();
    if (!special && !lower.contains(QLatin1String("delete")) && !lower.contains(QLatin1String("true")) &&
        !lower.contains(QLatin1String("false")) && !lower.contains(QLatin1String(" top ")) &&
        !lower.contains(QLatin1String(" mod ")) && !lower.contains(QLatin1String("left")) &&
        !lower.contains(QLatin1String("right"))) {
        result.text = sql;
        return result;
    }
    bind = bind && IsDataStatement(sql);

    QString out;
    out.reserve(sql.size() + 16);
    QString plain;
    QString topLimit;  // "select top n" becomes a LIMIT at the end
    std::vector<Hole> holes;
    QHash<QString, int> seen;  // a value met again is the same parameter
    int callerParameters = 0;  // the highest number the caller's own parameters take, as SQLite numbers them
    QHash<QString, int> named;
    bool marked = false;  // the comment before the next literal marks it as the program's constant
    const int n = sql.size();
    int i = 0;
    auto flushPlain = [&]() {
        static const QRegularExpression topN(QStringLiteral("\\bselect\\s+top\\s+(\\d+)\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (plain.isEmpty()) return;
        auto m = topN.match(plain);
        if (m.hasMatch() && topLimit.isEmpty()) {
            topLimit = m.captured(1);
            plain.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("select "));
        }
        out += RewritePlain(plain);
        plain.clear();
        marked = false;
    };
    // A value: a parameter where the statement takes one, else its literal; a lettered text in the text
    // collation either way.
    auto value = [&](const QString& text, const QString& literal, bool collate) {
        if (bind && !marked) {
            auto it = seen.constFind(text);
            int index;
            if (it != seen.constEnd()) {
                index = *it;
            } else {
                index = static_cast<int>(result.literals.size());
                seen.insert(text, index);
                result.literals.push_back({text.toUtf8(), false});
            }
            holes.push_back({out.size(), index, ExactLiteral(literal)});
        } else {
            out += ExactLiteral(literal);
        }
        if (collate) out += QLatin1String(kTextCollation);
        marked = false;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n) throw Error(hr::SyntaxError, QStringLiteral("Syntax error: unterminated string in query expression."));
            const QString literal = sql.mid(i, j - i + 1);
            // X'…' is a blob: bound as its bytes, or left for SQLite to refuse when it spells none.
            const qsizetype p = plain.size();
            const QChar before = p >= 2 ? plain[p - 2] : p == 1 && !out.isEmpty() ? out.back() : QChar(' ');
            if (p >= 1 && (plain[p - 1] == QLatin1Char('x') || plain[p - 1] == QLatin1Char('X')) &&
                !IsNameChar(before)) {
                const QChar x = plain[p - 1];
                plain.chop(1);
                const bool keep = marked && plain.isEmpty();
                flushPlain();
                const QString hex = literal.mid(1, literal.size() - 2);
                if (bind && !keep && IsHexText(hex)) {
                    const int index = static_cast<int>(result.literals.size());
                    result.literals.push_back({QByteArray::fromHex(hex.toLatin1()), true});
                    holes.push_back({out.size(), index, x + literal});
                } else {
                    out += x + literal;
                }
                i = j + 1;
                continue;
            }
            flushPlain();
            value(literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")),
                  literal, HasAsciiLetter(literal));
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            // Jet reads a double-quoted text as a string literal.
            flushPlain();
            int j = i + 1;
            QString body;
            while (j < n) {
                if (sql[j] == QLatin1Char('"')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('"')) {
                        body += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += sql[j];
                ++j;
            }
            if (j >= n) throw Error(hr::SyntaxError, QStringLiteral("Syntax error: unterminated string in query expression."));
            value(body, Quote(body), HasAsciiLetter(body));
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            flushPlain();
            const int j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0) throw Error(hr::SyntaxError, QStringLiteral("Syntax error: unterminated name in query expression."));
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            flushPlain();
            const int j = sql.indexOf(QLatin1Char('#'), i + 1);
            if (j < 0) throw Error(hr::SyntaxError, QStringLiteral("Syntax error in date in query expression."));
            const QString literal = DateLiteral(sql.mid(i + 1, j - i - 1));
            value(literal.mid(1, literal.size() - 2), literal, false);
            i = j + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // A comment goes as it is; the constant mark marks the literal right after it.
            flushPlain();
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            const int j = e < 0 ? n : e + 2;
            const QString comment = sql.mid(i, j - i);
            out += comment;
            marked = comment == QLatin1String(kConstantMark);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            flushPlain();
            const int e = sql.indexOf(QLatin1Char('\n'), i + 2);
            const int j = e < 0 ? n : e + 1;
            out += sql.mid(i, j - i);
            i = j;
        } else if (bind &&
                   (c == QLatin1Char('?') ||
                    ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n &&
                     IsNameChar(sql[i + 1]) && (plain.isEmpty() || !IsNameChar(plain.back()))))) {
            // The caller's own parameters, numbered as SQLite numbers them and written with their numbers,
            // so the literals' parameters after them change none of the caller's.
            flushPlain();
            int j = i + 1;
            int number;
            if (c == QLatin1Char('?')) {
                while (j < n && IsDigit(sql[j])) ++j;
                number = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : callerParameters + 1;
            } else {
                while (j < n && IsNameChar(sql[j])) ++j;
                const QString name = sql.mid(i, j - i);
                auto it = named.constFind(name);
                number = it != named.constEnd() ? *it : callerParameters + 1;
                named.insert(name, number);
            }
            callerParameters = std::max(callerParameters, number);
            out += QLatin1Char('?') + QString::number(number);
            i = j;
        } else {
            plain += c;
            ++i;
        }
    }
    flushPlain();
    if (!holes.empty()) {
        // SQLite takes parameters up to a limit: the values past it stay literals.
        const int room = maxParameters - callerParameters;
        result.firstLiteral = callerParameters + 1;
        QString filled;
        filled.reserve(out.size() + static_cast<qsizetype>(holes.size()) * 5);
        qsizetype last = 0;
        for (const Hole& h : holes) {
            filled += QStringView(out).mid(last, h.at - last);
            if (h.index < room)
                filled += QLatin1Char('?') + QString::number(result.firstLiteral + h.index);
            else
                filled += h.literal;
            last = h.at;
        }
        filled += QStringView(out).mid(last);
        out = std::move(filled);
        if (static_cast<int>(result.literals.size()) > std::max(room, 0))
            result.literals.resize(static_cast<size_t>(std::max(room, 0)));
    }
    if (!topLimit.isEmpty()) {
        QString t = out.trimmed();
        while (t.endsWith(QLatin1Char(';'))) t.chop(1);
        out = t + QStringLiteral(" LIMIT ") + topLimit;
    }
    result.text = std::move(out);
    return result;
}

}  // namespace

QString TranslateJet(const QString& sql) {
    return Translate(sql, false, 0).text;
}

JetStatement TranslateStatement(const QString& sql, int maxParameters) {
    Translation t = Translate(sql, true, maxParameters);
    return {t.text.toUtf8(), t.firstLiteral, std::move(t.literals)};
}

QString Constants(const QString& fragment) {
    QString out;
    out.reserve(fragment.size() + 32);
    const qsizetype n = fragment.size();
    qsizetype i = 0;
    // The literal that starts at i, whole (to its end, or to the fragment's end when it has none).
    auto literalEnd = [&](QChar close) {
        qsizetype j = i + 1;
        while (j < n) {
            if (fragment[j] == close) {
                if (close != QLatin1Char('#') && j + 1 < n && fragment[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = fragment[i];
        qsizetype j = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('#')) {
            out += QLatin1String(kConstantMark);
            j = literalEnd(c);
        } else if (c == QLatin1Char('[')) {
            const qsizetype e = fragment.indexOf(QLatin1Char(']'), i + 1);
            j = e < 0 ? n : e + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && fragment[i + 1] == QLatin1Char('*')) {
            const qsizetype e = fragment.indexOf(QLatin1String("*/"), i + 2);
            j = e < 0 ? n : e + 2;
        }
        out += QStringView(fragment).mid(i, j - i);
        i = j;
    }
    return out;
}

QString Quote(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : value) {
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString Placeholders(qsizetype count) {
    QString out;
    out.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

}  // namespace ado
