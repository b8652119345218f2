#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

// Clock times of swipes and registrations: "h:mm" or "h:mm:ss". Hours 24–47 mean the next day, so a moment
// is a date plus the seconds since its midnight, which may pass one day.
namespace clocktime {

// The number written in count ASCII digits of text from index from (the caller checks the length), or -1
// when any of them is no digit.
int Digits(const QString& text, int from, int count);

// The Julian day number of a "yyyy-mm-dd" text; nullopt for any other text.
std::optional<int64_t> JulianDay(const QString& date);

// Seconds since midnight, or -1 when the text is no clock time. Hours up to 99 are accepted.
int Seconds(const QString& text);

// "hh:mm" of a second of the day, with ":ss" appended when the seconds are not 0.
QString Text(int secondOfDay);

// "hh:mm:ss" of a second of the day. As an end bound it keeps a stored "hh:mm:ss" of that very moment inside,
// which "hh:mm" would not (the shorter text sorts first).
QString FullText(int secondOfDay);

// A moment in absolute terms: the date and the second of that day (0 to 86399).
struct Moment {
    QDate date;
    int second = 0;
    bool operator<(const Moment& o) const { return date < o.date || (date == o.date && second < o.second); }
    bool operator==(const Moment& o) const { return date == o.date && second == o.second; }
    bool operator<=(const Moment& o) const { return !(o < *this); }
};

// The moment of a date text ("yyyy-mm-dd") and a clock time, carried into later days when the hours pass 23.
// An invalid date means the texts are no moment.
Moment At(const QString& date, const QString& time);

}  // namespace clocktime
