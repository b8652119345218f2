// The wait for another workstation's lock, as the program is told of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "ado/Connection.h"
#include "support/TestFolder.h"

using testsupport::DbTest;

namespace {

// Counts what the hook is told while alive.
struct Told {
    Told() {
        before = ado::SetLockWaitHook({[this](qint64 ms) {
                                           if (waiting++ == 0) firstMs = ms;
                                       },
                                       [this] { ++over; }});
    }
    ~Told() { ado::SetLockWaitHook(before); }
    int waiting = 0;
    int over = 0;
    qint64 firstMs = -1;
    ado::LockWaitHook before;
};

}  // namespace

TEST_F(DbTest, ALockWaitIsToldAfterASecondAndEndsWithItsStatement) {
    struct Case {
        const char* name;
        int holdMs;     // how long the other connection keeps its write lock
        int timeoutMs;  // how long this one waits
        bool noWait;    // a second try that must not wait again
        bool stored;
        bool told;
    } cases[] = {
        {"a short wait goes unmentioned", 300, 5000, false, true, false},
        {"a long one is told and ends when the lock comes", 1600, 5000, false, true, true},
        {"one that gives up is told and ends", 2200, 1300, false, false, true},
        {"no second wait", 800, 5000, true, false, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        other.BeginTrans();
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            sqlite3_exec(other.Handle(), "COMMIT", nullptr, nullptr, nullptr);
        });
        conn.SetBusyTimeout(c.timeoutMs);
        Told told;
        int overAtReturn = -1;
        bool stored = false;
        QElapsedTimer clock;
        clock.start();
        {
            std::unique_ptr<ado::NoLockWait> once;
            if (c.noWait) once = std::make_unique<ado::NoLockWait>(conn);
            try {
                conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (%1,'d')").arg(++id));
                stored = true;
            } catch (const ado::Error& e) {
                EXPECT_EQ(e.Description, ado::BusyText());
            }
            overAtReturn = told.over;
        }
        const qint64 took = clock.elapsed();
        release.join();
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(told.waiting > 0, c.told);
        EXPECT_EQ(overAtReturn, c.told ? 1 : 0);
        if (c.told) {
            EXPECT_GE(told.firstMs, ado::kLockWaitToldAfterMs);
            EXPECT_LT(told.firstMs, ado::kLockWaitToldAfterMs + 500);
        }
        if (c.noWait) {
            EXPECT_LT(took, 300);
        }
        EXPECT_EQ(told.over, overAtReturn) << "told again after the statement";
    }
}
