/*
 * Helpers for roster months, weekdays, type captions and shift checks. ReadMonthText accepts
 * exactly the texts for which MonthTextFault has no fault, so both keep one reading of "yyyymm".
 * GoneShiftsText builds the refusal text a save shows when its days name shifts that T_Shift
 * lacks.
 */
#include "roster/modRoster.h"

#include <QMap>

#include "ado/JetSql.h"
#include "shell/modPub.h"
#include "vbrt/Vb.h"

namespace roster {

QString CurrentMonthText(const QDate& today) {
    // The month is padded to two digits, so month 3 gives "03" and a four-digit year gives six
    // characters.
    return QStringLiteral("%1%2").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0'));
}

namespace {
// Empty text counts as no digits, so MonthTextFault refuses it with its first message.
bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
}  // namespace

// Checks run in order: non-digits or year 0000, then length, then month range. "2003" gets the
// length message, "200313" the over-12 one, "200300" the 01-to-12 one.
QString MonthTextFault(const QString& ym) {
    // Year 0000 is no year of any calendar: as much no month as a text of letters.
    if (!AllDigits(ym) || (ym.size() == 6 && ym.left(4).toInt() < 1))
        return QStringLiteral("请输入正确的年月(如200311)");
    if (ym.size() != 6) return QStringLiteral("正确的年月(如200311)的长度为6。");
    const int month = ym.mid(4).toInt();
    if (month > 12) return QStringLiteral("正确的月份数不能大于12");
    if (month < 1) return QStringLiteral("正确的月份数应在01到12之间");
    return QString();
}

std::optional<Month> ReadMonthText(const QString& ym) {
    if (!MonthTextFault(ym).isEmpty()) return std::nullopt;
    return Month{ym.left(4).toInt(), ym.mid(4).toInt()};
}

int FirstWeekdayOfMonth(int year, int month) {
    // DateSerial rolls months outside 1..12 into the neighbouring years.
    const int index = year * 12 + (month - 1);
    // Floor division keeps negative indexes correct. Month 0 of 2003 gives index 24035, which is
    // December 2002. Month 13 gives index 24048, which is January 2004.
    const int y = index >= 0 ? index / 12 : (index - 11) / 12;
    const int m = index - y * 12 + 1;
    const QDate first(y, m, 1);
    // A date that QDate rejects gives 0, the Sunday column.
    if (!first.isValid()) return 0;
    return first.dayOfWeek() % 7;  // Qt: Monday 1 .. Sunday 7
}

QString RostTypeText(const QString& type) {
    if (type == QLatin1String("1")) return QStringLiteral("总体轮值表");
    if (type == QLatin1String("2")) return QStringLiteral("按轮值组合排班");
    if (type == QLatin1String("3")) return QStringLiteral("按部门排班");
    if (type == QLatin1String("4")) return QStringLiteral("按个别员工排班");
    return QString();
}

QString GoneShiftsText(ado::Connection& conn, const std::vector<DayShift>& days, const QString& Rest) {
    QStringList codes;
    QMap<QString, QStringList> daysOf;
    for (const DayShift& d : days) {
        // Empty entries and the rest-day entry are never looked up.
        if (d.code.isEmpty() || d.code == Rest) continue;
        // Codes keep the order they first appear in; each code's days are listed in day order.
        if (!daysOf.contains(d.code)) codes << d.code;
        daysOf[d.code] << d.day;
    }
    QStringList lines;
    for (const QString& code : codes) {
        // Shift codes are matched as they stand by the runs, so a day's code must name a shift exactly.
        const QString gone = KeyReferences::GoneRowText(conn, QStringLiteral("T_Shift"),
                                                        QStringLiteral("F_Name=") + ado::Quote(code),
                                                        QStringLiteral("班次"), code);
        if (!gone.isEmpty())
            lines << gone + QStringLiteral("（") + daysOf[code].join(QStringLiteral("、")) +
                         QStringLiteral("）");
    }
    if (lines.isEmpty()) return QString();
    return lines.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n\r\n班次列表已刷新，请为以上日子重新选择班次后再保存。");
}

}  // namespace roster
