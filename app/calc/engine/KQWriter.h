#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "calc/engine/CalcRun.h"
#include "calc/engine/DayAttendance.h"
#include "calc/engine/DaySource.h"
#include "records/clsKQ.h"

namespace ado {
class Command;
class Connection;
}  // namespace ado
namespace regvalues {
class DailyMonthRows;
}

// Stores a computed day as the one T_KQ row of the employee and date: updates the row when it exists
// (its id, note and counted flag stay), adds it with an empty note otherwise. Failures throw.
class KQWriter {
public:
    virtual ~KQWriter() = default;
    // Before the first day of an employee; first and last are the run's days "yyyy-mm-dd".
    virtual void BeginEmployee(const EmpInfo& emp, const QString& first, const QString& last) = 0;
    virtual void Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) = 0;
};

// Prepared statements, the employee's existing rows of the period read once. A stored day of the period
// whose date is not written as the run writes it leaves the employee out (EmployeeLeftOut).
class KQFastWriter : public KQWriter {
public:
    explicit KQFastWriter(ado::Connection& conn);  // throws ado::Error
    ~KQFastWriter() override;
    void BeginEmployee(const EmpInfo& emp, const QString& first, const QString& last) override;
    void Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) override;

private:
    struct Existing {
        qlonglong id = 0;
        std::vector<QVariant> values;  // the written columns as stored
    };
    std::unique_ptr<regvalues::DailyMonthRows> existing_;
    std::unique_ptr<ado::Command> update_, updateUnindexed_, insert_, updateByKey_;
    QHash<QString, Existing> rows_;  // date -> the employee's row
};

// The daily record class: look the row up, set every computed column, update or add.
class KQRecordWriter : public KQWriter {
public:
    explicit KQRecordWriter(ado::Connection& conn) { kq_.HConnect(&conn); }
    void BeginEmployee(const EmpInfo&, const QString&, const QString&) override {}
    void Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) override;

private:
    clsKQ kq_;
};

// Why a run cannot store the employee's `row` (named for the message): each write by its key found the
// row changed again by someone else.
QString UnsettledWriteText(const EmpInfo& emp, const QString& row);

// Stores a run's row through its record class: looked up by its key (searchMode), set (`set` gets whether
// the row is stored), then updated or added. Throws ado::Error, unsettled() as its text when the row kept
// changing under the writes.
void StoreByKey(clsRecord& rec, int32_t searchMode, const std::function<void(bool exists)>& set,
                const std::function<QString()>& unsettled);

// A Single as the record classes write it: its decimal text (at most 7 digits) read back as a double.
double StoredSingle(float value);
