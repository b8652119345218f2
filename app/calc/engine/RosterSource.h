#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ado {
class Connection;
}

// What a roster lookup knows of an employee: the id, and the ids of the rotation code and the department
// (0 when the name is not in the item list: that look-up is then skipped).
struct RosterKeys {
    QString EmpID;
    int16_t RostCodeID = 0;
    int16_t DeptID = 0;
};

// The day entries F_D1..F_D31 of the roster row that applies to an employee in a month ("yyyymm"), looked
// up by employee (ROST_TYPE '4'), then rotation code ('2'), then department ('3'), then the company-wide
// roster ('1'); the first row of each look-up in row-number order. Null when none applies. A look-up by
// rotation code or department that meets a row of the month whose code or department id is no 16-bit
// whole number throws EmployeeLeftOut naming it: that row might be the employee's.
class RosterSource {
public:
    virtual ~RosterSource() = default;
    virtual const QStringList* Days(const QString& month, const RosterKeys& keys) = 0;
};

// One query per look-up, as a roster is read for each employee and month. Throws ado::Error.
class RosterQuerySource : public RosterSource {
public:
    explicit RosterQuerySource(ado::Connection& conn) : conn_(conn) {}
    const QStringList* Days(const QString& month, const RosterKeys& keys) override;

private:
    ado::Connection& conn_;
    QStringList days_;
};

// The condition of a roster row whose column (ROST_CODE, DEPT_ID) holds no id a look-up can find.
QString RosterIdUnreadableSql(const QString& column);

// Every roster row of the run's months, read once and looked up in memory. Throws ado::Error.
class RosterMemorySource : public RosterSource {
public:
    RosterMemorySource(ado::Connection& conn, const QStringList& months);
    const QStringList* Days(const QString& month, const RosterKeys& keys) override;

private:
    std::vector<QStringList> rows_;
    QHash<QString, int> index_;           // month + kind + scope key -> first row
    QHash<QString, QString> unreadable_;  // month + kind -> why its first row without a readable id is out
};

// The 31 day texts of a roster row of a recordset-like row; a null entry reads as "".
QStringList RosterDayTexts(const QStringList& columns, const std::vector<QVariant>& row);
