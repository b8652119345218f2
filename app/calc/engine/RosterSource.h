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
// roster ('1'); the first row of each look-up in row-number order. Null when none applies.
// A row whose month, kind or id is written otherwise ('202612 ', '2026-12', kind '4 ', department 70000,
// employee 'E07 ') belongs to nobody for sure, but may be meant for some: a look-up it may answer throws
// EmployeeLeftOut naming it. That is a look-up that finds no readable row of its own, or one whose row comes
// after it while it reads, trimmed, as his very month, kind and id. A look-up the chain never reaches is not
// asked.
class RosterSource {
public:
    virtual ~RosterSource() = default;
    virtual const QStringList* Days(const QString& month, const RosterKeys& keys) = 0;
};

// The rows of one month (and those written otherwise) read again for every look-up, as a roster is read
// for each employee and month. Throws ado::Error.
class RosterQuerySource : public RosterSource {
public:
    explicit RosterQuerySource(ado::Connection& conn) : conn_(conn) {}
    const QStringList* Days(const QString& month, const RosterKeys& keys) override;

private:
    ado::Connection& conn_;
    QStringList days_;
};

// Every roster row of the run's months, read once and looked up in memory. Throws ado::Error.
class RosterMemorySource : public RosterSource {
public:
    RosterMemorySource(ado::Connection& conn, const QStringList& months);
    const QStringList* Days(const QString& month, const RosterKeys& keys) override;

    // What a part of a row written otherwise may be: as it reads trimmed, else any id, else none.
    struct Scope {
        bool any = false;
        std::optional<int> id;
    };

private:
    struct OddRow {
        int order = 0;  // place in row-number order
        std::optional<QString> month;
        std::optional<QChar> kind;
        QString emp;  // JetKey of EMP_ID trimmed
        Scope code, dept;
        QString why;
    };
    // Whether the row may be the one a look-up of `kind` finds for him in `month`; `surely`: only as it
    // reads trimmed, no part being any.
    static bool MayBe(const OddRow& row, const QString& month, QChar kind, const RosterKeys& keys,
                      bool surely);

    std::vector<QStringList> rows_;
    std::vector<int> order_;         // place of each row in row-number order
    QHash<QString, int> index_;      // month + kind + scope key -> first row
    QStringList nums_;               // ROSTER_NUM of each row, as stored
    QHash<QString, QString> twice_;  // such a key with a second row: why its look-up cannot be answered
    std::vector<OddRow> odd_;
};

// The 31 day texts of a roster row of a recordset-like row; a null entry reads as "".
QStringList RosterDayTexts(const QStringList& columns, const std::vector<QVariant>& row);
