/*
 * Sorts stored QVariants into values or faults. Each reader accepts only the strict stored shape;
 * anything else gets a reason from Fault, built on Shown. ReadDate and ReadMonth also give
 * readsAs, a lenient reading of a text or blob. Each Not*Sql function builds an SQLite condition
 * for the same rule and puts its argument x in several times.
 */
#include "records/StoredValues.h"

#include <QDate>
#include <QRegularExpression>

#include "records/ClockTime.h"
#include "vbrt/Vb.h"

namespace storedvalues {

namespace {

bool IsBlob(const QVariant& v) {
    return v.typeId() == QMetaType::QByteArray;
}

// The text a value is or spells; none for NULL and numbers.
std::optional<QString> TextOf(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::QString) return v.toString();
    // Blob bytes are decoded as UTF-8. Numbers and other types give no text, so they never get a
    // readsAs.
    if (IsBlob(v)) return QString::fromUtf8(v.toByteArray());
    return std::nullopt;
}

}  // namespace

QString Quoted(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("（没有值）");
    return QStringLiteral("“%1”").arg(Shown(v)) + (IsBlob(v) ? QStringLiteral("（二进制数据）") : QString());
}

QString Fault(const QVariant& v, const QString& what) {
    if (v.isNull()) return QStringLiteral("没有值");
    const QString quoted = QStringLiteral("“%1”").arg(Shown(v));
    return IsBlob(v) ? quoted + QStringLiteral("是二进制数据，不是") + what : quoted + QStringLiteral("不是") + what;
}

QString Shown(const QVariant& v) {
    const QString text = IsBlob(v) ? QString::fromUtf8(v.toByteArray()) : vb::Text(v);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (vb::IsKeyControl(c))
            out += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

bool Date::MayBeIn(int64_t first, int64_t last) const {
    // The strict day wins over readsAs. A value that reads as no day at all counts as possibly in
    // range, since nothing rules it out.
    const std::optional<int64_t> d = day ? day : readsAs;
    return !d || (first <= *d && *d <= last);
}

Date ReadDate(const QVariant& v) {
    Date out;
    // Only a real QString is tried strictly. A blob or a number that spells a date still gets a
    // fault.
    if (v.typeId() == QMetaType::QString) out.day = clocktime::JulianDay(v.toString());
    if (out.day) return out;
    out.fault = Fault(v, QStringLiteral("日期"));
    if (const std::optional<QString> text = TextOf(v)) {
        const QDate d = vb::DayOfDateTime(*text);
        if (d.isValid()) out.readsAs = d.toJulianDay();
    }
    return out;
}

QString NotDateSql(const QString& x) {
    // Most dates are the 1st to the 28th of a month: told by their shape, without date() (which keeps the
    // text of a valid date and no other). The byte length finds what follows a NUL, where GLOB and substr
    // stop reading. Year 0 is no calendar year, though date() keeps it.
    return QStringLiteral(
               "NOT (typeof(%1)=typeof('') AND length(CAST(%1 AS BLOB))=10 AND %1 GLOB "
               "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]' AND substr(%1,1,4)<>'0000' AND "
               "(substr(%1,6,2) BETWEEN '01' AND '12' AND substr(%1,9,2) BETWEEN '01' AND '28' OR "
               "date(%1,'+0 days') IS %1))")
        .arg(x);
}

SwipeTime ReadSwipeTime(const QVariant& v) {
    SwipeTime out;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        // The text must be exactly 5 characters with a colon at index 2, so "8:00" fails.
        const int h = t.size() == 5 && t[2] == u':' ? clocktime::Digits(t, 0, 2) : -1;
        const int m = h >= 0 ? clocktime::Digits(t, 3, 2) : -1;
        if (h >= 0 && h <= 23 && m >= 0 && m <= 59) {
            // Minute of the day: "08:30" gives 510.
            out.minute = h * 60 + m;
            return out;
        }
    }
    out.fault = Fault(v, QStringLiteral("时间"));
    return out;
}

QString NotSwipeTimeSql(const QString& x) {
    return QStringLiteral(
               "NOT (typeof(%1)=typeof('') AND length(CAST(%1 AS BLOB))=5 AND %1 GLOB '[0-2][0-9]:[0-5][0-9]' "
               "AND substr(%1,1,2)<'24')")
        .arg(x);
}

SwipeTime ReadLeaveTime(const QVariant& v) {
    // Null or empty text gives minute -1 with no fault. Blank text made of spaces is not empty, so
    // it goes on to ReadSwipeTime and gets a fault.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return {};
    return ReadSwipeTime(v);
}

QString NotLeaveTimeSql(const QString& x) {
    return QStringLiteral(
               "(%1 IS NOT NULL AND NOT (typeof(%1)=typeof('') AND length(CAST(%1 AS BLOB))=0) AND %2)")
        .arg(x, NotSwipeTimeSql(x));
}

Clock ReadRegisterTime(const QVariant& v) {
    Clock out;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        // A text that is all blanks reads as none, with no fault.
        if (t.trimmed().isEmpty()) return out;
        // Seconds trims its input and allows hours up to 99, so " 8:00 " gives 28800.
        out.second = clocktime::Seconds(t);
        if (out.second >= 0) return out;
    }
    out.fault = Fault(v, QStringLiteral("时间"));
    return out;
}

Month ReadMonth(const QVariant& v) {
    Month out;
    if (v.typeId() == QMetaType::QString) {
        const QString m = v.toString();
        // Digits over all six characters checks that each one is a digit. Positions 4 and 5 are
        // the month, so "200413" fails.
        if (m.size() == 6 && clocktime::Digits(m, 0, 6) >= 0) {
            const int month = clocktime::Digits(m, 4, 2);
            if (month >= 1 && month <= 12) {
                out.key = m;
                return out;
            }
        }
    }
    out.fault = Fault(v, QStringLiteral("年月"));
    if (const std::optional<QString> text = TextOf(v)) {
        // The lenient form allows a "-", "/" or "." separator and a one- or two-digit month, so
        // "2004-3" reads as "200403".
        static const QRegularExpression form(QStringLiteral("^([0-9]{4})[-/.]?([0-9]{1,2})$"));
        const QRegularExpressionMatch m = form.match(text->trimmed());
        const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
        if (month >= 1 && month <= 12)
            out.readsAs = m.captured(1) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    }
    return out;
}

QString NotMonthSql(const QString& x) {
    return QStringLiteral(
               "NOT (typeof(%1)=typeof('') AND length(CAST(%1 AS BLOB))=6 AND %1 GLOB "
               "'[0-9][0-9][0-9][0-9][01][0-9]' AND substr(%1,5,2) BETWEEN '01' AND '12')")
        .arg(x);
}

QString KeyCharacterFault(const QString& key) {
    // A blank at an end (a tab, a line end) is the blank rule's to name; within, the editors' rule.
    if (vb::HasKeyControl(key)) return QStringLiteral("员工编号“%1”含有控制字符").arg(Shown(key));
    return QString();
}

}  // namespace storedvalues
