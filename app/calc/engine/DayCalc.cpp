/*
 * Computes one employee's day from its roster entry, reading only through the DaySource. CalcDay
 * clears the day and then branches. A rest day only takes the rest name as its type. Any other
 * entry runs the leave, field-work and shift steps in that order, and the overtime step runs in
 * both cases. The order matters: ShiftStep reads the IsWQ and Cancel flags that FieldWorkStep
 * sets, and it keeps any type LeaveStep chose. Times are handled as minutes from the day's
 * midnight, while swipes arrive as clock texts that PlaceSwipe turns back into moments.
 */
#include "calc/engine/DayCalc.h"

#include <QDate>
#include <algorithm>
#include <cmath>

#include "records/ClockTime.h"
#include "vbrt/Vb.h"

namespace daycalc {

namespace {

// Even indices are on-duty: IN1=0, IN2=2, IN3=4 and ZLIN=6.
bool IsOnDuty(int slot) {
    return slot % 2 == 0;
}

// Where a swipe found in [from, to] by its time of day lies: the first such moment for an on-duty slot
// (earliest swipe), the last for an off-duty one (latest swipe). Both day sources report only the time
// of day, as the swipe register does, so both place it the same way.
std::optional<CalcMoment> PlaceSwipe(const QString& time, CalcMoment from, CalcMoment to, bool isIn) {
    const std::optional<int> clock = ClockMinutes(time);
    if (!clock) return std::nullopt;
    // Rounds toward negative infinity, so a window that begins the evening before finds the right
    // day. For example floorDay(-30) is -1, while plain division would give 0.
    auto floorDay = [](CalcMoment m) { return (m >= 0 ? m : m - (kMinutesPerDay - 1)) / kMinutesPerDay; };
    if (isIn) {
        // Example: from=-30 and to=30 with a swipe of "23:45" (1425) gives -1440+1425=-15, which
        // lies inside the window.
        CalcMoment at = floorDay(from) * kMinutesPerDay + *clock;
        if (at < from) at += kMinutesPerDay;
        return at <= to ? std::optional<CalcMoment>(at) : std::nullopt;
    }
    // An off-duty swipe is anchored to the window's end and moved back one day if it falls after
    // that end, which yields the latest fitting moment.
    CalcMoment at = floorDay(to) * kMinutesPerDay + *clock;
    if (at > to) at -= kMinutesPerDay;
    return at >= from ? std::optional<CalcMoment>(at) : std::nullopt;
}

int16_t AddMinutes(int16_t sum, CalcMoment minutes) {
    // Saturates long late or early totals at the int16 bounds instead of wrapping.
    const CalcMoment total = std::clamp<CalcMoment>(sum + minutes, INT16_MIN, INT16_MAX);
    return static_cast<int16_t>(total);
}

}  // namespace

int LimitMinute(const ShiftRule& shift, int slot) {
    // Example: 08:30 with LimitCD 5 gives 515; an off-duty 17:00 with LimitZT 10 gives 1010. Hours
    // 24 to 47 give 1440 and more.
    const int scheduled = shift.Hour[slot] * 60 + shift.Minute[slot];
    return IsOnDuty(slot) ? scheduled + shift.LimitCD : scheduled - shift.LimitZT;
}

std::optional<int> ClockMinutes(const QString& text) {
    const int n = text.size();
    int colon = text.indexOf(QLatin1Char(':'));
    // The colon must sit at index 1 or 2 and be followed by two digits, then optionally ":" and
    // seconds. For example "8:05" and "08:05:30" both give 485.
    if (colon < 1 || colon > 2 || n < colon + 3) return std::nullopt;
    if (n > colon + 3 && text[colon + 3] != QLatin1Char(':')) return std::nullopt;
    const int h = clocktime::Digits(text, 0, colon);
    const int m = clocktime::Digits(text, colon + 1, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    return h * 60 + m;
}

QString ClockText(CalcMoment moment) {
    // Wraps any moment, negative ones included, into 0..1439; for example -15 becomes "23:45".
    const int m = static_cast<int>(((moment % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay);
    const char text[] = {char('0' + m / 600), char('0' + m / 60 % 10), ':', char('0' + m % 60 / 10),
                         char('0' + m % 10)};
    return QString::fromLatin1(text, 5);
}

QString DateText(int64_t julian) {
    const QDate date = QDate::fromJulianDay(julian);
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Written by hand: the runs format a date per employee and day, and the locale's formatter is slow.
    if (!date.isValid() || y < 1 || y > 9999) return date.toString(QStringLiteral("yyyy-MM-dd"));
    const char16_t text[10] = {char16_t(u'0' + y / 1000),
                               char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),
                               u'-',
                               char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),
                               u'-',
                               char16_t(u'0' + d / 10),
                               char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

void LeaveStep(const CalcSettings& settings, DaySource& source, const CalcDate& date, DayAttendance& day) {
    // Indexed by LeaveKind, so the array's order must follow that enum's.
    const QString* types[LEAVE_KIND_COUNT] = {&settings.Types.Sick, &settings.Types.Vacation,
                                              &settings.Types.Personal, &settings.Types.Trip};
    for (int kind = 0; kind < LEAVE_KIND_COUNT; ++kind) {
        bool hasIt = false;
        int16_t hours = 0;
        // A failed read is skipped like an absent leave. When several kinds are found, the last
        // one sets KQType.
        if (source.Leave(static_cast<LeaveKind>(kind), date, hasIt, hours) != DB_OK || !hasIt) continue;
        day.KQType = *types[kind];
        // For LEAVE_BJ the hours replace any summed so far instead of being added to them.
        if (kind == LEAVE_BJ)
            day.LeaveHours = hours;
        else if (kind != LEAVE_CC)  // a business trip is not leave time
            day.LeaveHours += hours;
    }
}

void FieldWorkStep(DaySource& source, const CalcDate& date, DayAttendance& day) {
    // Cleared first so that a day without field work keeps no cancelled slots. IsWQ is reset only
    // by CalcDay.
    day.Cancel.fill(false);
    std::array<bool, 6> cancel{};
    if (!source.FieldWork(date, cancel)) return;
    day.IsWQ = 1;
    day.Cancel = cancel;
}

bool ShiftStep(const CalcSettings& settings, DaySource& source, const CalcDate& date, DayAttendance& day) {
    const ShiftRule* shift = source.Shift(day.ShiftCode);
    if (!shift) return false;

    const CalcMoment midnight = date.Midnight();
    // Stores the found text in the slot even when PlaceSwipe cannot place it, and reports only
    // whether a swipe was found.
    auto search = [&](int slot, std::optional<CalcMoment>& at) {
        const CalcMoment limit = midnight + LimitMinute(*shift, slot);
        const CalcMoment from = limit - shift->Down[slot];
        const CalcMoment to = limit + shift->Up[slot];
        bool hasIt = false;
        QString time;
        if (source.Swipe(from, to, IsOnDuty(slot), hasIt, time) != DB_OK || !hasIt) return false;
        day.Slot[slot] = time;
        at = PlaceSwipe(time, from, to, IsOnDuty(slot));
        return true;
    };

    for (int period = 0; period < 3; ++period) {
        if (!shift->Use[period]) continue;
        for (int slot = period * 2; slot < period * 2 + 2; ++slot) {
            // On a field-work day a cancelled slot is shown as cancelled and never searched. An
            // uncancelled slot counts as accounted even without a swipe.
            if (day.IsWQ == 1) {
                if (day.Cancel[slot]) {
                    day.Slot[slot] = CancelledSlotText();
                    continue;
                }
                day.IsAccounted = true;
            }
            std::optional<CalcMoment> at;
            if (!search(slot, at)) continue;
            day.IsAccounted = true;
            day.HasPeriodSwipe = true;
            if (!at) continue;  // a stored time that is no time of day counts for presence only
            const CalcMoment limit = midnight + LimitMinute(*shift, slot);
            if (IsOnDuty(slot)) {
                if (*at > limit) {
                    ++day.CDNum;
                    day.CDMinute = AddMinutes(day.CDMinute, *at - limit);
                }
            } else if (*at < limit) {
                ++day.ZTNum;
                day.ZTMinute = AddMinutes(day.ZTMinute, limit - *at);
            } else if (shift->IsOver[period]) {
                // Example: limit 1020, OverLimit 30 and a swipe at 18:00 (1080) add 30 minutes.
                const CalcMoment threshold = limit + shift->OverLimit;
                if (*at > threshold) day.OvertimeMinutes += static_cast<float>(*at - threshold);
            }
        }
    }

    if (shift->Use[3]) {
        std::optional<CalcMoment> in, out;
        const bool hasIn = search(SLOT_ZLIN, in);
        if (hasIn) day.IsAccounted = true;
        if (search(SLOT_ZLOUT, out)) {
            day.IsAccounted = true;
            if (hasIn && in && out) {
                const CalcMoment limit = midnight + LimitMinute(*shift, SLOT_ZLOUT);
                // Without IsOver[3], overtime ends at the period's off-duty limit even if the
                // swipe is later.
                const CalcMoment end = shift->IsOver[3] ? *out : std::min(limit, *out);
                // A swipe pair that ends before it starts is no overtime.
                if (end > *in) day.OvertimeMinutes += static_cast<float>(end - *in);
            }
        }
    }

    // Leave beyond the working day leaves no negative working time.
    day.WorkHours = std::max(0.0f, settings.WorkHours - day.LeaveHours);

    // A type is set here only when leave left it blank. A day with no period swipe becomes
    // abnormal, and one with nothing accounted becomes absent with no working hours.
    if (vb::Trim(day.KQType).isEmpty()) {
        day.KQType = settings.Types.Work;
        if (!day.HasPeriodSwipe) day.KQType = settings.Types.Abnormal;
        if (!day.IsAccounted) {
            day.KQType = settings.Types.Absent;
            day.WorkHours = 0;
        }
    }
    return true;
}

void OvertimeStep(const CalcSettings& settings, DaySource& source, const CalcDate& date, DayAttendance& day) {
    bool hasIt = false;
    float hours = 0;
    const int16_t hoursPerDay = vb::CInt(static_cast<double>(settings.WorkHours));
    day.RegisteredHours = source.Overtime(date, hoursPerDay, hasIt, hours) == DB_OK ? hours : 0.0f;
    // Example: 95 minutes of swipe overtime become 1.58 hours, rounded to two decimals, before the
    // registered hours are added.
    const double fromSwipes = std::round(static_cast<double>(day.OvertimeMinutes) / 60.0 * 100.0) / 100.0;
    day.JBHours = static_cast<float>(fromSwipes + static_cast<double>(day.RegisteredHours));
}

void CalcDay(const CalcSettings& settings, DaySource& source, const CalcDate& date, const QString& entry,
             DayAttendance& day) {
    // Reset so that nothing carries over when the caller reuses one DayAttendance across days.
    day = DayAttendance{};
    day.ShiftCode = entry;
    // A rest day skips leave, field work and swipes, but registered overtime is still read below.
    if (vb::Trim(entry) == settings.RestName) {
        day.KQType = settings.RestName;
    } else {
        LeaveStep(settings, source, date, day);
        FieldWorkStep(source, date, day);
        ShiftStep(settings, source, date, day);
    }
    OvertimeStep(settings, source, date, day);
}

}  // namespace daycalc
