/*
 * Tests the shared routines InsertRecord, SelectRecords, UpdateRecord and DeleteRecord directly on
 * a fresh database, recording every statement text through the connection's observer and passing
 * one recordset to each call. The tests check the exact statement layouts with lone carriage
 * returns, the result code each failure maps to, when err is written and in what form, how a
 * locked row is reported, and the recordset's state after each routine.
 */
#include <gtest/gtest.h>

#include "core/mdlConst.h"
#include "support/TestFolder.h"

namespace {

class Executors : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        conn.SetStatementObserver([this](const QString& sql) { statements << sql; });
        rs = std::make_shared<ado::Recordset>();
    }
    eDB_RESULT Insert(const QString& values, QString& err) {
        bool check = false;
        // With the existence check off, the condition F_ID=1 is not queried before inserting.
        return InsertRecord("T_Dept", " F_ID=1", "F_ID,F_Name", values, &conn, rs, err, check);
    }
    QStringList statements;
    ado::RecordsetPtr rs;
};

const QChar CR(13);

TEST_F(Executors, StatementTextsUseLoneCarriageReturns) {
    // A marker in err lets the last check prove that success leaves it untouched.
    QString err = QStringLiteral("untouched");
    EXPECT_EQ(Insert(QStringLiteral("1,'a'"), err), DB_ADDOK);
    EXPECT_EQ(statements.last(), QStringLiteral("INSERT INTO T_Dept\r(F_ID,F_Name\r)\rVALUES(\r1,'a')"));
    EXPECT_EQ(SelectRecords("T_Dept", " F_ID=1", " * ", &conn, rs, err), DB_SELOK);
    EXPECT_EQ(statements.last(), QStringLiteral("SELECT  *  FROM T_Dept\rWHERE  F_ID=1"));
    EXPECT_EQ(UpdateRecord("T_Dept", " F_ID=1", QStringLiteral("F_Name='b'") + CR, &conn, rs, err), DB_UPDOK);
    // UpdateRecord counts the matching rows before updating, so the count is the second-to-last
    // statement.
    EXPECT_EQ(statements[statements.size() - 2], QStringLiteral("SELECT COUNT(*) AS C\rFROM T_Dept\rWHERE  F_ID=1"));
    EXPECT_EQ(statements.last(), QStringLiteral("UPDATE T_Dept\rSET\rF_Name='b'\rWHERE  F_ID=1"));
    EXPECT_EQ(DeleteRecord("T_Dept", " F_ID=1", &conn, rs, err), DB_DELOK);
    EXPECT_EQ(statements.last(), QStringLiteral("DELETE FROM T_Dept\rWHERE  F_ID=1"));
    EXPECT_EQ(err, QStringLiteral("untouched"));
    for (const QString& s : statements) EXPECT_FALSE(s.contains(QLatin1Char('\n')));
}

TEST_F(Executors, FailureTable) {
    struct Case {
        const char* name;
        std::function<eDB_RESULT(QString&)> run;
        eDB_RESULT expected;
        bool errTouched;
        int32_t number;  // when touched
    };
    // The cases share the table in order: row 5 serves the exists, duplicate and update cases and
    // is deleted only by "delete ok" near the end.
    conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (5,'x')"));
    auto body = QStringLiteral("F_Name='b'") + CR;
    std::vector<Case> cases = {
        {"insert ok", [&](QString& e) { bool c = false; return InsertRecord("T_Dept", "", "F_ID", "1", &conn, rs, e, c); }, DB_ADDOK, false, 0},
        {"insert exists", [&](QString& e) { bool c = true; return InsertRecord("T_Dept", " F_ID=5", "F_ID", "5", &conn, rs, e, c); }, DB_ADDEXIST, false, 0},
        {"insert syntax", [&](QString& e) { bool c = false; return InsertRecord("T_Dept", "", "F_ID,F_Name", "2,'it's'", &conn, rs, e, c); }, DB_SQLERR, false, 0},
        {"insert duplicate", [&](QString& e) { bool c = false; return InsertRecord("T_Dept", "", "F_ID", "5", &conn, rs, e, c); }, DB_ADDERR, true, ado::hr::Fail},
        {"insert no table", [&](QString& e) { bool c = false; return InsertRecord("T_Nope", "", "F_ID", "5", &conn, rs, e, c); }, DB_ADDERR, true, ado::hr::NoSuchTable},
        {"select empty", [&](QString& e) { return SelectRecords("T_Dept", " F_ID=99", " * ", &conn, rs, e); }, DB_SELEMPTY, false, 0},
        {"select error", [&](QString& e) { return SelectRecords("T_Dept", " F_Nope=1", " * ", &conn, rs, e); }, DB_SELERR, true, ado::hr::NoSuchColumn},
        {"update none", [&](QString& e) { return UpdateRecord("T_Dept", " F_ID=99", body, &conn, rs, e); }, DB_UPDNONE, false, 0},
        {"update ok", [&](QString& e) { return UpdateRecord("T_Dept", " F_ID=5", body, &conn, rs, e); }, DB_UPDOK, false, 0},
        {"update syntax in condition", [&](QString& e) { return UpdateRecord("T_Dept", " F_ID=='", body, &conn, rs, e); }, DB_SQLERR, false, 0},
        {"update other error", [&](QString& e) { return UpdateRecord("T_Dept", " F_ID=5", QStringLiteral("F_ID=NULL") + CR, &conn, rs, e); }, DB_UPDERR, true, ado::hr::Fail},
        {"delete none", [&](QString& e) { return DeleteRecord("T_Dept", " F_ID=99", &conn, rs, e); }, DB_DELNONE, false, 0},
        {"delete error", [&](QString& e) { return DeleteRecord("T_Dept", " F_Nope=1", &conn, rs, e); }, DB_DELERR, true, ado::hr::NoSuchColumn},
        {"delete ok", [&](QString& e) { return DeleteRecord("T_Dept", " F_ID=5", &conn, rs, e); }, DB_DELOK, false, 0},
        {"select closed connection", [&](QString& e) { return SelectRecords("T_Dept", " 1=1", " * ", nullptr, rs, e); }, DB_SELERR, true, ado::hr::NotOpen},
    };
    for (auto& c : cases) {
        QString err = QStringLiteral("before");
        EXPECT_EQ(c.run(err), c.expected) << c.name;
        // For a closed connection err is exactly the program's own text.
        if (c.errTouched && c.number == ado::hr::NotOpen) {
            // The program's own text stands alone: its number tells the user nothing.
            EXPECT_EQ(err, ado::ClosedConnectionText()) << c.name;
        } else if (c.errTouched) {
            // Any other written err ends with the number in parentheses.
            EXPECT_TRUE(err.endsWith(QStringLiteral("(%1)").arg(c.number))) << c.name << ": " << err.toStdString();
            EXPECT_FALSE(err.endsWith(QStringLiteral(" (%1)").arg(c.number))) << c.name;  // no blank before "("
        } else {
            EXPECT_EQ(err, QStringLiteral("before")) << c.name;
        }
    }
}

// Only a lock reads as "in use": a deletion whose condition fails in one of the database's functions gives
// DB_DELERR with that error's own text and number, and deletes nothing.
TEST_F(Executors, DeleteFailingInAnExpressionGivesItsOwnErrorText) {
    conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (5,'x')"));
    const struct {
        const char* where;
        const char* text;
        int32_t number;
    } cases[] = {
        {" cint(F_Name)=1", "Data type mismatch in criteria expression.", ado::hr::DataTypeMismatch},
        {" year(F_Name)=2005", "Data type mismatch in criteria expression.", ado::hr::DataTypeMismatch},
        {" cint(F_ID*100000)=1", "Overflow", ado::hr::Overflow},
        {" clng(NULL)=1", "Invalid use of Null", ado::hr::InvalidUseOfNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QString err = QStringLiteral("before");
        // Each condition fails when evaluated against row 5, so the delete gives DB_DELERR, and
        // err is exactly the message followed by the number in parentheses.
        EXPECT_EQ(DeleteRecord("T_Dept", QString::fromUtf8(c.where), &conn, rs, err), DB_DELERR);
        EXPECT_EQ(err, QStringLiteral("%1(%2)").arg(QString::fromUtf8(c.text)).arg(c.number));
        // A separate recordset does the count, leaving rs out of it; 1 row left shows nothing was
        // deleted.
        ado::Recordset left;
        left.Open(QStringLiteral("SELECT count(*) AS n FROM T_Dept"), conn);
        EXPECT_EQ(left.Field(QStringLiteral("n")).toInt(), 1);
    }
}

TEST_F(Executors, LockedRowGivesInUse) {
    conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (5,'x')"));
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    // The other connection's uncommitted update holds a lock on row 5.
    other.BeginTrans();
    other.Execute(QStringLiteral("UPDATE T_Dept SET F_Note='busy' WHERE F_ID=5"));
    // A short busy timeout makes the delete give up quickly instead of waiting.
    conn.SetBusyTimeout(50);
    QString err = QStringLiteral("before");
    EXPECT_EQ(DeleteRecord("T_Dept", " F_ID=5", &conn, rs, err), DB_DELINUSE);
    EXPECT_EQ(err, QStringLiteral("before"));
    // Once the lock is released, the same delete succeeds.
    other.RollbackTrans();
    EXPECT_EQ(DeleteRecord("T_Dept", " F_ID=5", &conn, rs, err), DB_DELOK);
}

TEST_F(Executors, RecordsetStateAfterEachRoutine) {
    conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'a')"));
    conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (2,'a')"));
    QString err;
    ASSERT_EQ(SelectRecords("T_Dept", " 1=1", " * ", &conn, rs, err), DB_SELOK);
    EXPECT_EQ(rs->RecordCount(), 2);
    // A second select replaces the rows of the first.
    ASSERT_EQ(SelectRecords("T_Dept", " F_ID=2", " * ", &conn, rs, err), DB_SELOK);
    EXPECT_EQ(rs->RecordCount(), 1);
    // Several matching rows are all updated; the recordset is left closed.
    EXPECT_EQ(UpdateRecord("T_Dept", " F_Name='a'", QStringLiteral("F_Note='n'") + CR, &conn, rs, err), DB_UPDOK);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    ASSERT_EQ(SelectRecords("T_Dept", " F_Note='n'", " * ", &conn, rs, err), DB_SELOK);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(DeleteRecord("T_Dept", " F_Name='a'", &conn, rs, err), DB_DELOK);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
}

}  // namespace
