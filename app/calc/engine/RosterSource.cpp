#include "calc/engine/RosterSource.h"

#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "calc/engine/CalcRun.h"
#include "calc/engine/RegisterValues.h"
#include "calc/engine/ShiftTable.h"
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

}  // namespace

QString RosterIdUnreadableSql(const QString& column) {
    return QStringLiteral("NOT (typeof(%1)='integer' AND %1 BETWEEN -32768 AND 32767)").arg(column);
}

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
    const QString head = QStringLiteral("SELECT * FROM T_ROSTER WHERE FSCL_MONTH=") + ado::Quote(month);
    struct LookUp {
        QChar kind;
        QString condition;
    };
    std::vector<LookUp> lookUps{
        {u'4', QStringLiteral(" AND ROST_TYPE='4' AND EMP_ID=") + ado::Quote(keys.EmpID)}};
    if (keys.RostCodeID != 0)
        lookUps.push_back({u'2', QStringLiteral(" AND ROST_TYPE='2' AND ROST_CODE=%1").arg(keys.RostCodeID)});
    if (keys.DeptID != 0)
        lookUps.push_back({u'3', QStringLiteral(" AND ROST_TYPE='3' AND DEPT_ID=%1").arg(keys.DeptID)});
    lookUps.push_back({u'1', QStringLiteral(" AND ROST_TYPE='1'")});
    for (const LookUp& l : lookUps) {
        if (l.kind == u'2' || l.kind == u'3') {
            const QString column = l.kind == u'2' ? QStringLiteral("ROST_CODE") : QStringLiteral("DEPT_ID");
            ado::Recordset bad;
            bad.Open(
                QStringLiteral("SELECT ROSTER_NUM, %1 FROM T_ROSTER WHERE FSCL_MONTH=%2 AND ROST_TYPE='%3' "
                               "AND %4 ORDER BY ROSTER_NUM")
                    .arg(column, ado::Quote(month), QString(l.kind), RosterIdUnreadableSql(column)),
                conn_);
            if (!bad.Rows().empty())
                throw EmployeeLeftOut{IdUnreadableText(bad.Rows().front()[0], l.kind, bad.Rows().front()[1])};
        }
        ado::Recordset rs;
        rs.Open(head + l.condition + QStringLiteral(" ORDER BY ROSTER_NUM"), conn_, ado::adOpenKeyset);
        if (rs.Rows().empty()) continue;
        days_ = RosterDayTexts(rs.Columns(), rs.Rows().front());
        return &days_;
    }
    return nullptr;
}

RosterMemorySource::RosterMemorySource(ado::Connection& conn, const QStringList& months) {
    if (months.isEmpty()) return;
    QStringList quoted;
    for (const QString& m : months) quoted << ado::Quote(m);
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_ROSTER WHERE FSCL_MONTH IN (%1) ORDER BY ROSTER_NUM")
                .arg(quoted.join(',')),
            conn);
    const QStringList& cols = rs.Columns();
    const int monthCol = rs.FieldIndex(QStringLiteral("FSCL_MONTH"));
    const int typeCol = rs.FieldIndex(QStringLiteral("ROST_TYPE"));
    const int empCol = rs.FieldIndex(QStringLiteral("EMP_ID"));
    const int codeCol = rs.FieldIndex(QStringLiteral("ROST_CODE"));
    const int deptCol = rs.FieldIndex(QStringLiteral("DEPT_ID"));
    const int numCol = rs.FieldIndex(QStringLiteral("ROSTER_NUM"));
    for (const auto& row : rs.Rows()) {
        const QString month = row[monthCol].toString();
        const QString type = row[typeCol].toString();
        QString key;
        if (type == QLatin1String("4"))
            key = Key(month, u'4', JetKey(row[empCol].toString()));
        else if (type == QLatin1String("2") || type == QLatin1String("3")) {
            const QChar kind = type.front();
            const QVariant& id = row[kind == u'2' ? codeCol : deptCol];
            if (!IdReadable(id)) {
                const QString at = month + QLatin1Char('|') + kind;
                if (!unreadable_.contains(at))
                    unreadable_.insert(at, IdUnreadableText(row[numCol], kind, id));
                continue;
            }
            key = Key(month, kind, QString::number(id.toLongLong()));
        } else if (type == QLatin1String("1"))
            key = Key(month, u'1', QString());
        else
            continue;
        if (index_.contains(key)) continue;  // the first row in row-number order wins, as in the query
        index_.insert(key, static_cast<int>(rows_.size()));
        rows_.push_back(RosterDayTexts(cols, row));
    }
}

const QStringList* RosterMemorySource::Days(const QString& month, const RosterKeys& keys) {
    auto find = [&](QChar kind, const QString& scope) -> const QStringList* {
        const auto it = index_.constFind(Key(month, kind, scope));
        return it == index_.constEnd() ? nullptr : &rows_[*it];
    };
    auto checkIds = [&](QChar kind) {
        const auto it = unreadable_.constFind(month + QLatin1Char('|') + kind);
        if (it != unreadable_.constEnd()) throw EmployeeLeftOut{*it};
    };
    if (const QStringList* d = find(u'4', JetKey(keys.EmpID))) return d;
    if (keys.RostCodeID != 0) {
        checkIds(u'2');
        if (const QStringList* d = find(u'2', QString::number(keys.RostCodeID))) return d;
    }
    if (keys.DeptID != 0) {
        checkIds(u'3');
        if (const QStringList* d = find(u'3', QString::number(keys.DeptID))) return d;
    }
    return find(u'1', QString());
}
