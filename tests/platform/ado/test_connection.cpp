#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ado/Command.h"
#include "ado/Connection.h"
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

TEST(Connection, ClosedConnectionIsReported) {
    ado::Connection conn;
    try {
        conn.Execute(QStringLiteral("SELECT 1"));
        FAIL();
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Number, ado::hr::NotOpen);
    }
    ado::Recordset rs;
    EXPECT_THROW(rs.Open(QStringLiteral("SELECT 1"), conn), ado::Error);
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
