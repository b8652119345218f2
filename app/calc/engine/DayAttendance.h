#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The texts a daily record's F_KQType holds. The dialogs load them from the string table (110 to 116);
// the defaults are the same texts.
struct AttendanceTypes {
    QString Work = QStringLiteral("上班");
    QString Trip = QStringLiteral("出差");
    QString Absent = QStringLiteral("旷工");
    QString Vacation = QStringLiteral("休假");
    QString Sick = QStringLiteral("病假");
    QString Personal = QStringLiteral("事假");
    QString Abnormal = QStringLiteral("异常出勤");
};

// What a calculation run needs of the process: the rest-day name, the standard work hours, the type texts.
struct CalcSettings {
    QString RestName = QStringLiteral("公休");
    float WorkHours = 8;
    AttendanceTypes Types;
};

// The swipe slots of a shift, in the order the day computes them.
enum SlotIndex {
    SLOT_IN1,
    SLOT_OUT1,
    SLOT_IN2,
    SLOT_OUT2,
    SLOT_IN3,
    SLOT_OUT3,
    SLOT_ZLIN,
    SLOT_ZLOUT,
    SLOT_COUNT
};

// The rule fields of one T_Shift row the calculation reads. Hours 24 to 47 mean the next day.
struct ShiftRule {
    QString Name;
    std::array<bool, 4> Use{};     // periods 1..3 and the overtime period
    std::array<bool, 4> IsOver{};  // staying past the off-duty time of period 1..3 / the overtime end
    int16_t LimitCD = 0;           // late tolerance, added to every on-duty time
    int16_t LimitZT = 0;           // early-leave tolerance, subtracted from every off-duty time
    int16_t OverLimit = 0;         // minutes past an off-duty limit before staying counts as overtime
    std::array<int16_t, SLOT_COUNT> Hour{};
    std::array<int16_t, SLOT_COUNT> Minute{};
    std::array<int16_t, SLOT_COUNT> Down{};  // scan window: minutes before the limit time
    std::array<int16_t, SLOT_COUNT> Up{};    // scan window: minutes after the limit time
};

// The text a slot holds when field work excuses it.
inline QString CancelledSlotText() {
    return QStringLiteral("取消考勤");
}

// The values of one employee and day inside the daily calculation.
struct DayAttendance {
    QString ShiftCode;  // the day's roster entry as read
    QString KQType;
    std::array<QString, SLOT_COUNT> Slot;  // "hh:mm", "取消考勤" or empty
    int16_t IsWQ = 0;
    std::array<bool, 6> Cancel{};  // CancelIn1, CancelOut1, ... CancelOut3
    int16_t CDNum = 0;
    int16_t CDMinute = 0;
    int16_t ZTNum = 0;
    int16_t ZTMinute = 0;
    float LeaveHours = 0;
    float WorkHours = 0;
    float OvertimeMinutes = 0;
    float RegisteredHours = 0;
    float JBHours = 0;
    bool HasPeriodSwipe = false;
    bool IsAccounted = false;

    const QString& In1() const { return Slot[SLOT_IN1]; }
    const QString& Out1() const { return Slot[SLOT_OUT1]; }
    const QString& In2() const { return Slot[SLOT_IN2]; }
    const QString& Out2() const { return Slot[SLOT_OUT2]; }
    const QString& In3() const { return Slot[SLOT_IN3]; }
    const QString& Out3() const { return Slot[SLOT_OUT3]; }
    const QString& ZLIn() const { return Slot[SLOT_ZLIN]; }
    const QString& ZLOut() const { return Slot[SLOT_ZLOUT]; }
};
