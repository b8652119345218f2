// The wait for another workstation's lock, as the program is told of it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "support/DatabaseHeld.h"
#include "support/TestFolder.h"

using testsupport::DbTest;

namespace {

// Counts what the hook is told while alive; onFirst runs when it is first told of a wait.
struct Told {
    Told() {
        before = ado::SetLockWaitHook({[this](qint64 ms) {
                                           if (waiting++ > 0) return;
                                           firstMs = ms;
                                           if (onFirst) onFirst();
                                       },
                                       [this] { ++over; }});
    }
    ~Told() { ado::SetLockWaitHook(before); }
    int waiting = 0;
    int over = 0;
    qint64 firstMs = -1;
    std::function<void()> onFirst;
    ado::LockWaitHook before;
};

}  // namespace

TEST_F(DbTest, ALockWaitIsToldAfterASecondAndEndsWithItsStatement) {
    // When the other connection lets go of its write lock: after a while, as soon as the wait is told, or
    // only once the statement has ended.
    constexpr int kWhenTold = -1, kAfterTheStatement = -2;
    struct Case {
        const char* name;
        int letGo;      // milliseconds, or one of the above
        int timeoutMs;  // how long this one waits
        bool noWait;    // a second try that must not wait again
        bool stored;
        bool told;
    } cases[] = {
        {"a short wait goes unmentioned", 300, 5000, false, true, false},
        {"a long one is told and ends when the lock comes", kWhenTold, 5000, false, true, true},
        {"one that gives up is told and ends", kAfterTheStatement, 600, false, false, true},
        {"no second wait", kAfterTheStatement, 5000, true, false, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        other.BeginTrans();
        const auto letGo = [&] {
            if (sqlite3_get_autocommit(other.Handle()) == 0)
                sqlite3_exec(other.Handle(), "COMMIT", nullptr, nullptr, nullptr);
        };
        std::thread release;
        if (c.letGo >= 0)
            release = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.letGo));
                letGo();
            });
        conn.SetBusyTimeout(c.timeoutMs);
        Told told;
        if (c.letGo == kWhenTold) told.onFirst = letGo;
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
        if (release.joinable()) release.join();
        letGo();
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(told.waiting > 0, c.told);
        EXPECT_EQ(overAtReturn, c.told ? 1 : 0);
        if (c.told) {
            EXPECT_GE(told.firstMs, ado::kLockWaitToldAfterMs);
        }
        if (c.noWait) {
            // Not the busy time-out's wait: half of it holds on a busy machine.
            EXPECT_LT(took, c.timeoutMs / 2);
        }
        EXPECT_EQ(told.over, overAtReturn) << "told again after the statement";
    }
}

// A read that waits out the busy time-out for another workstation's lock is put to the program's
// `refused` hook once SQLite has let go of it: read again (from the start, the rows as they are now) or
// fail as busy. Only a read outside a transaction is asked; a read inside one, a second try that must not
// wait and a write fail as before.
TEST_F(DbTest, AReadThatWaitedInVainIsReadAgainWhenTheHookSaysSo) {
    conn.Execute("insert into T_Dept (F_ID,F_Name) values (1,'一车间')");
    conn.Execute("insert into T_Dept (F_ID,F_Name) values (2,'二车间')");
    enum class Way { Recordset, Command, InTransaction, NoWait, Write };
    struct Case {
        const char* name;
        Way way;
        bool again;  // the hook's answer
        int asked;   // times the hook is asked
        bool read;   // the statement ends well
    } cases[] = {
        {"recordset, read again", Way::Recordset, true, 1, true},
        {"recordset, given up", Way::Recordset, false, 1, false},
        {"prepared command, read again", Way::Command, true, 1, true},
        {"prepared command, given up", Way::Command, false, 1, false},
        {"inside a transaction", Way::InTransaction, true, 0, false},
        {"a second try that must not wait", Way::NoWait, true, 0, false},
        {"a write", Way::Write, true, 0, false},
    };
    conn.SetBusyTimeout(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_unique<testsupport::DatabaseHeld>(folder->DbPath(), 60000);
        ASSERT_TRUE(held->Held());
        int asked = 0;
        bool heldWhenAsked = false;
        const ado::LockWaitHook before = ado::SetLockWaitHook({{}, {}, [&] {
                                                                   ++asked;
                                                                   heldWhenAsked = held->Held();
                                                                   // The other workstation is done by now.
                                                                   if (c.again) held->Release();
                                                                   return c.again;
                                                               }});
        const quint64 errors = conn.ErrorCount();
        QStringList names;
        QString failure;
        try {
            switch (c.way) {
                case Way::Recordset: {
                    ado::Recordset rs;
                    rs.Open("select F_Name from T_Dept order by F_ID", conn);
                    for (; !rs.Eof(); rs.MoveNext()) names << rs.Field(0).toString();
                    break;
                }
                case Way::Command: {
                    ado::Command cmd(conn, "select F_Name from T_Dept where F_ID>=? order by F_ID");
                    cmd.Bind(1, 1);
                    for (const auto& row : cmd.Rows()) names << row[0].toString();
                    break;
                }
                case Way::InTransaction: {
                    conn.ExecuteNative("BEGIN");  // takes its lock at the first read
                    ado::Recordset rs;
                    try {
                        rs.Open("select F_Name from T_Dept", conn);
                    } catch (...) {
                        conn.ExecuteNative("ROLLBACK");
                        throw;
                    }
                    break;
                }
                case Way::NoWait: {
                    const ado::NoLockWait once(conn);
                    ado::Recordset rs;
                    rs.Open("select F_Name from T_Dept", conn);
                    break;
                }
                case Way::Write:
                    conn.Execute("insert into T_Dept (F_ID,F_Name) values (3,'三车间')");
                    break;
            }
        } catch (const ado::Error& e) {
            failure = e.Description;
        }
        ado::SetLockWaitHook(before);
        EXPECT_EQ(asked, c.asked);
        if (c.asked > 0) {
            EXPECT_TRUE(heldWhenAsked) << "asked only after waiting in vain";
        }
        if (c.read) {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(names, (QStringList{"一车间", "二车间"}));
            EXPECT_EQ(conn.ErrorCount(), errors) << "a read that came through noted no failure";
        } else {
            EXPECT_EQ(failure, ado::BusyText());
            EXPECT_EQ(conn.ErrorCount(), errors + 1);
        }
        EXPECT_FALSE(conn.InTransaction());
    }
    ado::Recordset rs;
    rs.Open("select count(*) from T_Dept", conn);
    EXPECT_EQ(rs.Field(0).toInt(), 2) << "the refused write wrote nothing";
}

// Every way a statement writes waits for another workstation's lock by the one rule, three times as long as
// a read: an insert or a commit meeting another's long read (its shared lock), a write or a transaction's
// begin meeting another's write. The other workstation lets go as soon as the statement has waited longer
// than a read would: each write then goes through, while a read has given up by then.
TEST_F(DbTest, EveryWriteWaitsForAnotherWorkstationsLockLongerThanAReadBeforeItGivesUp) {
    using Hold = testsupport::DatabaseHeld::Hold;
    enum class Way { Execute, Command, Begin, Commit, Read };
    struct Case {
        const char* name;
        Way way;
        Hold hold;
        bool writes;
    } cases[] = {
        {"an insert meets a long read", Way::Execute, Hold::Reading, true},
        {"an insert meets a write", Way::Execute, Hold::Whole, true},
        {"a prepared update meets a write", Way::Command, Hold::Whole, true},
        {"a transaction's begin meets a write", Way::Begin, Hold::Whole, true},
        {"a transaction's commit meets a long read", Way::Commit, Hold::Reading, true},
        {"a read meets a write", Way::Read, Hold::Whole, false},
    };
    conn.Execute("insert into T_Dept (F_ID,F_Name) values (1,'一车间')");
    conn.SetBusyTimeout(1200);
    ASSERT_EQ(conn.WriteTimeout(), 3 * 1200);
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testsupport::DatabaseHeld> held;
        auto take = [&] {
            held = std::make_unique<testsupport::DatabaseHeld>(folder->DbPath(), 60000, c.hold);
            ASSERT_TRUE(held->Held());
        };
        qint64 longest = 0;
        bool heldPastARead = false;
        int asked = 0;
        const ado::LockWaitHook before =
            ado::SetLockWaitHook({[&](qint64 ms) {
                                      longest = std::max(longest, ms);
                                      // Waited longer than a read does.
                                      if (ms > conn.BusyTimeout() && held && held->Held()) {
                                          heldPastARead = true;
                                          held->Release();
                                      }
                                  },
                                  {},
                                  [&] {
                                      ++asked;
                                      return false;
                                  }});
        const QString name = QStringLiteral("部门%1").arg(++id);
        QString failure;
        try {
            switch (c.way) {
                case Way::Execute:
                    take();
                    conn.Execute(QStringLiteral("insert into T_Dept (F_ID,F_Name) values (%1,'%2')")
                                     .arg(id)
                                     .arg(name));
                    break;
                case Way::Command: {
                    ado::Command update(conn, "update T_Dept set F_Name=? where F_ID=1");
                    take();
                    update.Bind(1, name).Execute();
                    break;
                }
                case Way::Begin: {
                    take();
                    ado::Transaction tx(conn);
                    conn.Execute(QStringLiteral("insert into T_Dept (F_ID,F_Name) values (%1,'%2')")
                                     .arg(id)
                                     .arg(name));
                    tx.Commit();
                    break;
                }
                case Way::Commit: {
                    ado::Transaction tx(conn);
                    conn.Execute(QStringLiteral("insert into T_Dept (F_ID,F_Name) values (%1,'%2')")
                                     .arg(id)
                                     .arg(name));
                    take();
                    tx.Commit();
                    break;
                }
                case Way::Read: {
                    take();
                    ado::Recordset rs;
                    rs.Open("select F_Name from T_Dept", conn);
                    break;
                }
            }
        } catch (const ado::Error& e) {
            failure = e.Description;
        }
        ado::SetLockWaitHook(before);
        if (held) held->Release();
        EXPECT_FALSE(conn.InTransaction());
        ado::Connection observer;
        observer.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Recordset rs;
        rs.Open(QStringLiteral("select count(*) from T_Dept where F_Name='%1'").arg(name), observer);
        if (c.writes) {
            EXPECT_EQ(failure, QString());
            EXPECT_TRUE(heldPastARead) << "waited past a read's time-out: " << longest << " ms";
            EXPECT_EQ(rs.Field(0).toInt(), 1) << "written once the other workstation let go";
        } else {
            EXPECT_EQ(failure, ado::BusyText());
            EXPECT_FALSE(heldPastARead) << "a read gave up at its own time-out: " << longest << " ms";
            EXPECT_EQ(asked, 1);
        }
    }
}
