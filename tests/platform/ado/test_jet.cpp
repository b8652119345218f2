/*
 * Tests the Jet-dialect SQL layer. TranslateJet rewrites Jet syntax outside quoted text into
 * SQLite text, and Quote builds literals. The DbTest cases then run such statements on a real
 * database to check the Jet functions, values holding a NUL, and the JETTEXT ordering: digits,
 * then ASCII without case, then Chinese in GBK order. The tests need no particular order; each
 * DbTest case starts from its own test database.
 */
#include <gtest/gtest.h>

#include "support/Printers.h"

#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "ado/JetText.h"
#include "ado/Recordset.h"
#include "support/TestFolder.h"

namespace {

using testsupport::DbTest;

// Builds "SELECT expr AS v " plus the optional FROM part and returns column v. With from empty the
// SELECT reads no table, so One(conn, "len('张三')") runs "SELECT len('张三') AS v ".
QVariant One(ado::Connection& conn, const QString& expr, const QString& from = {}) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ") + expr + QStringLiteral(" AS v ") + from, conn);
    return rs.Field(QStringLiteral("v"));
}

TEST(JetSql, TranslatesOutsideQuotedText) {
    struct Case {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        {"select * from T where F_Date=#2003-10-01#", "select * from T where F_Date='2003-10-01'"},
        {"select * from T where F_Date>=#2003-1-5# and F_Time<#8:30#",
         "select * from T where F_Date>='2003-01-05' and F_Time<'08:30'"},
        {"select * from T where F_Date=#10/01/2003#", "select * from T where F_Date='2003-10-01'"},
        {"select * from T where F_Name='a#b&c'", "select * from T where F_Name='a#b&c' COLLATE JETTEXT "},
        {"select * from T where F_Date>='2003-10-01'", "select * from T where F_Date>='2003-10-01'"},
        {"select F_A & '-' & F_B from T", "select F_A || '-' || F_B from T"},
        {"select * from T where left(F_Spell,2)='zs'", "select * from T where jetleft(F_Spell,2)='zs' COLLATE JETTEXT "},
        {"delete * from T_Collect", "delete from T_Collect"},
        {"select * from T where F_IsKQ=True or F_X=false", "select * from T where F_IsKQ=-1 or F_X=0"},
        {"select * from T where F_Name=\"it's\"", "select * from T where F_Name='it''s' COLLATE JETTEXT "},
        {"select top 3 * from T order by F_ID", "select * from T order by F_ID LIMIT 3"},
        {"select * from T where left(F_EmpID,4)='0012' and Right (F_Name,1)='x'",
         "select * from T where jetleft(F_EmpID,4)='0012' and jetRight(F_Name,1)='x' COLLATE JETTEXT "},
        {"select * from A left join B on A.x=B.x", "select * from A left join B on A.x=B.x"},
        {"select F_Note from T where F_Note='true story'", "select F_Note from T where F_Note='true story' COLLATE JETTEXT "},
    };
    // Results are compared exactly, trailing space after COLLATE JETTEXT included. #2003-1-5# is
    // padded to '2003-01-05' and #10/01/2003# is read month first. 'true story' and "left join"
    // stay as written, so only unquoted True and left( calls are rewritten.
    for (const auto& c : cases)
        EXPECT_EQ(ado::TranslateJet(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
    // An impossible day, a word and an hour past 23 must each throw ado::Error numbered
    // SyntaxError rather than pass through untranslated.
    for (const char* bad : {"select #2003-02-30#", "select #tomorrow#", "select #25:00#"}) {
        try {
            ado::TranslateJet(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.Number, ado::hr::SyntaxError) << bad;
        }
    }
}

TEST(JetSql, QuoteDoublesQuotes) {
    EXPECT_EQ(ado::Quote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // An empty QString still yields a literal, the two quotes ''.
    EXPECT_EQ(ado::Quote(QString()), QStringLiteral("''"));
}

// A value holding a NUL (another program stored it) that a statement quotes back: SQLite ends a statement's
// text at a NUL, so the statement failed ("unrecognized token") for whoever's row held it. It now stores,
// finds and compares exactly that value, in the text collation where it holds a letter.
TEST_F(DbTest, AQuotedValueHoldingANulMeansExactlyThatValue) {
    // The NUL sits mid-value and a single quote follows it, so Quote must double the quote and the
    // statement text must carry on past the NUL.
    const QString name = QStringLiteral("Ab部") + QChar(0) + QStringLiteral("'x");
    conn.Execute("INSERT INTO T_Dept (F_ID, F_Name) VALUES (7, " + ado::Quote(name) + ")");
    // The double-quoted Jet literal becomes a single-quoted one, so row 8 holds exactly the part
    // of name before its NUL.
    conn.Execute("INSERT INTO T_Dept (F_ID, F_Name) VALUES (8, \"Ab部\")");
    ado::Recordset rs;
    // Only row 7 may match; matching row 8 too would mean the comparison stopped at the NUL.
    rs.Open("SELECT F_ID, F_Name FROM T_Dept WHERE F_Name=" + ado::Quote(name), conn);
    ASSERT_EQ(rs.Rows().size(), 1u);
    EXPECT_EQ(rs.Rows()[0][0].toInt(), 7);
    EXPECT_EQ(rs.Rows()[0][1].toString(), name);
    rs.Close();
    // Lowercasing changes only the ASCII letter A, and JETTEXT ignores ASCII case, so row 7 still
    // matches.
    rs.Open("SELECT F_ID FROM T_Dept WHERE F_Name=" + ado::Quote(name.toLower()), conn);
    ASSERT_EQ(rs.Rows().size(), 1u);
    EXPECT_EQ(rs.Rows()[0][0].toInt(), 7);
    rs.Close();
    // The prefix alone must find row 8 and not row 7.
    rs.Open("SELECT F_ID FROM T_Dept WHERE F_Name=" + ado::Quote(QStringLiteral("Ab部")), conn);
    ASSERT_EQ(rs.Rows().size(), 1u);
    EXPECT_EQ(rs.Rows()[0][0].toInt(), 8);
    // As stored, byte for byte, seen on another connection.
    ado::Connection other;
    // hex() on a second connection must equal the upper-case hex of name's UTF-8 bytes, its 00
    // byte included.
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(testsupport::QueryRows(other, "SELECT hex(F_Name) FROM T_Dept WHERE F_ID=7"),
              QStringList{QString::fromLatin1(name.toUtf8().toHex().toUpper())});
}

TEST_F(DbTest, JetLiteralsAndFunctionsInRealStatements) {
    // #2003-10-7# is stored padded, as 2003-10-07, which is checked below.
    conn.Execute(QStringLiteral("INSERT INTO T_Holiday (F_ID,F_Name,F_DateFr,F_DateTo) VALUES (1,'国庆节',#2003-10-01#,#2003-10-7#)"));
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_Holiday WHERE F_DateFr=#2003-10-01# AND year(F_DateTo)=2003 AND month(F_DateTo)=10"), conn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("F_DateFr")).toString(), QStringLiteral("2003-10-01"));
    EXPECT_EQ(rs.Field(QStringLiteral("F_DateTo")).toString(), QStringLiteral("2003-10-07"));
    EXPECT_EQ(One(conn, QStringLiteral("day(F_DateTo)"), QStringLiteral("FROM T_Holiday")).toInt(), 7);

    struct Case {
        const char* expr;
        QVariant expected;
    } cases[] = {
        {"iif(1=1,'y','n')", QStringLiteral("y")},
        {"iif(0,'y','n')", QStringLiteral("n")},
        {"iif(NULL,'y','n')", QStringLiteral("n")},
        {"Format('2003-10-01','yyyy-mm-dd')", QStringLiteral("2003-10-01")},
        {"Format('2003-10-01 08:05:00','hh:mm')", QStringLiteral("08:05")},
        {"Format('2003-10-01','yyyymm')", QStringLiteral("200310")},
        {"Format(2.5,'0.00')", QStringLiteral("2.50")},
        {"instr(1,'Hello','LL',1)", 3},
        {"instr(1,'Hello','LL',0)", 0},
        {"instr(3,'abcabc','a',1)", 4},
        {"instr('中文字','字')", 3},
        {"left('张三丰',2)", QStringLiteral("张三")},
        {"right('张三丰',1)", QStringLiteral("丰")},
        {"mid('张三丰',2,1)", QStringLiteral("三")},
        {"cint('2.5')", 2},
        {"cint(3.5)", 4},
        {"clng(70000.5)", 70000},
        {"val('12abc')", 12},
        {"len('张三')", 2},
        {"trim('  x  ')", QStringLiteral("x")},
        {"'a' & 'b'", QStringLiteral("ab")},
        {"iif(left('ZhangSan',5)='zhang','same','differs')", QStringLiteral("same")},
        {"iif(trim(' Ab ')='aB','same','differs')", QStringLiteral("same")},
    };
    // Values are compared as strings, so both integer and text expectations work. cint('2.5')→2
    // and cint(3.5)→4 round halves to even, iif(NULL) takes the false branch, and instr's last
    // argument 1 ignores case while 0 does not.
    for (const auto& c : cases) {
        const QVariant v = One(conn, QString::fromUtf8(c.expr));
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
    }
    // 40000 is beyond cint's range, so the error text must mention Overflow.
    try {
        One(conn, QStringLiteral("cint(40000)"));
        ADD_FAILURE() << "no overflow";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.Description.contains(QStringLiteral("Overflow")));
    }
}

TEST_F(DbTest, TextSortsInGbkOrderAndAsciiWithoutCase) {
    const char* names[] = {"张三", "阿明", "白雪", "bob", "Alice", "CARL", "1号"};
    int id = 1;
    for (const char* n : names)
        conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID,F_Name) VALUES (%1,%2)").arg(id++).arg(ado::Quote(QString::fromUtf8(n))));
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT F_Name FROM T_Dept ORDER BY F_Name"), conn);
    QStringList got;
    for (const auto& row : rs.Rows()) got << row[0].toString();
    // Digits come first, then Latin names ignoring case (Alice, bob, CARL), then Chinese in GBK
    // order, 阿 白 张.
    EXPECT_EQ(got, (QStringList{QStringLiteral("1号"), QStringLiteral("Alice"), QStringLiteral("bob"), QStringLiteral("CARL"),
                                QStringLiteral("阿明"), QStringLiteral("白雪"), QStringLiteral("张三")}));
    rs.Close();
    // 'ALICE' finds the single row stored as 'Alice'.
    rs.Open(QStringLiteral("SELECT F_ID FROM T_Dept WHERE F_Name='ALICE'"), conn);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_LT(ado::JetTextCompare(QStringLiteral("阿"), QStringLiteral("张")), 0);
    EXPECT_EQ(ado::JetTextCompare(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_LT(ado::JetTextCompare(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    // Any ASCII character, even z, sorts before Chinese.
    EXPECT_LT(ado::JetTextCompare(QStringLiteral("z"), QStringLiteral("中")), 0);
}

}  // namespace
