#pragma once

#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ado {
class Connection;
}

namespace testsupport {

// Another workstation holding the database, taken on a connection of its own when made, and let go holdMs
// later from a thread of its own (or at Release, or at the end of its life, whichever comes first). Held
// whole, it is the exclusive lock its commit holds while it writes the file: every other connection's read
// and write waits for it meanwhile, and fails once its wait is over. Held reading, it is the shared lock of
// a long read: others read on, and their writes' commits wait for it. Held writing, it is the write lock of
// a transaction under way: others read on, and each of their writes waits for it.
class DatabaseHeld {
public:
    enum class Hold { Whole, Reading, Writing };
    DatabaseHeld(const QString& path, int holdMs, Hold hold = Hold::Whole);
    ~DatabaseHeld();
    DatabaseHeld(const DatabaseHeld&) = delete;
    DatabaseHeld& operator=(const DatabaseHeld&) = delete;

    // Lets go now; returns once it has.
    void Release();
    // Still held.
    bool Held() const;
    // Since when it was taken, in milliseconds.
    qint64 Elapsed() const { return clock_.elapsed(); }

private:
    std::unique_ptr<ado::Connection> b_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool held_ = false;
    bool stop_ = false;
    QElapsedTimer clock_;
    std::thread thread_;
};

}  // namespace testsupport
