#pragma once

#include <QElapsedTimer>

namespace ado {
class Connection;
}

// The writes of a calculation run, employee by employee. Each employee's rows are a savepoint of their own,
// so a failure undoes exactly that employee; the finished employees are committed together every so often
// and at the end, since every commit waits for the disk. A transaction the caller already holds is used
// as it is and left to the caller.
class EmployeeBatch {
public:
    explicit EmployeeBatch(ado::Connection& conn, int commitAfterMs = 500)
        : conn_(conn), commitAfterMs_(commitAfterMs) {}
    // Undoes an employee still open and commits the finished ones; never throws.
    ~EmployeeBatch();
    EmployeeBatch(const EmployeeBatch&) = delete;
    EmployeeBatch& operator=(const EmployeeBatch&) = delete;

    void BeginEmployee();  // throws ado::Error
    void EndEmployee();    // throws ado::Error
    // Undoes the open employee's rows and commits the employees finished before him. Never throws.
    void FailEmployee() noexcept;
    void Finish();  // throws ado::Error

private:
    void Commit();
    ado::Connection& conn_;
    const int commitAfterMs_;
    QElapsedTimer since_;
    bool ownTransaction_ = false;
    bool employeeOpen_ = false;
};
