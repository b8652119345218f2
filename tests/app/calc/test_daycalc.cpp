// The computation of one day on its own: a small in-memory day source stands in for the registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "calc/engine/DayCalc.h"
#include "records/ClockTime.h"

namespace {

using daycalc::CalcDay;

constexpr int64_t kDay = 2453020;  // 2004-01-15
// Must name the same day as kDay; ClockAndDateTexts checks that JulianDay(kDate) gives kDay.
const QString kDate = QStringLiteral("2004-01-15");

CalcDate Day() {
    return {kDate, kDay};
}

// Minutes of "hh:mm" on the day, + 1440 per day offset.
CalcMoment At(const char* hhmm, int dayOffset = 0) {
    // Counts minutes from Julian day zero, the day times kMinutesPerDay plus the clock minutes:
    // At("06:07", 1) is 2453021 × 1440 + 367. hhmm must be a time ClockMinutes accepts, since its
    // result is dereferenced without a check.
    return (kDay + dayOffset) * kMinutesPerDay + *daycalc::ClockMinutes(QString::fromLatin1(hhmm));
}

// Answers each DaySource question from its public fields, so a test sets only what its day needs,
// and records every swipe search so that tests can check the windows asked for.
class TableSource : public DaySource {
public:
    std::vector<CalcMoment> swipes;
    std::map<LeaveKind, int16_t> leave;  // hours of the registers covering the day
    std::optional<std::array<bool, 6>> fieldWork;
    std::optional<ShiftRule> shift;
    std::optional<float> overtime;  // registered hours; nullopt: the lookup fails
    // Each [from, to] that Swipe was asked for, in the order of the calls.
    std::vector<std::pair<CalcMoment, CalcMoment>> windows;

    // A kind absent from the map gives DB_FAIL rather than DB_OK with hasIt false; the cases
    // without leave still expect full work hours, so CalcDay counts this failure as no register.
    eDB_RESULT Leave(LeaveKind kind, const CalcDate&, bool& hasIt, int16_t& hours) override {
        const auto it = leave.find(kind);
        if (it == leave.end()) return DB_FAIL;
        hasIt = true;
        hours = it->second;
        return DB_OK;
    }
    // Without field work, cancel is left as the caller had it and false is returned.
    bool FieldWork(const CalcDate&, std::array<bool, 6>& cancel) override {
        if (fieldWork) cancel = *fieldWork;
        return fieldWork.has_value();
    }
    // Only an exact name match finds the rule, so a day entered under another name gets nullptr.
    const ShiftRule* Shift(const QString& name) override {
        return shift && shift->Name == name ? &*shift : nullptr;
    }
    // Both ends are inclusive; an in-slot takes the earliest swipe of the window and an out-slot
    // the latest. For the night shift, the out window 05:00 to 07:00 of the next day picks 06:20,
    // and 07:30 lies outside it.
    eDB_RESULT Swipe(CalcMoment from, CalcMoment to, bool isIn, bool& hasIt, QString& retTime) override {
        windows.emplace_back(from, to);
        std::vector<CalcMoment> in;
        for (CalcMoment m : swipes)
            if (m >= from && m <= to) in.push_back(m);
        hasIt = !in.empty();
        if (hasIt)
            retTime = daycalc::ClockText(isIn ? *std::min_element(in.begin(), in.end())
                                              : *std::max_element(in.begin(), in.end()));
        return DB_OK;
    }
    eDB_RESULT Overtime(const CalcDate&, int16_t, bool& hasIt, float& retHour) override {
        if (!overtime) return DB_FAIL;
        // Adds to retHour instead of setting it, and reports a register only for nonzero hours, so
        // overtime 0.0f succeeds with nothing registered.
        hasIt = *overtime != 0;
        retHour += *overtime;
        return DB_OK;
    }
};

// Day shift 08:00-12:00 and 13:00-17:00, windows of two hours either side, no tolerances.
ShiftRule DayShift() {
    // Hour holds In1 Out1 In2 Out2 In3 Out3 ZLIn ZLOut; Use switches on the first, second and
    // third pair and the overtime pair, and Down and Up are the minutes a window reaches before
    // and after a slot's time.
    ShiftRule r;
    r.Name = QStringLiteral("白班");
    r.Use = {true, true, false, false};
    r.Hour = {8, 12, 13, 17, 0, 0, 18, 20};
    // Every window reaches 120 minutes either side unless narrowed below, so In1's window is 06:00
    // to 10:00.
    r.Down.fill(120);
    r.Up.fill(120);
    r.Down[SLOT_OUT1] = 30;  // keeps the lunch swipes apart
    r.Up[SLOT_OUT1] = 30;
    r.Down[SLOT_IN2] = 30;
    r.Up[SLOT_IN2] = 30;
    // Out2's window is 15:00 to 17:30, so a later swipe is not read as the end of the afternoon.
    r.Up[SLOT_OUT2] = 30;
    return r;
}

// cdNum and cdMin count late arrivals and their minutes, ztNum and ztMin early departures, as the
// swipe cases below show.
struct Expect {
    QString type;
    std::array<const char*, SLOT_COUNT> times;
    int cdNum, cdMin, ztNum, ztMin;
    float work, leave, jb;
};

void ExpectDay(const DayAttendance& d, const Expect& e) {
    EXPECT_EQ(d.KQType, e.type);
    for (int s = 0; s < SLOT_COUNT; ++s) EXPECT_EQ(d.Slot[s], QString::fromUtf8(e.times[s])) << "slot " << s;
    EXPECT_EQ(d.CDNum, e.cdNum);
    EXPECT_EQ(d.CDMinute, e.cdMin);
    EXPECT_EQ(d.ZTNum, e.ztNum);
    EXPECT_EQ(d.ZTMinute, e.ztMin);
    // Hours are floats compared within a few ULPs, so a rounded value such as 0.17 must match what
    // the computation stores.
    EXPECT_FLOAT_EQ(d.WorkHours, e.work);
    EXPECT_FLOAT_EQ(d.LeaveHours, e.leave);
    EXPECT_FLOAT_EQ(d.JBHours, e.jb);
}

// Each call starts from a fresh DayAttendance; the default entry 白班 is DayShift's name, so the
// rule is found.
DayAttendance Compute(TableSource& src, const QString& entry = QStringLiteral("白班"), CalcSettings s = {}) {
    DayAttendance d;
    CalcDay(s, src, Day(), entry, d);
    return d;
}

struct SwipeCase {
    const char* name;
    int16_t limitCD, limitZT;
    std::vector<const char*> swipes;
    Expect expect;
};

class DaySwipes : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(DaySwipes, GivesTheRecord) {
    const SwipeCase& c = GetParam();
    TableSource src;
    src.shift = DayShift();
    // The tolerances vary by case; overtime 0 makes the register lookup succeed with no hours.
    src.shift->LimitCD = c.limitCD;
    src.shift->LimitZT = c.limitZT;
    for (const char* t : c.swipes) src.swipes.push_back(At(t));
    src.overtime = 0.0f;
    ExpectDay(Compute(src), c.expect);
}

// With LimitCD 10, 08:15 is 5 minutes late, counted from 08:10; LateTwiceAddsUp gives 2 late
// arrivals of 5 + 7 = 12 minutes; with LimitZT 15, leaving 10 minutes early twice counts nothing;
// a single 17:00 swipe still gives 上班 with 8 hours, while no swipe inside any window gives 旷工.
INSTANTIATE_TEST_SUITE_P(
    Table, DaySwipes,
    ::testing::Values(
        SwipeCase{"OnTime",
                  0,
                  0,
                  {"07:50", "12:01", "12:50", "17:05"},
                  {"上班", {"07:50", "12:01", "12:50", "17:05", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0}},
        SwipeCase{"LateFromScheduleWithoutTolerance",
                  0,
                  0,
                  {"08:05", "12:00", "13:00", "17:00"},
                  {"上班", {"08:05", "12:00", "13:00", "17:00", "", "", "", ""}, 1, 5, 0, 0, 8, 0, 0}},
        SwipeCase{"WithinTolerance",
                  10,
                  0,
                  {"08:05", "12:00", "13:00", "17:00"},
                  {"上班", {"08:05", "12:00", "13:00", "17:00", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0}},
        SwipeCase{"LateCountedFromTheLimit",
                  10,
                  0,
                  {"08:15", "12:00", "13:00", "17:00"},
                  {"上班", {"08:15", "12:00", "13:00", "17:00", "", "", "", ""}, 1, 5, 0, 0, 8, 0, 0}},
        SwipeCase{"LateTwiceAddsUp",
                  0,
                  0,
                  {"08:05", "12:00", "13:07", "17:00"},
                  {"上班", {"08:05", "12:00", "13:07", "17:00", "", "", "", ""}, 2, 12, 0, 0, 8, 0, 0}},
        SwipeCase{"EarlyLeave",
                  0,
                  0,
                  {"08:00", "12:00", "13:00", "16:50"},
                  {"上班", {"08:00", "12:00", "13:00", "16:50", "", "", "", ""}, 0, 0, 1, 10, 8, 0, 0}},
        SwipeCase{"EarlyLeaveWithinTolerance",
                  0,
                  15,
                  {"08:00", "11:50", "13:00", "16:50"},
                  {"上班", {"08:00", "11:50", "13:00", "16:50", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0}},
        SwipeCase{"OneSwipeIsEnough",
                  0,
                  0,
                  {"17:00"},
                  {"上班", {"", "", "", "17:00", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0}},
        SwipeCase{
            "NoSwipeIsAbsent", 0, 0, {}, {"旷工", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 0, 0}},
        SwipeCase{"SwipeOutsideEveryWindow",
                  0,
                  0,
                  {"03:00", "22:00"},
                  {"旷工", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DayCalc, ScanWindowRunsFromLimitMinusDownToLimitPlusUp) {
    TableSource src;
    ShiftRule r = DayShift();
    r.Use = {true, false, false, false};
    // In1's window: 08:00 plus the 5-minute tolerance is 08:05, less 60 gives 07:05 and plus 30
    // gives 08:35.
    r.LimitCD = 5;
    r.Down[SLOT_IN1] = 60;
    r.Up[SLOT_IN1] = 30;
    src.shift = r;
    Compute(src);
    ASSERT_GE(src.windows.size(), 1u);
    EXPECT_EQ(src.windows[0].first, At("07:05"));
    EXPECT_EQ(src.windows[0].second, At("08:35"));
}

TEST(DayCalc, StayingPastTheOverLimitIsOvertime) {
    for (bool over : {true, false}) {
        TableSource src;
        ShiftRule r = DayShift();
        // Only the first pair, ending at 17:00 with an out window to 19:00. Leaving at 17:40 is 40
        // minutes past the end and 10 beyond OverLimit 30; they count only with IsOver[0]: 10/60
        // hours rounds to 0.17. Staying late is never an early departure.
        r.Use = {true, false, false, false};
        r.Hour[SLOT_OUT1] = 17;
        r.Up[SLOT_OUT1] = 120;
        r.IsOver[0] = over;
        r.OverLimit = 30;
        src.shift = r;
        src.swipes = {At("08:00"), At("17:40")};
        const DayAttendance d = Compute(src);
        EXPECT_FLOAT_EQ(d.OvertimeMinutes, over ? 10.0f : 0.0f);
        EXPECT_FLOAT_EQ(d.JBHours, over ? 0.17f : 0.0f);
        EXPECT_EQ(d.ZTNum, 0);
    }
}

struct OvertimeCase {
    const char* name;
    bool isOver4;
    std::vector<const char*> swipes;
    float minutes;
    const char* zlIn;
    const char* zlOut;
    const char* type;
};

class OvertimePeriod : public ::testing::TestWithParam<OvertimeCase> {};

TEST_P(OvertimePeriod, CountsFromTheStartSwipe) {
    const OvertimeCase& c = GetParam();
    TableSource src;
    ShiftRule r = DayShift();
    // The overtime pair is on: its start window is 17:30 to 18:30 around 18:00 and its end window
    // 19:30 to 21:00 around 20:00.
    r.Use = {true, true, false, true};
    r.IsOver[3] = c.isOver4;
    r.Down[SLOT_ZLIN] = 30;
    r.Up[SLOT_ZLIN] = 30;
    r.Down[SLOT_ZLOUT] = 30;
    r.Up[SLOT_ZLOUT] = 60;
    src.shift = r;
    for (const char* t : c.swipes) src.swipes.push_back(At(t));
    const DayAttendance d = Compute(src);
    EXPECT_FLOAT_EQ(d.OvertimeMinutes, c.minutes);
    EXPECT_EQ(d.ZLIn(), QString::fromLatin1(c.zlIn));
    EXPECT_EQ(d.ZLOut(), QString::fromLatin1(c.zlOut));
    EXPECT_EQ(d.KQType, QString::fromUtf8(c.type));
    EXPECT_EQ(d.CDNum + d.ZTNum, 0);
}

// Minutes run from the start swipe to the scheduled 20:00, or to the end swipe when IsOver[3] is
// set: 17:55 to 20:00 is 125 and to 20:30 is 155. Without a start swipe nothing counts. 18:00 to
// 19:45 is 105, the earlier end swipe being taken. Only with swipes in the working periods is the
// day 上班 rather than 异常出勤.
INSTANTIATE_TEST_SUITE_P(
    Table, OvertimePeriod,
    ::testing::Values(
        OvertimeCase{"ToTheScheduledEnd", false, {"17:55", "20:30"}, 125, "17:55", "20:30", "异常出勤"},
        OvertimeCase{"ToTheSwipe", true, {"17:55", "20:30"}, 155, "17:55", "20:30", "异常出勤"},
        OvertimeCase{"EndWithoutStartAddsNothing", false, {"20:30"}, 0, "", "20:30", "异常出勤"},
        OvertimeCase{
            "WithPeriodSwipes", false, {"08:00", "17:00", "18:00", "19:45"}, 105, "18:00", "19:45", "上班"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DayCalc, OvertimeThatEndsBeforeItStartsAddsNothing) {
    TableSource src;
    ShiftRule r = DayShift();
    r.Use = {false, false, false, true};
    r.Hour[SLOT_ZLOUT] = 18;
    r.Minute[SLOT_ZLOUT] = 20;  // 18:00 to 18:20
    r.Down[SLOT_ZLIN] = 30;
    r.Up[SLOT_ZLIN] = 30;
    r.Down[SLOT_ZLOUT] = 30;
    r.Up[SLOT_ZLOUT] = 60;
    src.shift = r;
    // 18:25 is the earliest swipe of the start window 17:30 to 18:30 and 19:00 the latest of the
    // end window 17:50 to 19:20; from 18:25 to the scheduled 18:20 end is negative, so nothing is
    // added.
    src.swipes = {At("18:25"), At("19:00")};
    const DayAttendance d = Compute(src);
    EXPECT_EQ(d.ZLIn(), QStringLiteral("18:25"));
    EXPECT_EQ(d.ZLOut(), QStringLiteral("19:00"));
    EXPECT_FLOAT_EQ(d.OvertimeMinutes, 0);
}

TEST(DayCalc, OnlyOvertimeSwipesKeepTheWorkHours) {
    TableSource src;
    ShiftRule r = DayShift();
    r.Use[3] = true;
    src.shift = r;
    // No swipe in any working window, only in the overtime pair: the day is 异常出勤 yet keeps its 8
    // hours, and 18:00 to the scheduled 20:00 gives 2 overtime hours.
    src.swipes = {At("18:00"), At("20:00")};
    const DayAttendance d = Compute(src);
    EXPECT_EQ(d.KQType, QStringLiteral("异常出勤"));
    EXPECT_FLOAT_EQ(d.WorkHours, 8);
    EXPECT_FLOAT_EQ(d.JBHours, 2);
}

TEST(DayCalc, FieldWorkCancelsSlotsAndAccountsTheDay) {
    {
        TableSource src;  // field work, nothing cancelled, no swipe
        src.shift = DayShift();
        // Field work with no slot cancelled and no swipe counts as field work: 异常出勤 with the full
        // 8 hours.
        src.fieldWork = std::array<bool, 6>{};
        const DayAttendance d = Compute(src);
        EXPECT_EQ(d.IsWQ, 1);
        EXPECT_EQ(d.KQType, QStringLiteral("异常出勤"));
        EXPECT_FLOAT_EQ(d.WorkHours, 8);
    }
    {
        TableSource src;  // every enabled slot cancelled, no swipe
        src.shift = DayShift();
        // The flags follow the slots from In1; the last two fall on the third pair, which DayShift
        // leaves unused. The four used slots show 取消考勤, but with no swipe at all the day is 旷工
        // without hours.
        src.fieldWork = std::array<bool, 6>{true, true, true, true, false, false};
        const DayAttendance d = Compute(src);
        ExpectDay(
            d,
            {"旷工", {"取消考勤", "取消考勤", "取消考勤", "取消考勤", "", "", "", ""}, 0, 0, 0, 0, 0, 0, 0});
    }
    {
        TableSource src;  // the morning cancelled, the afternoon swiped: no search in the cancelled slots
        src.shift = DayShift();
        // Only In2 and Out2 are searched, so the 08:30 swipe is never read; 13:10 is 10 minutes
        // late for 13:00.
        src.fieldWork = std::array<bool, 6>{true, true, false, false, true, true};
        src.swipes = {At("08:30"), At("13:10"), At("17:00")};
        const DayAttendance d = Compute(src);
        ExpectDay(d,
                  {"上班", {"取消考勤", "取消考勤", "13:10", "17:00", "", "", "", ""}, 1, 10, 0, 0, 8, 0, 0});
        EXPECT_EQ(src.windows.size(), 2u);
    }
}

struct LeaveCase {
    const char* name;
    std::map<LeaveKind, int16_t> leave;
    std::vector<const char*> swipes;
    Expect expect;
};

class LeaveDays : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveDays, TakeTheLastRegisterAndSumTheHours) {
    const LeaveCase& c = GetParam();
    TableSource src;
    src.shift = DayShift();
    src.leave = c.leave;
    for (const char* t : c.swipes) src.swipes.push_back(At(t));
    ExpectDay(Compute(src), c.expect);
}

// The type is that of the register read last (出差 over 病假, 事假 over 休假). Leave hours add up, trip
// hours are not leave, and work hours are 8 less the leave, never below 0: 6 + 6 gives 12 leave
// and 0 work. A half day with morning swipes keeps 4 work hours and its late arrival.
INSTANTIATE_TEST_SUITE_P(
    Table, LeaveDays,
    ::testing::Values(
        LeaveCase{"SickAndTrip",
                  {{LEAVE_BJ, 4}, {LEAVE_CC, 8}},
                  {},
                  {"出差", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 4, 4, 0}},
        LeaveCase{"VacationAndPersonal",
                  {{LEAVE_XJ, 4}, {LEAVE_SJ, 4}},
                  {},
                  {"事假", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 8, 0}},
        LeaveCase{"TripAlone",
                  {{LEAVE_CC, 8}},
                  {},
                  {"出差", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0}},
        LeaveCase{
            "Sick", {{LEAVE_BJ, 8}}, {}, {"病假", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 8, 0}},
        LeaveCase{
            "Vacation", {{LEAVE_XJ, 8}}, {}, {"休假", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 8, 0}},
        LeaveCase{"LeaveBeyondTheDayLeavesNoNegativeHours",
                  {{LEAVE_BJ, 6}, {LEAVE_SJ, 6}},
                  {},
                  {"事假", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 12, 0}},
        LeaveCase{"HalfDayWithSwipes",
                  {{LEAVE_SJ, 4}},
                  {"08:10", "12:00"},
                  {"事假", {"08:10", "12:00", "", "", "", "", "", ""}, 1, 10, 0, 0, 4, 4, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DayCalc, MissingShiftGivesAnEmptyRecord) {
    TableSource src;
    src.swipes = {At("08:00")};
    DayAttendance d = Compute(src, QStringLiteral("夜班"));
    // No rule is named 夜班, so no slot, type or hours are set, yet ShiftCode keeps the entry; a
    // sick-leave register below still sets the type to 病假 with no work hours.
    ExpectDay(d, {"", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(d.ShiftCode, QStringLiteral("夜班"));
    src.leave[LEAVE_BJ] = 8;
    d = Compute(src, QStringLiteral("夜班"));
    EXPECT_EQ(d.KQType, QStringLiteral("病假"));
    EXPECT_FLOAT_EQ(d.WorkHours, 0);
}

TEST(DayCalc, OvertimeHoursAddTheRegisteredHours) {
    TableSource src;
    ShiftRule r = DayShift();
    r.Use = {true, false, false, true};
    r.Hour[SLOT_ZLIN] = 18;
    r.Minute[SLOT_ZLIN] = 0;
    r.Hour[SLOT_ZLOUT] = 19;
    r.Minute[SLOT_ZLOUT] = 35;
    src.shift = r;
    src.swipes = {At("08:00"), At("12:00"), At("18:00"), At("19:40")};
    src.overtime = 2.0f;
    DayAttendance d = Compute(src);
    // 95 minutes runs from 18:00 to the scheduled 19:35, not to the 19:40 swipe; 95/60 rounds to
    // 1.58, and with the 2 registered hours that gives 3.58.
    EXPECT_FLOAT_EQ(d.OvertimeMinutes, 95);
    EXPECT_FLOAT_EQ(d.RegisteredHours, 2);
    EXPECT_FLOAT_EQ(d.JBHours, 3.58f);
    src.overtime.reset();  // the register cannot be read: the swipes alone
    d = Compute(src);
    EXPECT_FLOAT_EQ(d.JBHours, 1.58f);
}

TEST(DayCalc, RestDayTakesOnlyTheRegisteredOvertime) {
    TableSource src;
    src.shift = DayShift();
    src.swipes = {At("08:00"), At("17:00")};
    src.leave[LEAVE_BJ] = 8;
    src.fieldWork = std::array<bool, 6>{};
    src.overtime = 4.0f;
    // The rest-day entry with blanks round it: no window is searched and the swipes, sick leave
    // and field work are ignored; only the 4 registered hours count, and ShiftCode keeps the entry
    // as written.
    const DayAttendance d = Compute(src, QStringLiteral(" 公休 "));
    ExpectDay(d, {"公休", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, 0, 0, 4});
    EXPECT_EQ(d.IsWQ, 0);
    EXPECT_TRUE(src.windows.empty());
    EXPECT_EQ(d.ShiftCode, QStringLiteral(" 公休 "));
}

// A night shift 22:00 to 06:00 entered as 22 and 30 (hours 24-47 are the next day).
ShiftRule NightShift() {
    ShiftRule r;
    r.Name = QStringLiteral("夜班");
    r.Use = {true, false, false, false};
    // Each window reaches 60 minutes either side, and IsOver[0] counts time past 06:00 as
    // overtime.
    r.Hour = {22, 30, 0, 0, 0, 0, 0, 0};
    r.Down.fill(60);
    r.Up.fill(60);
    r.IsOver[0] = true;
    return r;
}

TEST(DayCalc, NightShiftAcrossMidnight) {
    TableSource src;
    src.shift = NightShift();
    src.swipes = {At("21:50"), At("06:20", 1), At("07:30", 1)};
    src.overtime = 0.0f;
    DayAttendance d = Compute(src, QStringLiteral("夜班"));
    // The in window 21:00 to 23:00 gives 21:50 and the out window 05:00 to 07:00 of the next day
    // gives 06:20, so 20 minutes past 06:00 is 0.33 overtime hours; 07:30 lies outside.
    ExpectDay(d, {"上班", {"21:50", "06:20", "", "", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0.33f});
    EXPECT_EQ(src.windows[1].first, At("05:00", 1));
    EXPECT_EQ(src.windows[1].second, At("07:00", 1));

    src.swipes = {At("22:10"), At("05:45", 1)};  // late in the evening, early in the morning
    d = Compute(src, QStringLiteral("夜班"));
    // 22:10 is 10 minutes late and 05:45 leaves 15 minutes early, with no tolerance for either.
    ExpectDay(d, {"上班", {"22:10", "05:45", "", "", "", "", "", ""}, 1, 10, 1, 15, 8, 0, 0});
}

TEST(DayCalc, WindowStartingTheEveningBeforeSearchesThePreviousDate) {
    TableSource src;
    ShiftRule r = NightShift();
    r.Hour = {0, 8, 0, 0, 0, 0, 0, 0};
    r.Minute = {30, 0, 0, 0, 0, 0, 0, 0};  // 00:30 to 08:00
    src.shift = r;
    // The in window starts 60 minutes before 00:30, at 23:30 of the day before, so that day's
    // 23:45 swipe is found.
    src.swipes = {At("23:45", -1), At("08:00")};
    const DayAttendance d = Compute(src, QStringLiteral("夜班"));
    ExpectDay(d, {"上班", {"23:45", "08:00", "", "", "", "", "", ""}, 0, 0, 0, 0, 8, 0, 0});
    EXPECT_EQ(src.windows[0].first, At("23:30", -1));

    src.swipes = {At("00:40")};  // ten minutes late just after midnight
    const DayAttendance late = Compute(src, QStringLiteral("夜班"));
    EXPECT_EQ(late.CDMinute, 10);
}

TEST(DayCalc, ClockAndDateTexts) {
    // 485 is 8 × 60 + 5; a one-digit hour is accepted and seconds are dropped, so 23:59:30 gives
    // 1439.
    EXPECT_EQ(daycalc::ClockMinutes(QStringLiteral("08:05")), 485);
    EXPECT_EQ(daycalc::ClockMinutes(QStringLiteral("8:05")), 485);
    EXPECT_EQ(daycalc::ClockMinutes(QStringLiteral("23:59:30")), 1439);
    for (const char* bad : {"", "24:00", "8:5", "ab:cd", "08:60", "0805", "08:05x"})
        EXPECT_FALSE(daycalc::ClockMinutes(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(daycalc::ClockText(At("06:07", 1)), QStringLiteral("06:07"));
    // Clock texts wrap by the day: a moment 30 minutes before Julian day zero shows as 23:30.
    EXPECT_EQ(daycalc::ClockText(-30), QStringLiteral("23:30"));
    EXPECT_EQ(clocktime::JulianDay(kDate), kDay);
    // 17 days after 2004-01-15 is 2004-02-01.
    EXPECT_EQ(daycalc::DateText(kDay + 17), QStringLiteral("2004-02-01"));
    // Every digit in its place, at the ends of the years written with four, and beyond them as Qt writes.
    for (const QDate d : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(1000, 10, 9), QDate(2004, 2, 29),
                          QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-1, 12, 31)})
        EXPECT_EQ(daycalc::DateText(d.toJulianDay()), d.toString(QStringLiteral("yyyy-MM-dd"))) << d.year();
    // A day its month lacks, a one-digit month, another order of fields or an empty text is not a
    // date.
    for (const char* bad : {"2004-02-30", "2004-1-15", "15.01.2004", ""})
        EXPECT_FALSE(clocktime::JulianDay(QString::fromLatin1(bad)).has_value()) << bad;
}

}  // namespace
