#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Overtime registrations checked against the swipes (F_KQCheck not 0). A registration opens a daily window
// from its start time to its re-check time (across midnight when the re-check time is not later) on every
// day of its dates, each window clipped to the whole span from the start date and time to the re-check date
// and time. A window's presence runs from the first to the last swipe found from an hour before it to an
// hour after it; the window clipped to the presence is worked, and each day gets the parts that fall on it.
// Moments are seconds since the start of the Julian day numbering.
namespace recheck {

// How far before a window's start and after its end its swipes are looked for.
constexpr int64_t kReachSeconds = 3600;

struct Registration {
    QString DateFr, TimeFr, DateTo, TimeTo;
};

struct Window {
    int64_t From = 0, To = 0;
};

// The moment of a stored swipe: a "yyyy-mm-dd" date and an "hh:mm" or "hh:mm:ss" time; nullopt otherwise.
std::optional<int64_t> SwipeMoment(const QString& date, const QString& time);

// The registration's clipped windows that have a part on the days firstDay..lastDay, in time order. None
// when its dates or times do not read.
std::vector<Window> Windows(const Registration& r, int64_t firstDay, int64_t lastDay);

// The worked hours the windows give the day. swipes: the employee's swipe moments in ascending order,
// holding at least every swipe within reach of the windows.
double HoursOnDay(const std::vector<Window>& windows, int64_t day, const std::vector<int64_t>& swipes);

}  // namespace recheck
