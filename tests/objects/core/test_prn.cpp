#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/clsPrn.h"
#include "support/DatabaseHeld.h"
#include "support/TestFolder.h"

namespace {

class Prn : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        conn.SetStatementObserver([this](const QString& sql) {
            statements << sql;
            if (beforeStatement) beforeStatement(sql);
        });
        prn.HConnect(&conn);
    }
    int16_t ModeOf(const QString& key) {
        int16_t id = -1;
        QString e;
        EXPECT_EQ(prn.GetPrnModeID(key, id, e), DB_OK) << e.toStdString();
        return id;
    }
    QStringList Rows() {
        ado::Recordset rs;
        rs.Open("SELECT F_Key, F_ModeID FROM T_Prn ORDER BY F_ModeID", conn);
        QStringList out;
        for (const auto& row : rs.Rows()) out << row[0].toString() + "=" + row[1].toString();
        return out;
    }
    QStringList statements;
    std::function<void(const QString&)> beforeStatement;
    clsPrn prn;
};

TEST_F(Prn, AKeyKeepsTheNumberItGotFirst) {
    EXPECT_EQ(ModeOf("G_WAIQIN"), 1);
    EXPECT_EQ(statements, (QStringList{"select F_Key, F_ModeID from T_Prn where F_Key=?1 or "
                                       "upper(trim(F_Key))=upper(?1) order by F_Key=?1 desc",
                                       "select F_Key, F_ModeID from T_Prn",
                                       "Insert into T_Prn (F_Key,F_ModeID) Values (?,?)"}));
    EXPECT_EQ(ModeOf("G_WAIQIN"), 1);
    EXPECT_EQ(ModeOf("G_EMP"), 2);
    EXPECT_EQ(ModeOf("G_O'KEY"), 3);  // a quote in a key is stored, not a failure
    EXPECT_EQ(ModeOf("G_O'KEY"), 3);
    EXPECT_EQ(Rows(), (QStringList{"G_WAIQIN=1", "G_EMP=2", "G_O'KEY=3"}));
}

TEST_F(Prn, GapsAreNotFilled) {
    conn.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('A',1),('B',7)");
    EXPECT_EQ(ModeOf("C"), 8);
}

TEST_F(Prn, AnotherWorkstationStoringTheSameKeyFirstWins) {
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    beforeStatement = [&](const QString& sql) {
        if (sql == "select F_Key, F_ModeID from T_Prn") {
            beforeStatement = nullptr;
            other.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('G_EMP',5)");
        }
    };
    EXPECT_EQ(ModeOf("G_EMP"), 5);
    EXPECT_EQ(Rows(), QStringList{"G_EMP=5"});
}

TEST_F(Prn, AnotherKeyTakingTheNumberFirstMovesUsOn) {
    conn.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('A',1)");
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    beforeStatement = [&](const QString& sql) {
        if (sql.startsWith("Insert into")) {
            beforeStatement = nullptr;
            other.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('C',2)");
        }
    };
    EXPECT_EQ(ModeOf("B"), 3);
    EXPECT_EQ(Rows(), (QStringList{"A=1", "C=2", "B=3"}));
}

// Another workstation's write lock is no clash: the insert waits for it once, by the write's rule, and the
// failure is told. A clash is looked at again, and that second look waits for no lock: the number, key and
// lock come from another connection at the worst moments.
TEST_F(Prn, ALockIsToldAfterOneWaitAndAClashIsLookedAtAgainWithoutWaiting) {
    // The waits the database layer tells of (after a second of waiting), each counted once.
    int waitsTold = 0;
    bool waiting = false;
    const ado::LockWaitHook before = ado::SetLockWaitHook({[&](qint64) {
                                                               if (!std::exchange(waiting, true)) ++waitsTold;
                                                           },
                                                           [&] { waiting = false; }});
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    struct Case {
        const char* name;
        bool clashFirst;  // B takes our number just before our insert, and the lock as we look again
        int busyMs;       // the read's wait; a write waits three times as long
    } cases[] = {
        {"held throughout: one insert, told", false, 100},
        // A wait here would be told after a second (and last 15 s).
        {"a clash, then held: looked at again, told without a wait", true,
         ado::Connection::kDefaultBusyTimeoutMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute("DELETE FROM T_Prn");
        conn.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('A',1)");
        conn.SetBusyTimeout(c.busyMs);
        statements.clear();
        waitsTold = 0;
        std::optional<testsupport::DatabaseHeld> held;
        const auto hold = [&] {
            held.emplace(folder->DbPath(), 600000, testsupport::DatabaseHeld::Hold::Writing);
        };
        int step = 0;
        if (c.clashFirst) {
            beforeStatement = [&](const QString& sql) {
                if (step == 0 && sql.startsWith("Insert into")) {
                    ++step;
                    other.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('C',2)");
                } else if (step == 1) {  // the first statement of the second look
                    ++step;
                    hold();
                }
            };
        } else {
            hold();
        }
        int16_t id = 0;
        QString e;
        EXPECT_EQ(prn.GetPrnModeID("B", id, e), DB_FAIL);
        EXPECT_EQ(e, ado::BusyText());
        EXPECT_EQ(statements.filter("Insert into").size(), c.clashFirst ? 2 : 1);
        EXPECT_EQ(waitsTold, 0);
        held.reset();
        beforeStatement = nullptr;
        EXPECT_EQ(testsupport::QueryRows(other, "SELECT F_Key||'='||F_ModeID FROM T_Prn ORDER BY F_ModeID"),
                  c.clashFirst ? QStringList({"A=1", "C=2"}) : QStringList{"A=1"});
    }
    ado::SetLockWaitHook(before);
    // Let go, the key gets the next number.
    conn.SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
    EXPECT_EQ(ModeOf("B"), 3);
}

TEST_F(Prn, FailuresCarryTheirDescription) {
    conn.Execute("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('LAST',32767)");
    int16_t id = 9;
    QString e;
    EXPECT_EQ(prn.GetPrnModeID("NEW", id, e), DB_FAIL);  // the next number would not fit
    EXPECT_EQ(e, "溢出");
    EXPECT_EQ(id, 9);
    EXPECT_EQ(Rows(), QStringList{"LAST=32767"});

    clsPrn unconnected;
    e.clear();
    EXPECT_EQ(unconnected.GetPrnModeID("G_EMP", id, e), DB_FAIL);
    EXPECT_FALSE(e.isEmpty());

    // The insert fails for good (the connection may only read): the number the key would have had stays.
    conn.Execute("DELETE FROM T_Prn");
    conn.ExecuteNative("PRAGMA query_only=1");
    e.clear();
    EXPECT_EQ(prn.GetPrnModeID("NEW", id, e), DB_FAIL);
    EXPECT_FALSE(e.isEmpty());
    EXPECT_EQ(id, 1);
}

}  // namespace
