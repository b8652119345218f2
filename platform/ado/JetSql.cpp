#include "ado/JetSql.h"

#include <QRegularExpression>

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

QString TranslateJet(const QString& sql) {
    // Fast path: nothing Jet-specific in the text.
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
        !lower.contains(QLatin1String("right")))
        return sql;

    QString out;
    out.reserve(sql.size() + 16);
    QString plain;
    QString topLimit;  // "select top n" becomes a LIMIT at the end
    const int n = sql.size();
    int i = 0;
    auto flushPlain = [&]() {
        static const QRegularExpression topN(QStringLiteral("\\bselect\\s+top\\s+(\\d+)\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
        auto m = topN.match(plain);
        if (m.hasMatch() && topLimit.isEmpty()) {
            topLimit = m.captured(1);
            plain.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("select "));
        }
        out += RewritePlain(plain);
        plain.clear();
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            flushPlain();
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
            out += ExactLiteral(literal);
            if (HasAsciiLetter(literal)) out += QLatin1String(kTextCollation);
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
            out += ExactLiteral(Quote(body));
            if (HasAsciiLetter(body)) out += QLatin1String(kTextCollation);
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
            out += DateLiteral(sql.mid(i + 1, j - i - 1));
            i = j + 1;
        } else {
            plain += c;
            ++i;
        }
    }
    flushPlain();
    if (!topLimit.isEmpty()) {
        QString t = out.trimmed();
        while (t.endsWith(QLatin1Char(';'))) t.chop(1);
        out = t + QStringLiteral(" LIMIT ") + topLimit;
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
