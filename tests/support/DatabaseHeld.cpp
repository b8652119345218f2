/*
 * Holds a database lock from a connection of its own. The constructor opens the database and
 * begins one of three transactions, then starts a thread. That thread waits up to holdMs or until
 * stop_, rolls back, clears held_ under the mutex and wakes any waiter. Release sets stop_ and
 * waits for held_ to clear. The destructor does the same, then joins the thread.
 */
#include "support/DatabaseHeld.h"

#include <sqlite3.h>

#include <chrono>

#include "ado/Connection.h"
#include "support/TestFolder.h"

namespace testsupport {

DatabaseHeld::DatabaseHeld(const QString& path, int holdMs, Hold hold)
    : b_(std::make_unique<ado::Connection>()) {
    b_->Open(path, TestDbKey(), ado::Connection::kDefaultBusyTimeoutMs, ado::Connection::Mark::None);
    // Straight on the handle: the program's hooks belong to the program's connections. A read inside a
    // transaction keeps its shared lock to the transaction's end.
    const char* take = hold == Hold::Whole     ? "BEGIN EXCLUSIVE"
                       : hold == Hold::Writing ? "BEGIN IMMEDIATE"
                                               : "BEGIN; SELECT count(*) FROM sqlite_master";
    // held_ is written before the thread starts, so this needs no lock.
    held_ = sqlite3_exec(b_->Handle(), take, nullptr, nullptr, nullptr) == SQLITE_OK;
    clock_.start();
    thread_ = std::thread([this, holdMs] {
        std::unique_lock lock(mutex_);
        // The predicate lets Release wake the thread before holdMs has passed.
        cv_.wait_for(lock, std::chrono::milliseconds(holdMs), [this] { return stop_; });
        // Rolls back only if a transaction is still open; if BEGIN failed there is nothing to end.
        if (sqlite3_get_autocommit(b_->Handle()) == 0)
            sqlite3_exec(b_->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
        cv_.notify_all();
    });
}

DatabaseHeld::~DatabaseHeld() {
    // Releasing before join wakes the thread at once rather than waiting out the rest of holdMs.
    Release();
    thread_.join();
}

void DatabaseHeld::Release() {
    std::unique_lock lock(mutex_);
    stop_ = true;
    cv_.notify_all();
    // Returns at once when the thread has already let go on its own.
    cv_.wait(lock, [this] { return !held_; });
}

bool DatabaseHeld::Held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

}  // namespace testsupport
