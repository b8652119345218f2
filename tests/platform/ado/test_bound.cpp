#include <gtest/gtest.h>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "support/PreparedTexts.h"
#include "support/Printers.h"
#include "support/TestFolder.h"

namespace {

using testsupport::DbTest;

QStringList Texts(const std::vector<ado::Literal>& literals) {
    QStringList out;
    for (const ado::Literal& l : literals)
        out << (l.blob ? QStringLiteral("blob:") + QString::fromLatin1(l.bytes.toHex())
                       : QString::fromUtf8(l.bytes));
    return out;
}

// Every value literal of a statement that reads or writes rows goes out of the text into a parameter after
// the caller's own, which keep the numbers SQLite gives them as written; definitions and pragmas, the
// program's marked constants and the values past the parameter limit keep their literals.
TEST(JetStatement, ValuesBecomeParametersAfterTheCallersOwn) {
    struct Case {
        QString jet;
        QString sqlite;
        int first;
        QStringList values;
        int limit = 999;
    } cases[] = {
        {"select * from T where F_Name='O''Brien' and F_ID=?",
         "select * from T where F_Name=?2 COLLATE JETTEXT  and F_ID=?1",
         2,
         {"O'Brien"}},
        // A '?' in a quoted text is text, not a parameter.
        {"select '?', ? from T where a='x?' and b=?",
         "select ?3, ?1 from T where a=?4 COLLATE JETTEXT  and b=?2",
         3,
         {"?", "x?"}},
        {"select * from T where a=?5 and b=? and c='1'",
         "select * from T where a=?5 and b=?6 and c=?7",
         7,
         {"1"}},
        {"update T set a='x' where b=?", "update T set a=?2 COLLATE JETTEXT  where b=?1", 2, {"x"}},
        {"select * from T where a=:n and b='z' and c=:n and d=?",
         "select * from T where a=?1 and b=?3 COLLATE JETTEXT  and c=?1 and d=?2",
         3,
         {"z"}},
        // A value met again is the same parameter; dates and times go as their canonical text.
        {"select * from T where F_Date=#2003-10-1# or F_DateTo=#2003-10-01# or F_Time<#8:30#",
         "select * from T where F_Date=?1 or F_DateTo=?1 or F_Time<?2",
         1,
         {"2003-10-01", "08:30"}},
        {"select * from T where F_Name=\"it's\" & 'b'",
         "select * from T where F_Name=?1 COLLATE JETTEXT  || ?2 COLLATE JETTEXT ",
         1,
         {"it's", "b"}},
        {"insert into T (a,b) values ('x', X'00Ff')",
         "insert into T (a,b) values (?1 COLLATE JETTEXT , ?2)",
         1,
         {"x", "blob:00ff"}},
        {"EXPLAIN QUERY PLAN select * from T where a='1'",
         "EXPLAIN QUERY PLAN select * from T where a=?1",
         1,
         {"1"}},
        {"select top 2 * from T where a='b'", "select * from T where a=?1 COLLATE JETTEXT LIMIT 2", 1, {"b"}},
        {"(select a from T where a='1') union select a from U where b=?",
         "(select a from T where a=?2) union select a from U where b=?1",
         2,
         {"1"}},
        // The program's constants, marked, stay as written.
        {"select * from T where F_Sent<>" + ado::Constants("''") + " and F_Sent=?",
         "select * from T where F_Sent<>/*const*/'' and F_Sent=?1",
         1,
         {}},
        {"select * from T where (F_Date & " + ado::Constants("' '") + " & F_Time)>'2003'",
         "select * from T where (F_Date || /*const*/' ' || F_Time)>?1",
         1,
         {"2003"}},
        // Definitions and pragmas take no parameters.
        {"create view V as select * from T where a='x' and b=#2003-1-1#",
         "create view V as select * from T where a='x' COLLATE JETTEXT  and b='2003-01-01'",
         1,
         {}},
        {"PRAGMA table_info('T_Emp')", "PRAGMA table_info('T_Emp' COLLATE JETTEXT )", 1, {}},
        {"select * from T where a=? and b=1", "select * from T where a=? and b=1", 1, {}},
        // Past the limit the values stay literals; the caller's parameters come first.
        {"select * from T where a=? and b in ('1','2','3','4''',\"5\")",
         "select * from T where a=?1 and b in (?2,?3,?4,'4''','5')",
         2,
         {"1", "2", "3"},
         4},
    };
    for (const Case& c : cases) {
        const ado::JetStatement s = ado::TranslateStatement(c.jet, c.limit);
        EXPECT_EQ(QString::fromUtf8(s.text), c.sqlite) << c.jet.toStdString();
        if (!c.values.isEmpty()) {
            EXPECT_EQ(s.firstLiteral, c.first) << c.jet.toStdString();
        }
        EXPECT_EQ(Texts(s.literals), c.values) << c.jet.toStdString();
    }
}

// Values that the statement text could not carry as they are, or that SQLite would read otherwise there,
// stored through a statement's text and found by it again: exactly those bytes, seen on another
// connection, and no value in any text SQLite prepared.
TEST_F(DbTest, ValuesInAStatementsTextAreBoundExactly) {
    const QString values[] = {
        QStringLiteral("Ab部") + QChar(0) + QStringLiteral("'x"),
        QStringLiteral("O'Brien"),
        QStringLiteral("C:\\Data\\x"),
        QStringLiteral("ＡＢ　全角"),
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
        QStringLiteral("?1 -- /*const*/'"),
        QString(QChar(0)),
    };
    testsupport::PreparedTexts prepared(conn);
    int id = 100;
    for (const QString& v : values) {
        ++id;
        conn.Execute(
            QStringLiteral("INSERT INTO T_Dept (F_ID, F_Name) VALUES (%1, %2)").arg(id).arg(ado::Quote(v)));
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        EXPECT_EQ(testsupport::QueryRows(
                      other, QStringLiteral("SELECT hex(F_Name) FROM T_Dept WHERE F_ID=%1").arg(id)),
                  QStringList{QString::fromLatin1(v.toUtf8().toHex().toUpper())})
            << id;
        // Found again by a statement that binds a value of its own besides.
        ado::Command find(conn, QStringLiteral("SELECT F_ID FROM T_Dept WHERE F_Name=") + ado::Quote(v) +
                                    QStringLiteral(" AND F_ID>=?"));
        find.Bind(1, 0);
        const auto rows = find.Rows();
        ASSERT_EQ(rows.size(), 1u) << id;
        EXPECT_EQ(rows[0][0].toInt(), id);
        // A second run with another value of the caller's keeps the statement's own.
        find.Bind(1, id + 1);
        EXPECT_TRUE(find.Rows().empty()) << id;
        // Compared in the text collation still: Latin letters without case.
        QString otherCase = v;
        for (QChar& c : otherCase)
            if (c.unicode() < 128 && c.isLetter()) c = c.isUpper() ? c.toLower() : c.toUpper();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT F_ID FROM T_Dept WHERE F_Name=") + ado::Quote(otherCase), conn);
        EXPECT_EQ(rs.RecordCount(), 1) << id;
    }
    QStringList withValues;
    for (const QString& t : prepared.Texts())
        if (testsupport::ReadsOrWritesRows(t) && !testsupport::UnmarkedLiterals(t).isEmpty()) withValues << t;
    EXPECT_TRUE(withValues.isEmpty()) << withValues.join("\n").toStdString();
    EXPECT_GE(prepared.Texts().size(), 4u * std::size(values));
}

// More values than SQLite takes parameters: the statement still runs, and means the same.
TEST_F(DbTest, AStatementWithMoreValuesThanParametersRuns) {
    constexpr int kNames = 1500;
    QStringList names;
    {
        ado::Transaction tx(conn);
        ado::Command add(conn, QStringLiteral("INSERT INTO T_Dept (F_ID, F_Name) VALUES (?, ?)"));
        for (int i = 0; i < kNames; ++i) {
            // The last ones, past the limit, hold a quote and a NUL.
            names << QStringLiteral("部门%1").arg(i) +
                         (i >= kNames - 2 ? QStringLiteral("'") + QChar(0) : QString());
            add.Bind(1, 10001 + i).Bind(2, names.back()).Execute();
        }
        tx.Commit();
    }
    QStringList quoted;
    for (const QString& n : names) quoted << ado::Quote(n);
    testsupport::PreparedTexts prepared(conn);
    ado::Command count(conn,
                       QStringLiteral("SELECT count(*), max(F_ID) FROM T_Dept WHERE F_ID>? AND F_Name IN (") +
                           quoted.join(u',') + u')');
    count.Bind(1, 10001);
    const auto rows = count.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), kNames - 1);
    EXPECT_EQ(rows[0][1].toInt(), 10000 + kNames);
    ASSERT_EQ(prepared.Texts().size(), 1);
    EXPECT_EQ(testsupport::UnmarkedLiterals(prepared.Texts()[0]).size(), kNames - 998);
    conn.Execute(QStringLiteral("DELETE FROM T_Dept WHERE F_Name IN (") + quoted.join(u',') + u')');
    EXPECT_EQ(testsupport::QueryRows(conn, "SELECT count(*) FROM T_Dept WHERE F_ID>10000"), QStringList{"0"});
}

// An index over an expression or with a condition serves a statement only where it holds the index's literal
// as written: the program's constants marked as such stay literals, so those indexes keep serving.
TEST_F(DbTest, MarkedConstantsKeepTheirIndexes) {
    auto plan = [&](const QString& sql) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, conn);
        QStringList details;
        for (const auto& row : rs.Rows()) details << row.back().toString();
        return details.join("; ");
    };
    struct Case {
        QString where, index;
    } cases[] = {
        {"F_Sent=? and F_Sent<>%1 and F_DcuID=?", "IX_Trans_Sent"},
        {"F_EmpID=? and (F_Date & %1 & F_Time)>=? and (F_Date & %1 & F_Time)<=?", "IX_Trans_EmpAt"},
    };
    const QString literals[] = {"''", "' '"};
    for (int i = 0; i < 2; ++i) {
        const QString sql = QStringLiteral("select F_ID from T_Trans where ") + cases[i].where;
        EXPECT_TRUE(plan(sql.arg(ado::Constants(literals[i]))).contains(cases[i].index))
            << cases[i].index.toStdString();
        // Bound, the literal would no longer match the index.
        EXPECT_FALSE(plan(sql.arg(literals[i])).contains(cases[i].index)) << cases[i].index.toStdString();
    }
}

}  // namespace
