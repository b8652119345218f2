/*
 * Reads and writes clock times and ISO dates. Digits reads fixed-width runs of digits. JulianDay
 * and Seconds turn texts into numbers, and Text and FullText write a second of the day back as
 * text. At joins a date text and a clock time into a Moment, moving whole days out of the seconds.
 */
#include "records/ClockTime.h"

#include <QRegularExpression>

#include "vbrt/Vb.h"

namespace clocktime {

// Builds the value one decimal digit at a time, so Digits("2024-05-09", 5, 2) gives 5. No index is
// checked against the text's length.
int Digits(const QString& text, int from, int count) {
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

std::optional<int64_t> JulianDay(const QString& date) {
    // The length and the two dashes are checked first, so every index Digits reads below, 0 to 9,
    // lies inside the text.
    if (date.size() != 10 || date[4] != QLatin1Char('-') || date[7] != QLatin1Char('-')) return std::nullopt;
    const int y = Digits(date, 0, 4), m = Digits(date, 5, 2), d = Digits(date, 8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    const QDate q(y, m, d);
    // QDate turns away days that have the right shape but do not exist, so "2023-02-30" gives
    // nullopt.
    if (!q.isValid()) return std::nullopt;
    return q.toJulianDay();
}

int Seconds(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch()) return -1;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // Only minutes and seconds have a ceiling. The regex lets hours run to 99, so "25:30" gives
    // 91800.
    if (mi > 59 || s > 59) return -1;
    return h * 3600 + mi * 60 + s;
}

QString Text(int secondOfDay) {
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    // Hours are not wrapped at 24, so 91800 writes as "25:30".
    QString t = two(secondOfDay / 3600) + QLatin1Char(':') + two(secondOfDay / 60 % 60);
    if (secondOfDay % 60) t += QLatin1Char(':') + two(secondOfDay % 60);
    return t;
}

QString FullText(int secondOfDay) {
    // The seconds are taken off before Text is called, so Text never adds its own ":ss". They are
    // then always added here: 30605 gives "08:30" plus ":05".
    return Text(secondOfDay - secondOfDay % 60) + QLatin1Char(':') +
           QString::number(secondOfDay % 60).rightJustified(2, QLatin1Char('0'));
}

Moment At(const QString& date, const QString& time) {
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const int s = Seconds(time);
    if (s < 0 || !isoDate.match(date).hasMatch()) return {};
    const QDate d = vb::ParseDate(date);
    if (!d.isValid()) return {};
    // Whole days leave the seconds and go onto the date. For "25:30" on 2024-03-01, s is 91800,
    // the date becomes 2024-03-02 and the second is 5400.
    return {d.addDays(s / 86400), s % 86400};
}

}  // namespace clocktime
