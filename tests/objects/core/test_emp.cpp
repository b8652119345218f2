/*
 * Tests clsEmp, an employee record object, against a fresh database through the RecordTest
 * fixture, checking both the statement texts it sends and the rows it leaves behind. The tests
 * cover adding with every column, refusing over-long texts, the condition and rows of each search
 * mode, flags read back as 1 or 0, updates through the key including renumbering, the department
 * shift update, the picker search ExeSearch, and writes inside a caller's transaction. Store is a
 * helper that sets only the columns the searches read and asserts that the add succeeded.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "core/clsEmp.h"
#include "vbrt/Vb.h"

namespace {

using Emp = coretest::RecordTest<clsEmp>;

// Lone carriage return that ends each row of ExeSearch's text; the picker test splits the result
// on it.
const QString CR(QChar(13));

// Stores an employee with the few columns the searches look at.
void Store(clsEmp& e, const QString& id, const QString& name, const QString& spell, const QString& dept,
           const QString& card = QString(), int16_t ratifier = 0) {
    e.FEmpID(id);
    e.FName(name);
    e.FSpell(spell);
    e.FDept(dept);
    e.FCardID(card);
    e.FIsRatifier(ratifier);
    QString err;
    ASSERT_EQ(e.Add(err, 0), DB_ADDOK) << err.toStdString();
}

// The values include single quotes, non-ASCII text and numeric flags, so one add checks quote
// doubling, CR separators and bare numbers together.
TEST_F(Emp, AddWritesEveryColumnAndTheKeyFindsItAgain) {
    rec.FEmpID("0012");
    rec.FName("O'Brien");
    rec.FSpell("ob");
    rec.FDept("销售部");
    rec.FSex("男");
    rec.FCardID("00A1B2C3");
    rec.FIDCard("110101197001010011");
    rec.FIsKQ(1);
    rec.FIsRatifier(0);
    rec.FShift("甲组");
    rec.FWork("销售");
    rec.FDegree("本科");
    rec.FJoinDate("2003-11-01");
    rec.FTel("010-1234");
    rec.FPostCode("100000");
    rec.FAddr("北京");
    rec.FPhoto("Pic/0012.jpg");
    rec.FNote("it's fine");
    EXPECT_EQ(
        rec.GetValueFields(),
        " F_EmpID,F_Name,F_Spell,F_Dept,F_Sex,F_CardID,F_IDCard,F_IsKQ,F_IsRatifier,F_Shift,F_Work,F_Degree,"
        "F_JoinDate,F_Tel,F_PostCode,F_Addr,F_Photo,F_Note");
    // Each value is followed by CR, and texts are quoted with any inner quote doubled, so O'Brien
    // becomes 'O''Brien'; FIsKQ and FIsRatifier appear bare as 1 and 0.
    EXPECT_EQ(rec.GetValuesString(),
              QStringLiteral("'0012'\r,'O''Brien'\r,'ob'\r,'销售部'\r,'男'\r,'00A1B2C3'\r"
                             ",'110101197001010011'\r,1\r,0\r,'甲组'\r,'销售'\r,'本科'\r"
                             ",'2003-11-01'\r,'010-1234'\r,'100000'\r,'北京'\r"
                             ",'Pic/0012.jpg'\r,'it''s fine'\r"));
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK) << err.toStdString();

    // A second object on the same connection makes the read-back come from the database, not from
    // rec's own fields; mode 0 builds its condition from FKey.
    auto found = Fresh();
    found->FKey("0012");
    ASSERT_EQ(found->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(statements.last(), QStringLiteral("SELECT  *  FROM T_Emp\rWHERE  F_EmpID='0012'"));
    EXPECT_EQ(found->FName(), "O'Brien");
    EXPECT_EQ(found->FNote(), "it's fine");
    EXPECT_EQ(found->FDept(), "销售部");
    EXPECT_EQ(found->FIsKQ(), 1);
    EXPECT_EQ(found->FJoinDate(), "2003-11-01");
    EXPECT_EQ(found->FPhoto(), "Pic/0012.jpg");
    EXPECT_EQ(found->FIDCard(), "110101197001010011");

    // A second employee with the same number is refused by the key.
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    // Adding rec again reuses F_EmpID 0012, so the key refuses it and err ends with the error
    // number in parentheses.
    EXPECT_TRUE(err.endsWith("(-2147467259)")) << err.toStdString();
}

// A text is kept whole as given; one longer than its column (in characters) is refused by the write,
// naming the column and its width, and nothing is written; one of exactly the width is stored.
TEST_F(Emp, TextsLongerThanTheirWidthInCharactersAreRefusedNeverCut) {
    // Widths run from 2 to 60, so 60 characters are refused by every column except F_JoinDate,
    // whose width 60 is not less than 60 and is stored.
    const QString longText = QString(60, QChar(0x5F20));  // 60 × 张
    // The member pointer types pick the setter and getter overloads of each column's accessor.
    struct Case {
        const char* column;
        void (clsEmp::*set)(const QString&);
        const QString& (clsEmp::*get)() const;
        int width;
    };
    const Case cases[] = {
        {"F_EmpID", &clsEmp::FEmpID, &clsEmp::FEmpID, 10},
        {"F_Name", &clsEmp::FName, &clsEmp::FName, 20},
        {"F_Spell", &clsEmp::FSpell, &clsEmp::FSpell, 5},
        {"F_Dept", &clsEmp::FDept, &clsEmp::FDept, 50},
        {"F_Sex", &clsEmp::FSex, &clsEmp::FSex, 2},
        {"F_CardID", &clsEmp::FCardID, &clsEmp::FCardID, 10},
        {"F_IDCard", &clsEmp::FIDCard, &clsEmp::FIDCard, 20},
        {"F_Shift", &clsEmp::FShift, &clsEmp::FShift, 20},
        {"F_Work", &clsEmp::FWork, &clsEmp::FWork, 20},
        {"F_Degree", &clsEmp::FDegree, &clsEmp::FDegree, 20},
        {"F_JoinDate", &clsEmp::FJoinDate, &clsEmp::FJoinDate, 60},
        {"F_Tel", &clsEmp::FTel, &clsEmp::FTel, 20},
        {"F_PostCode", &clsEmp::FPostCode, &clsEmp::FPostCode, 6},
        {"F_Addr", &clsEmp::FAddr, &clsEmp::FAddr, 50},
        {"F_Photo", &clsEmp::FPhoto, &clsEmp::FPhoto, 50},
        {"F_Note", &clsEmp::FNote, &clsEmp::FNote, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        clsEmp e;
        e.HConnect(&conn);
        // A short key is set first so that only the column under test can be too long; in the
        // F_EmpID case the setter then overwrites it.
        e.FEmpID(QStringLiteral("E1"));
        (e.*c.set)(longText);
        EXPECT_EQ((e.*c.get)(), longText) << "kept whole";
        const bool refused = c.width < longText.size();
        // For example, F_Spell has width 5, and 5 < 60 gives refused, so Add must return DB_ADDERR
        // with a message naming F_Spell, the text and 5.
        EXPECT_EQ(e.Add(err, 0), refused ? DB_ADDERR : DB_ADDOK);
        if (refused) {
            EXPECT_EQ(err, QStringLiteral("%1“%2”有60个字符，超过了能保存的%3个字符。")
                               .arg(QString::fromLatin1(c.column), longText)
                               .arg(c.width));
        }
        // A refused add must have written no row.
        EXPECT_EQ(Query("select count(*) from T_Emp"), QStringList{refused ? "0" : "1"});
        // Exactly the width, in characters (two bytes each in the database's code page), is stored whole.
        conn.Execute(QStringLiteral("delete from T_Emp"));
        (e.*c.set)(longText.left(c.width));
        EXPECT_EQ(e.Add(err, 0), DB_ADDOK) << err.toStdString();
        // length() counts characters, so reading back exactly the width shows the text was stored
        // uncut.
        EXPECT_EQ(Query(QStringLiteral("select length(%1) from T_Emp").arg(QString::fromLatin1(c.column))),
                  QStringList{QString::number(c.width)});
        // A shorter text is kept as given, not padded.
        (e.*c.set)(QStringLiteral("ab"));
        EXPECT_EQ((e.*c.get)(), QStringLiteral("ab"));
        // Each case adds E1 again, so the table is emptied before the next case.
        conn.Execute(QStringLiteral("delete from T_Emp"));
    }
}

TEST_F(Emp, SearchModes) {
    // The rows are stored out of key order, so any ordering seen comes from the statement.
    Store(rec, "3", "王五", "ww", "B部", "C3", 1);
    Store(rec, "1", "张三", "zs", "B部", "C1");
    Store(rec, "2", "李四", "ls", "A部", "C2", 1);
    // A ratifier flag of -1 makes EMP_LOOKRATIFY's <>0 test match a negative value as well as 1.
    conn.Execute("UPDATE T_Emp SET F_IsRatifier=-1 WHERE F_EmpID='2'");
    struct Case {
        int32_t mode;
        QString where;
        QStringList ids;
    };
    // e carries key 2, department B部 and card C3, so each mode filters on a different one of them.
    clsEmp e;
    e.HConnect(&conn);
    e.FKey("2");
    e.FDept("B部");
    e.FCardID("C3");
    // Mode -1 orders by department then number: A部 holds 2, then B部 holds 1 and 3, giving 2,1,3;
    // modes 0, EMP_N0RMAL and 9 give the key condition; EMP_BYDEPT trims the KeyBlankSqlChars
    // characters from the stored department before comparing.
    const Case cases[] = {
        {-1, " 1=1 ORDER BY F_Dept,F_EmpID ", {"2", "1", "3"}},
        {0, " F_EmpID='2'", {"2"}},
        {EMP_N0RMAL, " F_EmpID='2'", {"2"}},
        {EMP_LOOKRATIFY, " F_IsRatifier<>0", {"3", "2"}},
        {EMP_BYCARDID, " F_CardID='C3'", {"3"}},
        {EMP_BYDEPT, QStringLiteral(" trim(F_Dept,%1)='B部'").arg(vb::KeyBlankSqlChars()), {"3", "1"}},
        {9, " F_EmpID='2'", {"2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.GetWhereString(c.mode), c.where) << c.mode;
        QString err;
        ASSERT_EQ(e.DoSearch(err, c.mode), DB_SELOK) << c.mode;
        QStringList ids;
        for (; !e.ISEOF(); e.MoveNext()) ids << e.FEmpID();
        // Neither of these conditions has an ORDER BY, so both lists are sorted before comparing.
        if (c.mode == EMP_LOOKRATIFY || c.mode == EMP_BYDEPT) ids.sort();
        QStringList want = c.ids;
        if (c.mode == EMP_LOOKRATIFY || c.mode == EMP_BYDEPT) want.sort();
        EXPECT_EQ(ids, want) << c.mode;
        e.FKey("2");  // the loads leave FKey alone
        e.FDept("B部");
        e.FCardID("C3");
    }
    // No employee 9 exists, so the key search gives DB_SELEMPTY rather than an error.
    e.FKey("9");
    EXPECT_EQ(e.DoSearch(err, 0), DB_SELEMPTY);
}

TEST_F(Emp, StoredFlagsReadBackAsOneOrZero) {
    // Raw inserts bypass clsEmp so that -1 and 5 can be stored; any nonzero flag must read back as
    // 1, and F_Name is left null.
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_IsKQ,F_IsRatifier) VALUES ('1',-1,5)");
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_IsKQ,F_IsRatifier) VALUES ('2',0,0)");
    rec.FKey("1");
    ASSERT_EQ(rec.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(rec.FIsKQ(), 1);
    EXPECT_EQ(rec.FIsRatifier(), 1);
    EXPECT_EQ(rec.FName(), "");  // a null text reads as empty
    rec.FKey("2");
    ASSERT_EQ(rec.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(rec.FIsKQ(), 0);
    EXPECT_EQ(rec.FIsRatifier(), 0);
}

TEST_F(Emp, UpdateThroughTheKeyCanChangeTheNumber) {
    Store(rec, "0012", "张三", "zs", "A部");
    // The condition comes from FKey, the old number, while SET takes FEmpID, which is how the
    // number changes.
    rec.FKey("0012");
    rec.FEmpID("0099");
    rec.FName("张三丰");
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    const QString update = LastStarting("UPDATE T_Emp");
    // Every column is written, so only the start and the end of the statement are checked; the
    // unset F_Note is written as empty text.
    EXPECT_TRUE(update.startsWith("UPDATE T_Emp\rSET\rF_EmpID='0099'\r,F_Name='张三丰'\r,F_Spell='zs'\r"));
    EXPECT_TRUE(update.endsWith(",F_Note=''\rWHERE  F_EmpID='0012'"));
    EXPECT_EQ(Query("SELECT F_EmpID, F_Name FROM T_Emp"), QStringList{"0099|张三丰"});
    // The old number is gone: updating or deleting it finds nothing.
    EXPECT_EQ(rec.Update(err, 0), DB_UPDNONE);
    EXPECT_EQ(rec.Delete(err, 0), DB_DELNONE);
    rec.FKey("0099");
    EXPECT_EQ(rec.Delete(err, 0), DB_DELOK);
    EXPECT_EQ(statements.last(), "DELETE FROM T_Emp\rWHERE  F_EmpID='0099'");
    EXPECT_TRUE(Query("SELECT F_EmpID FROM T_Emp").isEmpty());
}

TEST_F(Emp, DepartmentShiftUpdateTouchesOnlyThatDepartmentsShift) {
    // Employees 1 to 4 share the department being updated; 5 is in another one and must be left
    // alone.
    for (int i = 1; i <= 4; ++i) Store(rec, QString::number(i), QStringLiteral("甲%1").arg(i), "j", "销售部");
    Store(rec, "5", "乙", "y", "财务部");
    // A department name stored with a blank at its end (an older database; a full-width one another program
    // kept) is the same department.
    Store(rec, "6", "丙", "b", "销售部 ");
    Store(rec, "7", "丁", "d", QStringLiteral("\u3000销售部"));
    clsEmp e;
    e.HConnect(&conn);
    e.FDept("销售部");
    // The quote in the shift checks that it is doubled in SET.
    e.FShift("月计划'A");
    ASSERT_EQ(e.Update(err, EMP_UPDSHIFT), DB_UPDOK);
    // EMP_UPDSHIFT writes only F_Shift and selects by the trimmed department instead of the key,
    // which takes in rows 6 and 7 with their extra blanks.
    EXPECT_EQ(statements.last(),
              QStringLiteral("UPDATE T_Emp\rSET\rF_Shift='月计划''A'\rWHERE  trim(F_Dept,%1)='销售部'")
                  .arg(vb::KeyBlankSqlChars()));
    EXPECT_EQ(Query("SELECT F_EmpID, F_Name, F_Shift FROM T_Emp ORDER BY F_EmpID"),
              (QStringList{"1|甲1|月计划'A", "2|甲2|月计划'A", "3|甲3|月计划'A", "4|甲4|月计划'A", "5|乙|",
                           "6|丙|月计划'A", "7|丁|月计划'A"}));
    e.FDept("人事部");
    // No employee has this department, so the update matches nothing and gives DB_UPDNONE.
    EXPECT_EQ(e.Update(err, EMP_UPDSHIFT), DB_UPDNONE);
}

TEST_F(Emp, PickerSearchRoutesByTheFirstCharacter) {
    Store(rec, "0012", "张三", "zs", "A部");
    Store(rec, "0120", "张三丰", "zsf", "B部");
    Store(rec, "3012", "李四", "ls", "A部");
    Store(rec, "4000", "奥'尼尔", "a!re", "C部");
    // A null department for 3012 checks that a null column adds nothing to its row.
    conn.Execute("UPDATE T_Emp SET F_Dept=NULL WHERE F_EmpID='3012'");
    struct Case {
        const char* find;
        bool blur;
        const char* condition;  // the end of the statement; empty when no statement is sent
        QStringList ids;
    };
    // In these cases a digit searches F_EmpID, an ASCII letter F_Spell and anything else F_Name;
    // blur uses instr, otherwise left() with a length counting two per non-ASCII character ("张三"
    // gives 4, "王" gives 2); surrounding blanks are trimmed and an all-blank search sends nothing.
    const Case cases[] = {
        {"  0012 ", false, "left(F_EmpID,4)='0012' COLLATE JETTEXT", {"0012"}},
        {"12", true, " instr(1,F_EmpID,'12',1)>0 ", {"0012", "0120", "3012"}},
        {"ZS", false, "left(F_Spell,2)='ZS' COLLATE JETTEXT", {"0012", "0120"}},
        {"SF", true, " instr(1,F_Spell,'SF',1)>0 ", {"0120"}},
        {"张三", false, "left(F_Name,4)='张三' COLLATE JETTEXT", {"0012"}},  // the whole name must match
        {"三", true, " instr(1,F_Name,'三',1)>0 ", {"0012", "0120"}},
        {"奥'", true, " instr(1,F_Name,'奥''',1)>0 ", {"4000"}},
        {"王", false, "left(F_Name,2)='王' COLLATE JETTEXT", {}},
        {"   ", false, "", {}},
    };
    for (const Case& c : cases) {
        statements.clear();
        // rows starts at 5 and must rise by the count found, so ExeSearch adds to it rather than
        // setting it.
        int32_t rows = 5;
        const QString text = rec.ExeSearch(c.find, c.blur, rows);
        if (*c.condition) {
            ASSERT_FALSE(statements.isEmpty()) << c.find;
            EXPECT_EQ(statements.last(),
                      QStringLiteral("select F_EmpID,F_Name,F_Dept from T_Emp where ") + c.condition);
        } else {
            EXPECT_TRUE(statements.isEmpty()) << c.find;
        }
        QStringList ids;
        // The first tab-separated field of each line is the employee number.
        for (const QString& line : text.split(CR, Qt::SkipEmptyParts)) ids << line.section('\t', 0, 0);
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.find;
        EXPECT_EQ(rows, 5 + c.ids.size()) << c.find;
    }
    // The row layout: number, name, department; a null column adds nothing; every row ends with CR.
    int32_t rows = 0;
    // Only 3012 starts with 301, and its null department leaves an empty field before the CR.
    EXPECT_EQ(rec.ExeSearch("301", false, rows), "3012\t李四\t\r");
    // A failure shows only as an empty text.
    clsEmp unconnected;
    EXPECT_EQ(unconnected.ExeSearch("0", true, rows), QString());
    // rows keeps the 1 from the previous call, so a failure adds nothing to it.
    EXPECT_EQ(rows, 1);
}

}  // namespace

// A renumbering inside the caller's transaction is a piece of it: a refused one undoes only itself, a
// carried one is kept or undone with the caller's transaction.
TEST_F(Emp, RenumberingInsideATransactionIsUndoneAlone) {
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Name) VALUES ('1','A')");
    conn.Execute("INSERT INTO T_Trans (F_EmpID,F_Date) VALUES ('1','2004-03-01')");
    // Employee 2 has no T_Emp row but does have a T_KQ day; renumbering 1 to 2 is refused with an
    // error naming 2.
    conn.Execute("INSERT INTO T_KQ (F_EmpID,F_Date) VALUES ('2','2004-03-01')");  // someone's day
    {
        ado::Transaction outer(conn);
        // Row 3 is written inside the outer transaction and must survive the refused renumbering.
        conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Name) VALUES ('3','C')");
        rec.FKey("1");
        rec.FEmpID("2");
        rec.FName("A");
        EXPECT_EQ(rec.Update(err, 0), DB_UPDERR);
        EXPECT_TRUE(err.contains("“2”")) << err.toStdString();
        EXPECT_TRUE(conn.InTransaction());
        rec.FEmpID("4");
        // Renumbering to 4 carries the T_Trans row along with it.
        ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
        EXPECT_EQ(Query("SELECT F_EmpID FROM T_Trans"), QStringList{"4"});
        // Deleting an employee with records is refused and leaves the transaction open.
        rec.FKey("4");
        // Employee 4 now has a T_Trans record, so the delete gives DB_DELINUSE.
        EXPECT_EQ(rec.Delete(err, 0), DB_DELINUSE);
        EXPECT_TRUE(conn.InTransaction());
        outer.Commit();
    }
    // After the commit, 1 is gone, row 3 and the renumbered 4 remain, and the T_KQ day is
    // untouched.
    EXPECT_EQ(Query("SELECT F_EmpID FROM T_Emp ORDER BY F_EmpID"), (QStringList{"3", "4"}));
    EXPECT_EQ(Query("SELECT F_EmpID FROM T_Trans"), QStringList{"4"});
    EXPECT_EQ(Query("SELECT F_EmpID FROM T_KQ"), QStringList{"2"});
}
