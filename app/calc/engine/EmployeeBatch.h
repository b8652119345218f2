#pragma once

#include <QElapsedTimer>

namespace ado {
class Connection;
}

// The writes of a calculation run, employee by employee. Each employee's rows are a savepoint of their own,
// so a failure undoes exactly that employee; the finished employees are committed together every so often
// and at the end, since every commit waits for the disk. A transaction the caller already holds is used
// as it is and left to the caller. Some failures (a full disk, a failed commit) end the whole transaction:
// then every employee finished since the last commit is undone too, and FailEmployee says so.
class EmployeeBatch {
public:
    explicit EmployeeBatch(ado::Connection& conn, int commitAfterMs = 500)
        : conn_(conn), commitAfterMs_(commitAfterMs) {}
    // Undoes an employee still open and commits the finished ones; never throws.
    ~EmployeeBatch();
    EmployeeBatch(const EmployeeBatch&) = delete;
    EmployeeBatch& operator=(const EmployeeBatch&) = delete;

    // True when it opened a new transaction for him. Throws ado::Error.
    bool BeginEmployee();
    // True when the finished employees were committed with him. Throws ado::Error.
    bool EndEmployee();
    // Undoes the open employee's rows and goes on with the next. Throws ado::Error.
    void UndoEmployee();
    // Undoes the open employee's rows and commits the employees finished before him. True when those are
    // stored (or left in the caller's transaction); false when the failure has undone them too. Never throws.
    bool FailEmployee() noexcept;
    void Finish();  // throws ado::Error

private:
    void Commit();
    void Abandon() noexcept;
    ado::Connection& conn_;
    const int commitAfterMs_;
    QElapsedTimer since_;
    bool ownTransaction_ = false;
    bool employeeOpen_ = false;
    bool pending_ = false;  // finished or open employees not yet committed
    bool lost_ = false;     // the transaction holding them ended without a commit
};
