/*
 * Tests clsItem, which serves three tables through one class, chosen by a C_ITEM_INDEX: T_BCType,
 * T_Dept and T_RostCode. TableIndex selects the table for searches and writes, and GetMaxID also
 * switches to the table it is given, so an Add after it goes there. The tests run add, search,
 * update and delete on each table and check that ids overflow and unknown indexes fail. They also
 * check that lists come back by name, and that TheItemIsNeed finds items still referred to by
 * shifts, employees or rosters.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "core/clsItem.h"
#include "vbrt/Vb.h"

namespace {

using Item = coretest::RecordTest<clsItem>;

TEST_F(Item, EachIndexWorksOnItsOwnTable) {
    struct Case {
        C_ITEM_INDEX index;
        const char* table;
    };
    const Case cases[] = {
        {C_ITEM_BCTYPE, "T_BCType"}, {C_ITEM_DEPT, "T_Dept"}, {C_ITEM_ROSTCODE, "T_RostCode"}};
    for (const Case& c : cases) {
        auto item = Fresh();
        int16_t id = 0;
        QString msg;
        // No TableIndex call precedes this, so the Add below reaches the right table only because
        // GetMaxID switched to it; each empty table starts at id 1.
        ASSERT_EQ(item->GetMaxID(c.index, id, msg), DB_OK);
        EXPECT_EQ(id, 1) << c.table;
        item->FItemID(id);
        // The apostrophe is doubled in the INSERT ('D''Arcy') and stored as a single quote, as the
        // Query below shows.
        item->FName(QStringLiteral("D'Arcy %1").arg(c.index));
        item->FNote("note");
        ASSERT_EQ(item->Add(err, 0), DB_ADDOK) << c.table;
        EXPECT_EQ(
            statements.last(),
            QStringLiteral("INSERT INTO %1\r( F_ID,F_Name,F_Note \r)\rVALUES(\r1,'D''Arcy %2'\r,'note'\r)")
                .arg(c.table)
                .arg(c.index));
        EXPECT_EQ(Query(QStringLiteral("SELECT F_ID, F_Name FROM ") + c.table),
                  QStringList{QStringLiteral("1|D'Arcy %1").arg(c.index)});
    }
    // Each table got exactly its own row.
    for (const Case& c : cases) EXPECT_EQ(Query(QStringLiteral("SELECT * FROM ") + c.table).size(), 1);

    auto dept = Fresh();
    dept->TableIndex(C_ITEM_DEPT);
    dept->FItemID(1);
    ASSERT_EQ(dept->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(dept->FName(), "D'Arcy 2");
    dept->FName("财务部");
    // An empty note is written as '' in the UPDATE rather than being left out.
    dept->FNote("");
    ASSERT_EQ(dept->Update(err, 0), DB_UPDOK);
    EXPECT_EQ(LastStarting("UPDATE T_Dept"),
              "UPDATE T_Dept\rSET\rF_Name='财务部'\r,F_Note=''\rWHERE  F_ID=1");
    EXPECT_EQ(dept->Delete(err, 0), DB_DELOK);
    // The row is gone, so a second delete by the same key reports DB_DELNONE.
    EXPECT_EQ(dept->Delete(err, 0), DB_DELNONE);
}

TEST_F(Item, GetMaxIDSwitchesTheTable) {
    conn.Execute("INSERT INTO T_BCType (F_ID,F_Name) VALUES (7,'x')");
    conn.Execute("INSERT INTO T_Dept (F_ID,F_Name) VALUES (2,'y')");
    rec.TableIndex(C_ITEM_BCTYPE);
    int16_t id = 0;
    QString msg = "kept";
    // The object was set to T_BCType, yet the call reads T_Dept, where the highest id is 2, and
    // returns 3; the Add that follows lands in T_Dept and leaves T_BCType's 7 alone.
    ASSERT_EQ(rec.GetMaxID(C_ITEM_DEPT, id, msg), DB_OK);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(msg, "kept");
    rec.FItemID(id);
    rec.FName("z");
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);
    EXPECT_EQ(Query("SELECT F_ID FROM T_Dept ORDER BY F_ID"), (QStringList{"2", "3"}));
    EXPECT_EQ(Query("SELECT F_ID FROM T_BCType"), QStringList{"7"});

    conn.Execute("INSERT INTO T_RostCode (F_ID,F_Name) VALUES (32767,'last')");
    // 32767 is already the largest int16_t, so there is no next id and the call throws.
    EXPECT_THROW(rec.GetMaxID(C_ITEM_ROSTCODE, id, msg), ado::Error);  // the next id would not fit
    // Index 0 names no table, so GetMaxID throws instead of returning a code.
    EXPECT_THROW(rec.GetMaxID(static_cast<C_ITEM_INDEX>(0), id, msg), ado::Error);
}

TEST_F(Item, UnknownIndexFailsEveryStatementAndListsAreByName) {
    EXPECT_EQ(rec.DoSearch(err, -1), DB_SELERR);
    EXPECT_FALSE(err.isEmpty());
    rec.TableIndex(C_ITEM_DEPT);
    for (auto [id, name] : {std::pair{1, "销售部"}, {2, "Admin"}, {3, "财务部"}}) {
        rec.FItemID(static_cast<int16_t>(id));
        rec.FName(name);
        ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);
    }
    ASSERT_EQ(rec.DoSearch(err, -1), DB_SELOK);
    QStringList names;
    for (; !rec.ISEOF(); rec.MoveNext()) names << rec.FName();
    EXPECT_EQ(names, (QStringList{"Admin", "财务部", "销售部"}));  // by name (pinyin order), not by id
}

// TheItemIsNeed reports through inUse whether rows elsewhere still refer to the item: a shift type
// to a BCType, an employee's department to a Dept, and a roster's code (by id) or an employee's
// shift (by name) to a RostCode.
TEST_F(Item, InUseTests) {
    conn.Execute("INSERT INTO T_Shift (F_Name,F_Type) VALUES ('S1','早班类')");
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Dept,F_Shift) VALUES ('1','销售部','C组')");
    conn.Execute("INSERT INTO T_RostCode (F_ID,F_Name) VALUES (3,'A组'),(4,'B组'),(5,'C组')");
    conn.Execute("INSERT INTO T_Roster (ROSTER_NUM,ROST_TYPE,ROST_CODE) VALUES (1,'2',3)");
    struct Case {
        int32_t index;
        const char* name;
        eDB_RESULT result;
        bool inUse;
    };
    const Case cases[] = {
        {C_ITEM_BCTYPE, "早班类", DB_OK, true},
        {C_ITEM_BCTYPE, "晚班类", DB_OK, false},
        {C_ITEM_DEPT, "销售部", DB_OK, true},
        {C_ITEM_DEPT, "O'Neil部", DB_OK, false},
        {C_ITEM_ROSTCODE, "A组", DB_OK, true},  // a roster row holds its id
        {C_ITEM_ROSTCODE, "B组", DB_OK, false},
        {C_ITEM_ROSTCODE, "C组", DB_OK, true},  // an employee holds its name
        // Names stored with blanks at their ends are held by employees naming them trimmed.
        {C_ITEM_DEPT, "销售部 ", DB_OK, true},
        {C_ITEM_ROSTCODE, " C组", DB_OK, true},
        {0, "A组", DB_FAIL, false},
    };
    for (const Case& c : cases) {
        auto item = Fresh();
        item->TableIndex(c.index);
        QString e;
        // inUse starts true so that a false expectation proves the call wrote it; on DB_FAIL it is
        // set to false as well.
        bool inUse = true;
        C_ITEM_INDEX unused = C_ITEM_BCTYPE;
        EXPECT_EQ(item->TheItemIsNeed(c.name, e, inUse, unused), c.result) << c.index << c.name;
        EXPECT_EQ(inUse, c.inUse) << c.index << c.name;
        // The error text is empty exactly when the result is DB_OK.
        EXPECT_EQ(e.isEmpty(), c.result == DB_OK) << e.toStdString();
    }
    auto dept = Fresh();
    dept->TableIndex(C_ITEM_DEPT);
    bool inUse = false;
    C_ITEM_INDEX unused = C_ITEM_DEPT;
    ASSERT_EQ(dept->TheItemIsNeed("销售部", err, inUse, unused), DB_OK);
    // An employee counts when F_DEPT matches exactly (the hex comparison makes case and blanks
    // count), or when it matches after trimming the characters from KeyBlankSqlChars, but only if
    // at most one department trims to that name. This keeps a trimmed match from being claimed by
    // two departments.
    EXPECT_EQ(
        statements.last(),
        QStringLiteral(
            "select * from  T_EMP WHERE ((F_DEPT='销售部' and hex(F_DEPT)=hex('销售部')) or "
            "(trim(F_DEPT,%1)='销售部' and (select count(*) from T_Dept where trim(F_Name,%1)='销售部')<=1))")
            .arg(vb::KeyBlankSqlChars()));
}

}  // namespace
