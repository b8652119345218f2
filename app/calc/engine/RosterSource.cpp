#include "calc/engine/RosterSource.h"

#include <cmath>

#include "ado/Command.h"
#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "calc/engine/CalcRun.h"
#include "calc/engine/RegisterValues.h"
#include "calc/engine/ShiftTable.h"
#include "core/clsRoster.h"
#include "records/StoredValues.h"
#include "vbrt/Vb.h"

namespace {

QString Key(const QString& month, QChar kind, const QString& scope) {
    return month + QLatin1Char('|') + kind + QLatin1Char('|') + scope;
}

// The ids are stored as whole 16-bit numbers; anything else finds no item.
bool IdReadable(const QVariant& v) {
    const auto type = v.typeId();
    return (type == QMetaType::LongLong || type == QMetaType::Int) && v.toLongLong() >= -32768 &&
           v.toLongLong() <= 32767;
}

QString IdUnreadableText(const QVariant& num, QChar kind, const QVariant& id) {
    return regvalues::RowFaultText(QStringLiteral("排班"), QStringLiteral("编号%1").arg(vb::Text(num)),
                                   kind == u'2' ? QStringLiteral("轮值组合编号") : QStringLiteral("部门编号"),
                                   regvalues::NumberFault(id, -32768, 32767, true));
}

// A kind written otherwise as it reads trimmed ("4 "); none when it reads as no kind.
std::optional<QChar> KindAsRead(const QVariant& v) {
    bool ok = false;
    const int kind = v.typeId() == QMetaType::QString ? v.toString().trimmed().toInt(&ok) : 0;
    if (!ok || kind < 1 || kind > 4) return std::nullopt;
    return QChar(u'0' + kind);
}

// The id a row's code or department id may be: as it reads trimmed, or any when it reads as no 16-bit id.
RosterMemorySource::Scope ScopeOf(const QVariant& v) {
    RosterMemorySource::Scope s;
    if (IdReadable(v)) {
        s.id = static_cast<int>(v.toLongLong());
        return s;
    }
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (ok && !v.isNull() && d == std::floor(d) && d >= -32768 && d <= 32767)
        s.id = static_cast<int>(d);
    else
        s.any = true;
    return s;
}

// Why a month or kind is not written as the roster editor writes it.
QString Written(const QVariant& v, const QString& what) {
    if (v.isNull()) return QStringLiteral("没有值");
    return QStringLiteral("“%1”不是%2").arg(storedvalues::Shown(v), what);
}

}  // namespace

QStringList RosterDayTexts(const QStringList& columns, const std::vector<QVariant>& row) {
    QStringList days;
    days.reserve(31);
    for (int d = 1; d <= 31; ++d) {
        const QString name = QStringLiteral("F_D%1").arg(d);
        int i = static_cast<int>(columns.size()) - 1;
        while (i >= 0 && columns[i].compare(name, Qt::CaseInsensitive) != 0) --i;
        days << (i < 0 || row[i].isNull() ? QString() : row[i].toString());
    }
    return days;
}

const QStringList* RosterQuerySource::Days(const QString& month, const RosterKeys& keys) {
    // One reader of the rows for both ways of running: a row written otherwise is told alike.
    RosterMemorySource rows(conn_, {month});
    const QStringList* days = rows.Days(month, keys);
    if (!days) return nullptr;
    days_ = *days;
    return &days_;
}

RosterMemorySource::RosterMemorySource(ado::Connection& conn, const QStringList& months) {
    if (months.isEmpty()) return;
    // The rows of the months, and every row whose month is not written "yyyymm": it may be one of them.
    ado::Command read(conn, QStringLiteral("SELECT * FROM T_ROSTER WHERE FSCL_MONTH IN (%1) OR %2 ORDER BY "
                                           "ROSTER_NUM")
                                .arg(ado::Placeholders(months.size()),
                                     clsRoster::MonthUnreadable(QStringLiteral("FSCL_MONTH"))));
    for (int i = 0; i < months.size(); ++i) read.Bind(i + 1, months[i]);
    ado::Recordset rs;
    read.Open(rs);
    const QStringList& cols = rs.Columns();
    const int monthCol = rs.FieldIndex(QStringLiteral("FSCL_MONTH"));
    const int typeCol = rs.FieldIndex(QStringLiteral("ROST_TYPE"));
    const int empCol = rs.FieldIndex(QStringLiteral("EMP_ID"));
    const int codeCol = rs.FieldIndex(QStringLiteral("ROST_CODE"));
    const int deptCol = rs.FieldIndex(QStringLiteral("DEPT_ID"));
    const int numCol = rs.FieldIndex(QStringLiteral("ROSTER_NUM"));
    int order = 0;
    for (const auto& row : rs.Rows()) {
        ++order;
        const QVariant& monthValue = row[monthCol];
        const QVariant& typeValue = row[typeCol];
        const storedvalues::Month monthAsStored = storedvalues::ReadMonth(monthValue);
        const QString& month = monthAsStored.key;
        const QString type = typeValue.toString();
        const bool monthRead = !month.isEmpty() && months.contains(month);
        const bool kindRead = typeValue.typeId() == QMetaType::QString && type.size() == 1 &&
                              type.front() >= u'1' && type.front() <= u'4';
        const QChar kind = kindRead ? type.front() : QChar();
        const bool idRead =
            !(kind == u'2' || kind == u'3') || IdReadable(row[kind == u'2' ? codeCol : deptCol]);
        // An employee number with blanks at its ends is compared as it stands and would find nobody.
        const QString empText = row[empCol].toString();
        const bool empRead = kind != u'4' || !vb::HasKeyBlankAtEnd(empText);
        if (monthRead && kindRead && idRead && empRead) {
            QString key;
            if (kind == u'4')
                key = Key(month, kind, JetKey(row[empCol].toString()));
            else if (kind == u'1')
                key = Key(month, kind, QString());
            else
                key = Key(month, kind, QString::number(row[kind == u'2' ? codeCol : deptCol].toLongLong()));
            // A second row of one month and scope: which one the user meant cannot be told, so whoever it
            // would place is left out, named with both (the roster editor keeps one row per month and scope).
            if (const auto first = index_.constFind(key); first != index_.constEnd()) {
                if (!twice_.contains(key))
                    twice_.insert(
                        key, QStringLiteral("排班（编号%1）与排班（编号%2）是同一年月、同一排班对象的排班，"
                                            "无法分辨应按哪一个")
                                 .arg(nums_[*first], vb::Text(row[numCol])));
                continue;
            }
            index_.insert(key, static_cast<int>(rows_.size()));
            nums_.push_back(vb::Text(row[numCol]));
            rows_.push_back(RosterDayTexts(cols, row));
            order_.push_back(order);
            continue;
        }
        OddRow odd;
        odd.order = order;
        odd.month = month.isEmpty() ? monthAsStored.readsAs : std::optional<QString>(month);
        // A month that reads trimmed as none of the run's is another month's row.
        if (odd.month && !months.contains(*odd.month)) continue;
        odd.kind = KindAsRead(typeValue);
        odd.emp = JetKey(vb::TrimKeyBlanks(empText));
        odd.code = ScopeOf(row[codeCol]);
        odd.dept = ScopeOf(row[deptCol]);
        const QVariant num = QStringLiteral("编号%1").arg(vb::Text(row[numCol]));
        if (!monthRead)
            odd.why = regvalues::RowFaultText(QStringLiteral("排班"), num, QStringLiteral("年月"),
                                              monthAsStored.fault);
        else if (!kindRead)
            odd.why = regvalues::RowFaultText(QStringLiteral("排班"), num, QStringLiteral("排班方式"),
                                              Written(typeValue, QStringLiteral("排班方式")));
        else if (!empRead)
            odd.why = regvalues::RowFaultText(QStringLiteral("排班"), num, QStringLiteral("员工编号"),
                                              Written(row[empCol], QStringLiteral("员工编号")));
        else
            odd.why = IdUnreadableText(row[numCol], kind, row[kind == u'2' ? codeCol : deptCol]);
        odd_.push_back(std::move(odd));
    }
}

bool RosterMemorySource::MayBe(const OddRow& row, const QString& month, QChar kind, const RosterKeys& keys,
                               bool surely) {
    if (row.month ? *row.month != month : surely) return false;
    if (row.kind ? *row.kind != kind : surely) return false;
    auto scope = [&](const Scope& s, int16_t id) { return s.id ? *s.id == id : s.any && !surely; };
    switch (kind.unicode()) {
        case u'4':
            return row.emp == JetKey(vb::TrimKeyBlanks(keys.EmpID));
        case u'2':
            return scope(row.code, keys.RostCodeID);
        case u'3':
            return scope(row.dept, keys.DeptID);
        default:
            return true;
    }
}

const QStringList* RosterMemorySource::Days(const QString& month, const RosterKeys& keys) {
    // The first row of a look-up, unless a row written otherwise may be it.
    auto find = [&](QChar kind, const QString& scope) -> const QStringList* {
        const auto it = index_.constFind(Key(month, kind, scope));
        const bool found = it != index_.constEnd();
        for (const OddRow& odd : odd_)
            if ((!found || odd.order < order_[*it]) && MayBe(odd, month, kind, keys, found))
                throw EmployeeLeftOut{odd.why};
        if (found)
            if (const auto twice = twice_.constFind(it.key()); twice != twice_.constEnd())
                throw EmployeeLeftOut{*twice};
        return found ? &rows_[*it] : nullptr;
    };
    if (const QStringList* d = find(u'4', JetKey(keys.EmpID))) return d;
    if (keys.RostCodeID != 0)
        if (const QStringList* d = find(u'2', QString::number(keys.RostCodeID))) return d;
    if (keys.DeptID != 0)
        if (const QStringList* d = find(u'3', QString::number(keys.DeptID))) return d;
    return find(u'1', QString());
}
