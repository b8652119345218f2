#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Presence.h"
#include "ado/Recordset.h"
#include "support/TestFolder.h"

namespace {

using testsupport::DbTest;

TEST_F(DbTest, WrongKeyIsRefusedAtOpenWithoutShowingTheKey) {
    ado::Connection other;
    const QString wrong = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");
    try {
        other.Open(folder->DbPath(), wrong);
        FAIL() << "opened with a wrong key";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Number, ado::hr::BadPassword);
        EXPECT_FALSE(e.Text().contains(wrong));
        EXPECT_FALSE(e.Text().contains(testsupport::TestDbKey()));
    }
    EXPECT_FALSE(other.IsOpen());
    // A passphrase is no substitute for the raw key either.
    EXPECT_THROW(other.Open(folder->DbPath(), QStringLiteral("secret")), ado::Error);
    EXPECT_THROW(other.Open(folder->Path("Data/missing.mdb"), testsupport::TestDbKey()), ado::Error);
}

TEST_F(DbTest, ErrorsCarryTheProviderNumbers) {
    struct Case {
        const char* sql;
        int32_t number;
    } cases[] = {
        {"SELEC * FROM T_Dept", ado::hr::SyntaxError},
        {"SELECT * FROM T_Dept WHERE F_Name='unterminated", ado::hr::SyntaxError},
        {"SELECT F_Nope FROM T_Dept", ado::hr::NoSuchColumn},
        {"SELECT * FROM T_Nothing", ado::hr::NoSuchTable},
        {"INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'a')", 0},
        {"INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'b')", ado::hr::Fail},  // duplicate key
        {"SELECT * FROM T_Dept WHERE F_Date=#2003-13-45#", ado::hr::SyntaxError},
        // The database's own functions and type errors keep their own numbers, apart from a lock's.
        {"SELECT cint('abc') AS v", ado::hr::DataTypeMismatch},
        {"SELECT month('x') AS v", ado::hr::DataTypeMismatch},
        {"SELECT cint(40000) AS v", ado::hr::Overflow},
        {"SELECT clng(NULL) AS v", ado::hr::InvalidUseOfNull},
        {"INSERT INTO T_Log (F_ID) VALUES ('abc')", ado::hr::DataTypeMismatch},
        {"SELECT instr(0,'a','b') AS v", ado::hr::InvalidCall},
        {"INSERT INTO T_Emp (F_EmpID) VALUES (NULL)", ado::hr::Fail},  // NOT NULL stays a general failure
    };
    for (const auto& c : cases) {
        try {
            conn.Execute(QString::fromUtf8(c.sql));
            EXPECT_EQ(c.number, 0) << c.sql;
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.Number, c.number) << c.sql << " -> " << e.Text().toStdString();
        }
    }
}

TEST_F(DbTest, OneStatementPerCommand) {
    conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'a')"));
    try {
        conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (2,'b'); DELETE FROM T_Dept"));
        FAIL();
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Number, ado::hr::SyntaxError);
    }
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_Dept"), conn);
    EXPECT_EQ(rs.RecordCount(), 1);  // neither part ran
    EXPECT_EQ(conn.Execute(QStringLiteral("UPDATE T_Dept SET F_Note='x';  ")), 1);
}

TEST_F(DbTest, TransactionRollsBackUnlessCommitted) {
    {
        ado::Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'a')"));
    }
    {
        ado::Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (2,'b')"));
        tx.Commit();
    }
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT F_ID FROM T_Dept"), conn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("f_id")).toInt(), 2);
    EXPECT_FALSE(conn.InTransaction());
}

TEST_F(DbTest, LockedDatabaseIsAGeneralFailure) {
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    other.BeginTrans();
    other.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'a')"));
    conn.SetBusyTimeout(50);
    try {
        conn.Execute(QStringLiteral("DELETE FROM T_Dept"));
        FAIL();
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Number, ado::hr::Fail);
    }
    other.RollbackTrans();
}

TEST_F(DbTest, RecordsetNavigatesASnapshot) {
    for (int i = 1; i <= 3; ++i)
        conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name,F_Note) VALUES (%1,'d%1',NULL)").arg(i));
    ado::Recordset rs;
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_THROW(rs.RecordCount(), ado::Error);
    rs.Open(QStringLiteral("SELECT * FROM T_Dept ORDER BY F_ID"), conn);
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.Field(QStringLiteral("F_NAME")).toString(), QStringLiteral("d1"));
    EXPECT_TRUE(rs.Field(QStringLiteral("F_Note")).isNull());
    rs.MoveLast();
    EXPECT_EQ(rs.Field(QStringLiteral("F_ID")).toInt(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Field(QStringLiteral("F_ID")), ado::Error);
    EXPECT_THROW(rs.MoveNext(), ado::Error);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_THROW(rs.Field(QStringLiteral("nope")), ado::Error);
    // A snapshot does not see later changes.
    conn.Execute(QStringLiteral("DELETE FROM T_Dept"));
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.Close();
    EXPECT_THROW(rs.Close(), ado::Error);
    rs.Open(QStringLiteral("SELECT * FROM T_Dept"), conn);
    EXPECT_TRUE(rs.Eof() && rs.Bof());
}

// What the user reads when the connection is gone is the program's own Chinese text, whichever way it is used.
TEST(Connection, ClosedConnectionIsReportedInChinese) {
    ado::Connection conn;
    const std::vector<std::function<void()>> uses = {
        [&] { conn.Execute(QStringLiteral("SELECT 1")); },
        [&] { ado::Recordset rs; rs.Open(QStringLiteral("SELECT 1"), conn); },
        [&] { ado::Command cmd(conn, QStringLiteral("SELECT 1")); },
    };
    for (const auto& use : uses) {
        try {
            use();
            ADD_FAILURE() << "a closed connection ran a statement";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.Number, ado::hr::NotOpen);
            EXPECT_EQ(e.Description, QStringLiteral("数据库连接已关闭，不能执行此操作。"));
        }
    }
}

TEST_F(DbTest, AMissingDatabaseFileIsToldInChinese) {
    const QString missing = folder->Path("Data/missing.mdb");
    ado::Connection other;
    try {
        other.Open(missing, testsupport::TestDbKey());
        FAIL() << "opened a file that is not there";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, QStringLiteral("找不到数据库文件%1。").arg(missing));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace

namespace {

using testsupport::DbTest;

TEST_F(DbTest, PreparedCommandRunsManyTimesWithBoundValues) {
    ado::Command insert(conn, QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name,F_Note) VALUES (?,?,?)"));
    insert.Bind(1, 1).Bind(2, QStringLiteral("O'Brien's")).Bind(3, QVariant());
    EXPECT_EQ(insert.Execute(), 1);
    insert.Bind(1, 2).Bind(2, QStringLiteral("财务部")).Bind(3, QStringLiteral("x"));
    EXPECT_EQ(insert.Execute(), 1);
    try {
        insert.Execute();  // same key again
        ADD_FAILURE();
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Number, ado::hr::Fail);
    }
    ado::Command find(conn, QStringLiteral("SELECT F_Name, F_Note FROM T_Dept WHERE F_ID=? AND F_Name<>''"));
    find.Bind(1, 1);
    ado::Recordset rs;
    find.Open(rs);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("f_name")).toString(), QStringLiteral("O'Brien's"));
    EXPECT_TRUE(rs.Field(QStringLiteral("F_Note")).isNull());
    find.Bind(1, 2);
    EXPECT_EQ(find.Rows().at(0).at(0).toString(), QStringLiteral("财务部"));
    EXPECT_THROW(ado::Command(conn, QStringLiteral("SELECT 1; SELECT 2")), ado::Error);
}

}  // namespace

namespace {

// A wait window is kept painted through the working hook. Work made of many short statements, each far
// under the engine's step count, reaches it too: every way of running a statement gives it a turn at the
// end, and none is given on the connection while the hook runs.
int gWorkingCalls = 0;
ado::Connection* gWorkingConn = nullptr;
bool gStatementInsideHookRefused = false;

TEST_F(DbTest, EveryStatementGivesTheWorkingHookItsTurn) {
    gWorkingConn = &conn;
    const ado::WorkingHook before = ado::SetWorkingHook([] {
        ++gWorkingCalls;
        try {
            gWorkingConn->Execute(QStringLiteral("SELECT 1"));
        } catch (const ado::Error&) {
            gStatementInsideHookRefused = true;
        }
    });
    ado::Command insert(conn, QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (?,?)"));
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Execute",
         [&] { conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'甲')")); }},
        {"ExecuteNative", [&] { conn.ExecuteNative(QStringLiteral("UPDATE T_Dept SET F_Note='x'")); }},
        {"Recordset::Open",
         [&] {
             ado::Recordset rs;
             rs.Open(QStringLiteral("SELECT * FROM T_Dept"), conn);
         }},
        {"Command::Execute", [&] { insert.Bind(1, 2).Bind(2, QStringLiteral("乙")).Execute(); }},
        {"Command::Rows", [&] { ado::Command(conn, QStringLiteral("SELECT F_ID FROM T_Dept")).Rows(); }},
        {"a failing statement",
         [&] { EXPECT_THROW(conn.Execute(QStringLiteral("SELECT nope FROM T_Dept")), ado::Error); }},
    };
    for (const auto& [what, run] : ways) {
        SCOPED_TRACE(what);
        gWorkingCalls = 0;
        gStatementInsideHookRefused = false;
        run();
        EXPECT_GE(gWorkingCalls, 1);
        EXPECT_TRUE(gStatementInsideHookRefused);
    }
    ado::SetWorkingHook(before);
    gWorkingCalls = 0;
    conn.Execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(gWorkingCalls, 0);
    gWorkingConn = nullptr;
}

// A statement that writes many rows gives the working hook its turns as it goes, a few dozen rows apart, not
// only at its end: a block deletion's statement of a few hundred ids takes a tenth of a second and more when
// the pages of the table's five indexes come from the file, and the wait window must not wait for it to end.
int gTurns = 0;

TEST_F(DbTest, AStatementOverManyRowsGivesTheWorkingHookItsTurnEveryFewRows) {
    constexpr int kRows = 500;
    conn.ExecuteNative(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
            "INSERT INTO T_Trans(F_ID,F_Date,F_Time,F_CardID,F_DcuID,F_EmpID,F_Name,F_Dept,F_Sent) "
            "SELECT i, date('2026-01-01','+'||(i%31)||' days'), '08:00', 'C'||i, '1', 'E'||(i%50), "
            "'员工', '部门', 'x'||i FROM n")
            .arg(kRows));
    QStringList ids;
    for (int i = 1; i <= kRows; ++i) ids << QString::number(i);
    const std::vector<std::pair<const char*, QString>> statements = {
        {"an update", QStringLiteral("UPDATE T_Trans SET F_Time='09:00'")},
        // As a block deletion's batch deletes: by the ids of its rows.
        {"a deletion by ids", QStringLiteral("DELETE FROM T_Trans WHERE F_ID IN (") + ids.join(',') + ')'},
    };
    const ado::WorkingHook before = ado::SetWorkingHook([] { ++gTurns; });
    for (const auto& [what, sql] : statements) {
        SCOPED_TRACE(what);
        gTurns = 0;
        EXPECT_EQ(conn.Execute(sql), kRows);
        EXPECT_GE(gTurns, kRows / 40)
            << "the hook's turns came " << kRows / std::max(gTurns, 1) << " rows apart";
    }
    ado::SetWorkingHook(before);
}

TEST_F(DbTest, OpeningWaitsForAWriterInsteadOfFailing) {
    ado::Connection writer;
    writer.Open(folder->DbPath(), testsupport::TestDbKey());
    writer.ExecuteNative(QStringLiteral("BEGIN EXCLUSIVE"));  // keeps readers out, as a commit in progress does
    writer.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'a')"));
    // Commit a moment later from another thread; the open must wait, not fail.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.CommitTrans();
    });
    ado::Connection reader;
    EXPECT_NO_THROW(reader.Open(folder->DbPath(), testsupport::TestDbKey()));
    later.join();
}

}  // namespace

namespace presence {

QString JournalModeOf(ado::Connection& conn) {
    return testsupport::QueryRows(conn, "PRAGMA journal_mode").value(0);
}

bool Exists(const testsupport::TempProgramFolder& folder, const char* relative) {
    return QFileInfo::exists(folder.Path(QString::fromLatin1(relative)));
}

// A file left in write-ahead-log mode opens in rollback-journal mode, its log folded in; while another
// program still uses it in that mode it is refused rather than read without the log.
TEST_F(DbTest, AFileInWalModeIsTakenBackToTheRollbackJournal) {
    EXPECT_EQ(JournalModeOf(conn), "delete");
    conn.ExecuteNative("PRAGMA journal_mode=WAL");
    conn.ExecuteNative("PRAGMA wal_autocheckpoint=0");
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'财务部')");
    ASSERT_TRUE(Exists(*folder, "Data/Pelkam.mdb-wal"));

    ado::Connection other;
    try {
        other.Open(folder->DbPath(), testsupport::TestDbKey(), 200);
        FAIL() << "opened a file another connection uses in WAL mode";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, QStringLiteral("数据库文件正被其他程序以预写日志（WAL）方式使用，无法打开。"));
    }
    EXPECT_FALSE(other.IsOpen());
    conn.Close();

    other.Open(folder->DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(JournalModeOf(other), "delete");
    EXPECT_EQ(testsupport::QueryRows(other, "select F_Name from T_Dept"), QStringList{"财务部"});
    EXPECT_FALSE(Exists(*folder, "Data/Pelkam.mdb-wal"));
    EXPECT_FALSE(Exists(*folder, "Data/Pelkam.mdb-shm"));
}

// A file opened as unchanging is read where it lies under any name: nothing is created or changed beside
// it, nothing can be written into it, and a wrong key is still refused.
TEST_F(DbTest, AnImmutableOpenReadsTheFileAndWritesNothingBesideIt) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'财务部')");
    conn.Close();
    const QString dir = folder->Path("chosen");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const char* name : {"plain.bak", "备份 #1?.bak", "100%25 a%b.bak", "x.bak?immutable=0"}) {
        SCOPED_TRACE(name);
        const QString path = dir + QLatin1Char('/') + QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(folder->DbPath(), path));
        const auto state = [&] {
            QStringList out;
            for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
                out << fi.fileName() + QLatin1Char(' ') + QString::number(fi.lastModified().toMSecsSinceEpoch());
            return out;
        };
        const QStringList before = state();
        {
            ado::Connection probe;
            probe.OpenImmutable(path, testsupport::TestDbKey());
            EXPECT_EQ(testsupport::QueryRows(probe, "select F_Name from T_Dept"), QStringList{"财务部"});
            EXPECT_THROW(probe.Execute("insert into T_Dept(F_ID,F_Name) values(2,'人事部')"), ado::Error);
            EXPECT_EQ(state(), before);
        }
        EXPECT_EQ(state(), before);
        ado::Connection wrong;
        try {
            wrong.OpenImmutable(path, QString(64, QLatin1Char('f')));
            FAIL() << "opened with a wrong key";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.Number, ado::hr::BadPassword);
        }
        EXPECT_FALSE(wrong.IsOpen());
    }
}

// Another workstation renames a new file over the database: a connection that stays open notices at its
// next statement and says so instead of reading or writing the old file; opened again it has the new one.
TEST_F(DbTest, AFileReplacedUnderAnOpenConnectionIsNoticed) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'旧部门')");
    conn.Close();
    const QString copy = folder->Path("Data/new.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), copy));
    {
        ado::Connection other;
        other.Open(copy, testsupport::TestDbKey(), 5000, ado::Connection::Mark::None);
        other.Execute("update T_Dept set F_Name='新部门'");
    }
    conn.Open(folder->DbPath(), testsupport::TestDbKey());
    ado::Connection inTransaction;
    inTransaction.Open(folder->DbPath(), testsupport::TestDbKey());
    inTransaction.ExecuteNative("BEGIN");
    testsupport::QueryRows(inTransaction, "select count(*) from T_Dept");
    EXPECT_FALSE(conn.FileReplaced());
    ASSERT_EQ(std::rename(copy.toLocal8Bit().constData(), folder->DbPath().toLocal8Bit().constData()), 0);

    EXPECT_TRUE(conn.FileReplaced());
    const auto expectReplaced = [](const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << "went on with the replaced file";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.Description, QStringLiteral("数据库已被其他工作站恢复或修复，请重新登录。"));
        }
    };
    expectReplaced([&] { testsupport::QueryRows(conn, "select F_Name from T_Dept"); });
    expectReplaced([&] { conn.Execute("insert into T_Dept(F_ID,F_Name) values(2,'x')"); });
    expectReplaced([&] { conn.BeginTrans(); });
    expectReplaced([&] { ado::Command(conn, "select * from T_Dept"); });
    // A transaction begun before the swap: its write is refused in the program's words, not SQLite's.
    expectReplaced([&] { inTransaction.Execute("insert into T_Dept(F_ID,F_Name) values(3,'y')"); });
    inTransaction.Close();

    conn.Close();
    conn.Open(folder->DbPath(), testsupport::TestDbKey());
    EXPECT_FALSE(conn.FileReplaced());
    EXPECT_EQ(testsupport::QueryRows(conn, "select F_Name from T_Dept"), QStringList{"新部门"});
}

// Every open connection marks the database as in use, idle or not, in this process or in another; an
// exclusive mark (a restore or repair) is refused while one does, and keeps new connections out.
TEST_F(DbTest, OpenConnectionsHoldThePresenceMarkAcrossProcesses) {
    const QString db = folder->DbPath();
    ado::PresenceLock replace;
    EXPECT_EQ(replace.TryExclusive(db), ado::PresenceLock::Result::Held) << "the fixture's connection is open";
    ado::Connection second;
    second.Open(db, testsupport::TestDbKey());
    conn.Close();
    EXPECT_EQ(replace.TryExclusive(db), ado::PresenceLock::Result::Held) << "a second connection is open";
    second.Close();

    // Another process: an idle connection held open until told to end.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        try {
            ado::Connection idle;
            idle.Open(db, testsupport::TestDbKey());
            c = 'y';
            if (::write(ready[1], &c, 1) != 1) ::_exit(2);
            if (::read(done[0], &c, 1) != 1) ::_exit(3);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(replace.TryExclusive(db), ado::PresenceLock::Result::Held) << "another process is connected";
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

    ASSERT_EQ(replace.TryExclusive(db), ado::PresenceLock::Result::Locked);
    try {
        conn.Open(db, testsupport::TestDbKey(), 200);
        FAIL() << "opened while the database is being replaced";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Description, QStringLiteral("其他工作站正在恢复或修复数据库，请稍后再试。"));
    }
    replace.Release();
    conn.Open(db, testsupport::TestDbKey());
    EXPECT_TRUE(conn.IsOpen());
}

}  // namespace presence
