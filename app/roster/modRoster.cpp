#include "roster/modRoster.h"

#include <QMap>

#include "ado/JetSql.h"
#include "shell/modPub.h"
#include "vbrt/Vb.h"

namespace roster {

QString CurrentMonthText(const QDate& today) {
    return QStringLiteral("%1%2").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0'));
}

int MonthTextYear(const QString& ym) {
    return static_cast<int>(vb::Val(vb::Mid(vb::Trim(ym), 1, 4)));
}

int MonthTextMonth(const QString& ym) {
    return static_cast<int>(vb::Val(vb::Mid(vb::Trim(ym), 5, 2)));
}

int MonthTextDays(const QString& ym) {
    return DaysInMonth(static_cast<int16_t>(MonthTextYear(ym)), static_cast<int16_t>(MonthTextMonth(ym)));
}

int FirstWeekdayOfMonth(int year, int month) {
    // DateSerial rolls months outside 1..12 into the neighbouring years.
    const int index = year * 12 + (month - 1);
    const int y = index >= 0 ? index / 12 : (index - 11) / 12;
    const int m = index - y * 12 + 1;
    const QDate first(y, m, 1);
    if (!first.isValid()) return 0;
    return first.dayOfWeek() % 7;  // Qt: Monday 1 .. Sunday 7
}

bool IsNumericText(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    bool ok = false;
    s.toDouble(&ok);
    return ok;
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
        if (d.code.isEmpty() || d.code == Rest) continue;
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
