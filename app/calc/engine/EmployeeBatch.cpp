#include "calc/engine/EmployeeBatch.h"

#include <exception>

#include "ado/Connection.h"

namespace {
const QString kSavepoint = QStringLiteral("calc_employee");
}

EmployeeBatch::~EmployeeBatch() {
    FailEmployee();
    try {
        Commit();
    } catch (const std::exception&) {
    }
}

void EmployeeBatch::BeginEmployee() {
    if (!conn_.InTransaction()) {
        conn_.BeginTrans();
        ownTransaction_ = true;
        since_.start();
    }
    conn_.ExecuteNative(QStringLiteral("SAVEPOINT ") + kSavepoint);
    employeeOpen_ = true;
}

void EmployeeBatch::EndEmployee() {
    conn_.ExecuteNative(QStringLiteral("RELEASE ") + kSavepoint);
    employeeOpen_ = false;
    if (ownTransaction_ && since_.elapsed() >= commitAfterMs_) Commit();
}

void EmployeeBatch::FailEmployee() noexcept {
    if (!employeeOpen_) return;
    employeeOpen_ = false;
    try {
        // A failed disk write may have ended the whole transaction already; then nothing is left to undo.
        if (conn_.InTransaction()) {
            conn_.ExecuteNative(QStringLiteral("ROLLBACK TO ") + kSavepoint);
            conn_.ExecuteNative(QStringLiteral("RELEASE ") + kSavepoint);
        }
        Commit();
    } catch (const std::exception&) {
        try {
            if (ownTransaction_ && conn_.InTransaction()) conn_.RollbackTrans();
        } catch (const std::exception&) {
        }
        ownTransaction_ = false;
    }
}

void EmployeeBatch::Finish() {
    Commit();
}

void EmployeeBatch::Commit() {
    if (!ownTransaction_) return;
    ownTransaction_ = false;
    if (conn_.InTransaction()) conn_.CommitTrans();
}
