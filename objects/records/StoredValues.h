#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// The dates, times and months the runs read from rows that any program may have written, each read by one
// reader here: the value as the editors and the collection store it, or why it is none. Where the runs
// pick such rows out in bulk, they do it by the SQL condition written beside each reader, which holds for
// exactly the values its reader finds a fault in: a text with a byte after it (a NUL, which SQL's text
// functions stop at), a blob spelling a value, a NULL, a number.
namespace storedvalues {

// A stored value as a reason names it: a text as stored with each control character written out
// ("08:00[U+0000]"), a blob as the text its bytes spell, a number as VB writes it, NULL as nothing.
QString Shown(const QVariant& v);
// A stored value quoted as a message names it: "“x”" as Shown writes it, a blob "“x”（二进制数据）", NULL
// "（没有值）".
QString Quoted(const QVariant& v);
// Why a stored value is no <what> as a reason names it: "没有值", "“x”不是<what>",
// "“x”是二进制数据，不是<what>".
QString Fault(const QVariant& v, const QString& what);

// A date as every editor and the collection store it: a text "yyyy-mm-dd" of a calendar day, nothing
// before or after it.
struct Date {
    std::optional<int64_t> day;  // its Julian day number
    // Why it is none: "没有值", "“2004-3-1”不是日期", "“2004-03-01”是二进制数据，不是日期".
    QString fault;
    // One that is none, read as the text it is or its bytes spell ('2004-3-1', '2004-03-01 ',
    // '2004-03-01 00:00:00'): the day that text names; none when it names no day.
    std::optional<int64_t> readsAs;
    // Whether it is, or may be, a day of first..last (Julian day numbers): a day read as one of them, or
    // one that reads as no day at all.
    bool MayBeIn(int64_t first, int64_t last) const;
};
Date ReadDate(const QVariant& v);
// True exactly where ReadDate finds a fault, for a column or expression `x` (named more than once).
QString NotDateSql(const QString& x);

// A swipe's time as the terminals file it: a text "hh:mm" from 00:00 to 23:59.
struct SwipeTime {
    int minute = -1;  // of the day; -1 when it is none
    QString fault;    // "没有值", "“8:00”不是时间", ...
};
SwipeTime ReadSwipeTime(const QVariant& v);
// True exactly where ReadSwipeTime finds a fault.
QString NotSwipeTimeSql(const QString& x);

// A time of a leave register as its editors store it: empty for none (NULL too, as the leave record reads
// it), or "hh:mm" from 00:00 to 23:59. The minute is -1 for none.
SwipeTime ReadLeaveTime(const QVariant& v);
// True exactly where ReadLeaveTime finds a fault.
QString NotLeaveTimeSql(const QString& x);

// A time of the overtime register: "h:mm" or "h:mm:ss" (hours up to 99) with blanks around it, or empty
// for midnight.
struct Clock {
    int second = -1;  // since midnight; -1 when it is none (an empty time reads as none, without fault)
    QString fault;
};
Clock ReadRegisterTime(const QVariant& v);

// A roster's month as the roster editor stores it: a text "yyyymm", month 01 to 12.
struct Month {
    QString key;  // "yyyymm"; empty when it is none
    QString fault;
    // One that is none, read trimmed as it is written ("2004-3", "200403 "): the month it names.
    std::optional<QString> readsAs;
};
Month ReadMonth(const QVariant& v);
// True exactly where ReadMonth finds a fault.
QString NotMonthSql(const QString& x);

// Why a key (an employee number) cannot be matched as stored for a character in it that no editor takes:
// a control character as the editors refuse one (vb::IsKeyControl: a NUL, a tab or line end within it; the
// blanks at its ends, vb::IsKeyBlank, are for the rule of blanks to name). Empty when it holds none.
QString KeyCharacterFault(const QString& key);

}  // namespace storedvalues
