/*
 * Wraps each employee's writes in a savepoint, inside a transaction it opens only when none is
 * running, and commits the finished employees once commitAfterMs_ has passed since that
 * transaction began. Callers go BeginEmployee, then one of EndEmployee, UndoEmployee or
 * FailEmployee, and Finish at the end. pending_ marks uncommitted work and lost_ marks that the
 * transaction holding it vanished; Commit and Abandon clear both.
 */
#include "calc/engine/EmployeeBatch.h"

#include <exception>

#include "ado/Connection.h"
#include "ado/Error.h"

namespace {
const QString kSavepoint = QStringLiteral("calc_employee");
}

EmployeeBatch::~EmployeeBatch() {
    FailEmployee();
}

bool EmployeeBatch::BeginEmployee() {
    // With a transaction already running, whether ours or the caller's, only a new savepoint is
    // added.
    const bool opens = !conn_.InTransaction();
    if (opens) {
        if (pending_) {
            // Whatever ended the transaction took the finished employees with it.
            lost_ = true;
            throw ado::Error(ado::hr::Fail, QStringLiteral("数据库事务已意外结束，本批次的计算结果未保存。"));
        }
        conn_.BeginTrans();
        ownTransaction_ = true;
        // The commit interval counts from the transaction's opening, not from each employee.
        since_.start();
    }
    pending_ = true;
    conn_.ExecuteNative(QStringLiteral("SAVEPOINT ") + kSavepoint);
    employeeOpen_ = true;
    return opens;
}

bool EmployeeBatch::EndEmployee() {
    conn_.ExecuteNative(QStringLiteral("RELEASE ") + kSavepoint);
    employeeOpen_ = false;
    // With 500 ms, employees ending within 500 ms of the opening stay pending, and the first to
    // end later commits them all. The caller's transaction is never committed here.
    if (!ownTransaction_ || since_.elapsed() < commitAfterMs_) return false;
    Commit();
    return true;
}

void EmployeeBatch::UndoEmployee() {
    conn_.ExecuteNative(QStringLiteral("ROLLBACK TO ") + kSavepoint);
    conn_.ExecuteNative(QStringLiteral("RELEASE ") + kSavepoint);
    employeeOpen_ = false;
}

bool EmployeeBatch::FailEmployee() noexcept {
    const bool open = employeeOpen_;
    employeeOpen_ = false;
    // Work still pending while no transaction is open means whatever ended it discarded that work.
    if (!lost_ && pending_ && !conn_.InTransaction()) lost_ = true;
    if (lost_) {
        Abandon();
        return false;
    }
    try {
        if (open) {
            conn_.ExecuteNative(QStringLiteral("ROLLBACK TO ") + kSavepoint);
            conn_.ExecuteNative(QStringLiteral("RELEASE ") + kSavepoint);
        }
        Commit();
        return true;
    } catch (const std::exception&) {
        // In our own transaction any failure counts as lost. In the caller's, the work is lost
        // only if the transaction itself is gone.
        lost_ = lost_ || ownTransaction_ || !conn_.InTransaction();
        Abandon();
        // True only when the caller's transaction still holds the earlier employees.
        return !lost_;
    }
}

void EmployeeBatch::Finish() {
    Commit();
}

void EmployeeBatch::Commit() {
    if (!ownTransaction_) return;
    if (!conn_.InTransaction()) {
        lost_ = true;
        ownTransaction_ = false;
        throw ado::Error(ado::hr::Fail, QStringLiteral("数据库事务已意外结束，本批次的计算结果未保存。"));
    }
    try {
        conn_.CommitTrans();
    } catch (const std::exception&) {
        lost_ = true;
        Abandon();
        throw;
    }
    ownTransaction_ = false;
    pending_ = false;
}

// Ends an own transaction that can no longer be committed; the caller's is left to the caller.
void EmployeeBatch::Abandon() noexcept {
    if (ownTransaction_) {
        try {
            if (conn_.InTransaction()) conn_.RollbackTrans();
        } catch (const std::exception&) {
        }
    }
    ownTransaction_ = false;
    pending_ = false;
}
