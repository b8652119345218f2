#include "records/RecheckOvertime.h"

#include <QDate>
#include <algorithm>

#include "records/ClockTime.h"

namespace recheck {

namespace {

constexpr int64_t kDay = 86400;

}  // namespace

std::optional<int64_t> SwipeMoment(const QString& date, const QString& time) {
    if (time.size() != 5 && time.size() != 8) return std::nullopt;
    if (time[2] != QLatin1Char(':') || (time.size() == 8 && time[5] != QLatin1Char(':'))) return std::nullopt;
    const int h = clocktime::Digits(time, 0, 2), m = clocktime::Digits(time, 3, 2),
              s = time.size() == 8 ? clocktime::Digits(time, 6, 2) : 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    const std::optional<int64_t> day = clocktime::JulianDay(date);
    if (!day) return std::nullopt;
    return *day * kDay + h * 3600 + m * 60 + s;
}

std::vector<Window> Windows(const Registration& r, int64_t firstDay, int64_t lastDay) {
    std::vector<Window> out;
    // An empty start time starts at midnight; an empty re-check time ends with the day.
    const QString fromText = r.TimeFr.trimmed(), toText = r.TimeTo.trimmed();
    const int from = clocktime::Seconds(fromText.isEmpty() ? QStringLiteral("0:00") : fromText);
    const int to = clocktime::Seconds(toText.isEmpty() ? QStringLiteral("24:00") : toText);
    const std::optional<int64_t> dateFr = clocktime::JulianDay(r.DateFr.trimmed()),
                                 dateTo = clocktime::JulianDay(r.DateTo.trimmed());
    if (from < 0 || to < 0 || !dateFr || !dateTo) return out;
    const int64_t length = to > from ? to - from : to - from + kDay;
    const int64_t spanFrom = *dateFr * kDay + from, spanTo = *dateTo * kDay + to;
    // A window opening this many days before a day can still reach it (times run to 99 hours).
    const int64_t back = (from + length) / kDay + 1;
    for (int64_t d = std::max(*dateFr, firstDay - back); d <= std::min(*dateTo, lastDay); ++d) {
        const int64_t a = std::max(d * kDay + from, spanFrom), b = std::min(d * kDay + from + length, spanTo);
        if (a >= b || b <= firstDay * kDay || a >= (lastDay + 1) * kDay) continue;
        out.push_back({a, b});
    }
    return out;
}

double HoursOnDay(const std::vector<Window>& windows, int64_t day, const std::vector<int64_t>& swipes) {
    int64_t seconds = 0;
    for (const Window& w : windows) {
        const auto first = std::lower_bound(swipes.begin(), swipes.end(), w.From - kReachSeconds);
        const auto end = std::upper_bound(first, swipes.end(), w.To + kReachSeconds);
        if (end - first < 2) continue;
        // The window clipped to the presence, then to the day (a day's part ends at the next midnight).
        const int64_t a = std::max({w.From, *first, day * kDay});
        const int64_t b = std::min({w.To, *(end - 1), (day + 1) * kDay});
        if (b > a) seconds += b - a;
    }
    return static_cast<double>(seconds) / 3600.0;
}

}  // namespace recheck
