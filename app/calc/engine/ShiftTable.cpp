/*
 * Reads every shift of T_Shift once into rules found by a case-folded name, and keeps apart the
 * shifts a run cannot use, each with the text reported for it. Load first asks the database for
 * shifts whose whole-number columns hold fractions, then walks the shift records. Each row goes
 * either to the unreadable map (a row that cannot be read, a missing or out-of-range hour or
 * minute, or a fraction found earlier) or to Add, which widens the scan reach of all shifts. Find
 * checks the unreadable map before the rules.
 */
#include "calc/engine/ShiftTable.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "ado/Error.h"
#include "ado/Recordset.h"
#include "calc/engine/CalcRun.h"
#include "calc/engine/DayCalc.h"
#include "core/clsShift.h"
#include "vbrt/Vb.h"

// Only A to Z is folded, by adding 32 to the code point, so "Day É" keys as "day É": letters
// outside ASCII keep their case.
QString JetKey(const QString& text) {
    QString key = text;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return key;
}

ShiftRule ShiftRuleOf(const clsShift& s) {
    ShiftRule r;
    r.Name = s.FName();
    r.Use = {s.FUse1() != 0, s.FUse2() != 0, s.FUse3() != 0, s.FUse4() != 0};
    r.IsOver = {s.FIsOver1() != 0, s.FIsOver2() != 0, s.FIsOver3() != 0, s.FIsOver4() != 0};
    r.LimitCD = s.FLimitCD();
    r.LimitZT = s.FLimitZT();
    r.OverLimit = s.FOverLimit();
    // Each of the four slot arrays follows the order In1, Out1, In2, Out2, In3, Out3, ZLIn, ZLOut,
    // the order of kTimes in ShiftTimesFault, so slot t names the same time everywhere.
    r.Hour = {s.FIn1_H(), s.FOut1_H(), s.FIn2_H(),  s.FOut2_H(),
              s.FIn3_H(), s.FOut3_H(), s.FZLIn_H(), s.FZLOut_H()};
    r.Minute = {s.FIn1_M(), s.FOut1_M(), s.FIn2_M(),  s.FOut2_M(),
                s.FIn3_M(), s.FOut3_M(), s.FZLIn_M(), s.FZLOut_M()};
    r.Down = {s.FIn1Down(), s.FOut1Down(), s.FIn2Down(),  s.FOut2Down(),
              s.FIn3Down(), s.FOut3Down(), s.FZLInDown(), s.FZLOutDown()};
    r.Up = {s.FIn1Up(), s.FOut1Up(), s.FIn2Up(),  s.FOut2Up(),
            s.FIn3Up(), s.FOut3Up(), s.FZLInUp(), s.FZLOutUp()};
    return r;
}

QString UnreadableShiftText(const clsShift& s) {
    return QStringLiteral("班次“%1”的资料中有数据无法读取：%2").arg(vb::Trim(s.FName()), s.RowError());
}

QString ShiftTimesFault(clsShift& s) {
    // The editor takes hours 0-47 (24-47: the next day) and minutes 0-59 for every time, in use or not;
    // another would move a scan window, or the reach of every shift's, without a word. A time with no hour
    // or minute (NULL, a blank text) the record reads as 0, which no editor wrote.
    static const char* const kTimes[SLOT_COUNT] = {"In1", "Out1", "In2", "Out2", "In3", "Out3", "ZLIn", "ZLOut"};
    const ShiftRule r = ShiftRuleOf(s);
    const ado::RecordsetPtr row = s.HRecordset();
    // With no current row nothing counts as missing, and only the range checks on the values
    // already read apply.
    const auto none = [&](const QString& column) {
        if (!row || row->Eof()) return false;
        const QVariant v = row->Field(column);
        return v.isNull() || (v.typeId() == QMetaType::QString && vb::Trim(v.toString()).isEmpty());
    };
    QStringList faults;
    for (int t = 0; t < SLOT_COUNT; ++t) {
        const QString name = QString::fromLatin1(kTimes[t]);
        const QString hour = QStringLiteral("F_%1_H").arg(name), minute = QStringLiteral("F_%1_M").arg(name);
        // A missing hour is reported instead of its range check, because the 0 it reads as would
        // pass that check.
        if (none(hour))
            faults << QStringLiteral("没有值（%1）").arg(hour);
        else if (r.Hour[t] < 0 || r.Hour[t] > 47)
            faults << QStringLiteral("%1不在0到47之间（%2）").arg(r.Hour[t]).arg(hour);
        if (none(minute))
            faults << QStringLiteral("没有值（%1）").arg(minute);
        else if (r.Minute[t] < 0 || r.Minute[t] > 59)
            faults << QStringLiteral("%1不在0到59之间（%2）").arg(r.Minute[t]).arg(minute);
    }
    if (faults.isEmpty()) return QString();
    return QStringLiteral("班次“%1”的资料中有数据无法读取：%2")
        .arg(vb::Trim(s.FName()), faults.join(QStringLiteral("；")));
}

QHash<QString, QString> ShiftsWithAFraction(ado::Connection& conn) {
    QStringList whole;
    ado::Recordset info;
    info.Open(QStringLiteral("PRAGMA table_info(T_Shift)"), conn);
    for (const auto& row : info.Rows()) {
        // Column 1 of table_info is the column name and column 2 its declared type; a type
        // containing INT marks a column meant to hold whole numbers.
        const QString type = row[2].toString().toUpper();
        if (type.contains(QLatin1String("INT"))) whole << row[1].toString();
    }
    QHash<QString, QString> out;
    if (whole.isEmpty()) return out;
    QStringList odd;
    // There is one test per column, joined with OR: F_In1_H holding 13.5 as a real makes the row
    // match, while 14.0 stored as a real does not.
    for (const QString& c : whole) odd << QStringLiteral("typeof(%1)='real' AND %1<>round(%1)").arg(c);
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT F_Name, %1 FROM T_Shift WHERE %2")
                .arg(whole.join(QLatin1Char(',')), odd.join(QStringLiteral(" OR "))),
            conn);
    for (const auto& row : rs.Rows()) {
        QStringList faults;
        for (int i = 0; i < whole.size(); ++i) {
            const QVariant& v = row[i + 1];
            // The WHERE clause only says that some column of the row is fractional; this test
            // names each column that is.
            if (v.typeId() == QMetaType::Double && v.toDouble() != std::round(v.toDouble()))
                faults << QStringLiteral("%1不是整数（%2）").arg(vb::Text(v), whole[i]);
        }
        const QString key = JetKey(row[0].toString());
        if (!faults.isEmpty() && !out.contains(key))
            out.insert(key, QStringLiteral("班次“%1”的资料中有数据无法读取：%2")
                                .arg(vb::Trim(row[0].toString()), faults.join(QStringLiteral("；"))));
    }
    return out;
}

void ShiftTable::Load(ado::Connection& conn) {
    // These are filled before the walk, so a shift that the records would read rounded never
    // reaches Add.
    unreadable_ = ShiftsWithAFraction(conn);
    clsShift shift;
    shift.HConnect(&conn);
    QString err;
    const eDB_RESULT found = shift.DoSearch(err, -1);
    // A select error throws only when RowFound does not count the result as a row found; with no
    // row, the table is simply empty.
    if (found == DB_SELERR && !shift.RowFound(found)) throw ado::Error(ado::hr::Fail, err);
    if (!shift.RowFound(found)) return;
    while (!shift.ISEOF()) {
        // A shift that cannot be read whole would time every day of it wrongly: the employees whose days
        // name it are left out.
        if (!shift.RowRead())
            unreadable_.insert(JetKey(shift.FName()), UnreadableShiftText(shift));
        else if (const QString times = ShiftTimesFault(shift); !times.isEmpty())
            unreadable_.insert(JetKey(shift.FName()), times);
        else if (!unreadable_.contains(JetKey(shift.FName())))
            Add(ShiftRuleOf(shift));
        shift.MoveNext();
    }
}

void ShiftTable::Add(const ShiftRule& rule) {
    const QString key = JetKey(rule.Name);
    // The first shift of a folded name wins; a later one with the same key neither replaces it nor
    // widens the reach.
    if (index_.contains(key)) return;
    index_.insert(key, static_cast<int>(rules_.size()));
    rules_.push_back(rule);
    // Every slot counts, whether in use or not: a limit at minute 60 with a Down of 120 lowers the
    // earliest reach to -60, while windows inside the day leave 0 and 1440 as they are.
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int limit = daycalc::LimitMinute(rule, s);
        earliest_ = std::min(earliest_, limit - rule.Down[s]);
        latest_ = std::max(latest_, limit + rule.Up[s]);
    }
}

const ShiftRule* ShiftTable::Find(const QString& name) const {
    const QString key = JetKey(name);
    // This is checked before the rules, so the name of a shift that was left out throws instead of
    // reading as no shift.
    if (const auto bad = unreadable_.constFind(key); bad != unreadable_.constEnd())
        throw EmployeeLeftOut{*bad};
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &rules_[*it];
}
