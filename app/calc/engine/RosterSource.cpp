#include "calc/engine/RosterSource.h"

#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "calc/engine/ShiftTable.h"

namespace {

QString Key(const QString& month, QChar kind, const QString& scope) {
    return month + QLatin1Char('|') + kind + QLatin1Char('|') + scope;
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
    const QString head = QStringLiteral("SELECT * FROM T_ROSTER WHERE FSCL_MONTH=") + ado::Quote(month);
    QStringList conditions;
    conditions << QStringLiteral(" AND ROST_TYPE='4' AND EMP_ID=") + ado::Quote(keys.EmpID);
    if (keys.RostCodeID != 0)
        conditions << QStringLiteral(" AND ROST_TYPE='2' AND ROST_CODE=%1").arg(keys.RostCodeID);
    if (keys.DeptID != 0) conditions << QStringLiteral(" AND ROST_TYPE='3' AND DEPT_ID=%1").arg(keys.DeptID);
    conditions << QStringLiteral(" AND ROST_TYPE='1'");
    for (const QString& condition : conditions) {
        ado::Recordset rs;
        rs.Open(head + condition + QStringLiteral(" ORDER BY ROSTER_NUM"), conn_, ado::adOpenKeyset);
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
    for (const auto& row : rs.Rows()) {
        const QString month = row[monthCol].toString();
        const QString type = row[typeCol].toString();
        QString key;
        if (type == QLatin1String("4"))
            key = Key(month, u'4', JetKey(row[empCol].toString()));
        else if (type == QLatin1String("2"))
            key = Key(month, u'2', QString::number(row[codeCol].toInt()));
        else if (type == QLatin1String("3"))
            key = Key(month, u'3', QString::number(row[deptCol].toInt()));
        else if (type == QLatin1String("1"))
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
    if (const QStringList* d = find(u'4', JetKey(keys.EmpID))) return d;
    if (keys.RostCodeID != 0)
        if (const QStringList* d = find(u'2', QString::number(keys.RostCodeID))) return d;
    if (keys.DeptID != 0)
        if (const QStringList* d = find(u'3', QString::number(keys.DeptID))) return d;
    return find(u'1', QString());
}
