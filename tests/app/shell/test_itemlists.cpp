/*
 * Checks the item lists and the combo and list fillers against a real database. ItemLists opens
 * gConn on the test database in SetUp, and tests insert rows with Sql through the base fixture's
 * own connection before calling the function under test. In every case here, a loaded list starts
 * with an empty entry of ID 0. A name lookup returns 0 when nothing matches. Fillers keep or clear
 * a control's existing entries according to their boolean flag.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "shell/modPublic.h"
#include "support/TestFolder.h"

// Item lists and fillers read a real database through the record classes on gConn.
class ItemLists : public testsupport::DbTest {
protected:
    // Globals are reset before gConn is opened, so no list or connection from an earlier test
    // carries over. gConn is the connection the record classes search through.
    void SetUp() override {
        DbTest::SetUp();
        ResetGlobals();
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(folder->DbPath(), testsupport::TestDbKey());
    }
    // Globals are reset before the base class tears down the test database.
    void TearDown() override {
        ResetGlobals();
        DbTest::TearDown();
    }
    void Sql(const QString& sql) { conn.Execute(sql); }
    // Collects the combo's texts in index order so a test can compare the whole list at once.
    static QStringList Texts(const QComboBox& c) {
        QStringList l;
        for (int i = 0; i < c.count(); ++i) l << c.itemText(i);
        return l;
    }
};

// With empty tables, each list holds only the ID-0 entry, and every lookup gives 0. EraseItemLists
// leaves both lists empty, not even holding that entry.
TEST_F(ItemLists, EmptyTablesGiveOnlyTheEmptyEntry) {
    LoadItemLists();
    ASSERT_EQ(gDeptList.size(), 1u);
    ASSERT_EQ(gRostCodeList.size(), 1u);
    EXPECT_EQ(gDeptList[0].ID, 0);
    EXPECT_EQ(gDeptList[0].Name, QString());
    EXPECT_EQ(GetItemIDByName(gDeptList, ""), 0);
    EXPECT_EQ(GetItemIDByName(gDeptList, "生产部"), 0);
    EraseItemLists();
    EXPECT_TRUE(gDeptList.empty());
    EXPECT_TRUE(gRostCodeList.empty());
}

// The entries follow the ID-0 entry in name order. Names are stored untrimmed, as "生产部 " shows.
TEST_F(ItemLists, ListsHoldTheItemsByNameAndLookUpByName) {
    Sql("insert into T_Dept (F_ID, F_Name) values (3, '财务部'), (1, '生产部 '), (2, 'Admin')");
    Sql("insert into T_RostCode (F_ID, F_Name) values (7, 'A组'), (8, 'B组')");
    Sql("insert into T_BCType (F_ID, F_Name) values (1, '白班')");
    LoadItemLists();
    ASSERT_EQ(gDeptList.size(), 4u);
    EXPECT_EQ(gDeptList[0].ID, 0);
    // By name, as the database sorts them (ASCII first, then Chinese by pinyin through GBK order).
    EXPECT_EQ(gDeptList[1].Name, QStringLiteral("Admin"));
    EXPECT_EQ(gDeptList[2].Name, QStringLiteral("财务部"));
    EXPECT_EQ(gDeptList[3].Name, QStringLiteral("生产部 "));  // stored as it is
    ASSERT_EQ(gRostCodeList.size(), 3u);
    EXPECT_EQ(gRostCodeList[2].ID, 8);

    struct Case {
        const char* name;
        int16_t id;
    } cases[] = {
        {"财务部", 3}, {" 生产部", 1}, {"生产部", 1}, {"admin", 0},
        {"Admin", 2},  {"人事部", 0},  {"  ", 0},     {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetItemIDByName(gDeptList, c.name), c.id) << c.name;
    EXPECT_EQ(GetItemIDByName(gRostCodeList, "B组"), 8);
}

TEST_F(ItemLists, FailedSearchLeavesTheEmptyEntryOnly) {
    // Closing gConn makes every search fail. The list then drops its old entries and keeps only
    // the ID-0 entry.
    gConn->Close();  // every search fails now
    gDeptList = {ItemRec{0, ""}, ItemRec{5, "旧"}};
    LoadItemArray(C_ITEM_DEPT, gDeptList);
    ASSERT_EQ(gDeptList.size(), 1u);
    EXPECT_EQ(gDeptList[0].ID, 0);
}

// The separator is " | " with its blanks. Without it, both parts are empty. The entry splits at
// the first separator, so "a | b | c" gives "a" and "b | c". A leading separator gives an empty
// code.
TEST_F(ItemLists, CodeAndNameParts) {
    struct Case {
        const char* entry;
        const char* code;
        const char* name;
    } cases[] = {
        {"1001 | 张三", "1001", "张三"}, {"1001|张三", "", ""}, {"无分隔", "", ""},
        {"a | b | c", "a", "b | c"},     {" | 名", "", "名"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCodePart(c.entry), QString::fromUtf8(c.code)) << c.entry;
        EXPECT_EQ(GetNamePart(c.entry), QString::fromUtf8(c.name)) << c.entry;
    }
}

TEST_F(ItemLists, EmployeeComboAndSelectionByCode) {
    Sql("insert into T_Emp (F_EmpID, F_Name, F_Dept, F_IsRatifier) values ('1001', '张三', '生产部', 0),"
        " ('100', '李四', '生产部', 1), ('2001', '王五', '财务部', 1)");
    QComboBox combo;
    combo.addItem("旧的");
    // Filling drops the entry that was there before and selects nothing. Each entry reads "code |
    // name". Within a department, ids compare as text, so "100" comes before "1001".
    FillEmpCombo(&combo);
    // By department (财务部 before 生产部 in pinyin order), then employee id.
    EXPECT_EQ(Texts(combo), QStringList({"2001 | 王五", "100 | 李四", "1001 | 张三"}));
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.addItem("没有分隔符");
    // The code part must equal the argument exactly, so "10" selects nothing. An entry with no
    // separator never matches.
    SelectComboByCode(&combo, "1001");
    EXPECT_EQ(combo.currentIndex(), 2);
    SelectComboByCode(&combo, "100");  // equal, not a prefix
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboByCode(&combo, "10");
    EXPECT_EQ(combo.currentIndex(), -1);
    SelectComboByCode(&combo, "没有分隔符");
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(ItemLists, RatifyComboKeepsOrReplacesItsEntries) {
    Sql("insert into T_Emp (F_EmpID, F_Name, F_IsRatifier) values ('1', '甲', 1), ('2', '乙', 0), ('3', "
        "'丙', 1)");
    QComboBox combo;
    combo.addItems({"全部批准人", "x"});
    combo.setCurrentIndex(1);
    // Only rows with F_IsRatifier set are added. With true, the existing entries and the selection
    // stay. With false, the combo is refilled and the first entry is selected. A keep-fill that
    // adds nothing to an empty combo leaves the selection at -1.
    FillRatifyCombo(&combo, true);
    EXPECT_EQ(Texts(combo), QStringList({"全部批准人", "x", "甲", "丙"}));
    EXPECT_EQ(combo.currentIndex(), 1);  // the selection stays
    FillRatifyCombo(&combo, false);
    EXPECT_EQ(Texts(combo), QStringList({"甲", "丙"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    QComboBox empty;
    FillRatifyCombo(&empty, true);
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST_F(ItemLists, ItemListFillsComboOrListWithIdsAndIgnoresOtherControls) {
    Sql("insert into T_Dept (F_ID, F_Name) values (4, ' 销售部 '), (9, '财务部')");
    QComboBox combo;
    combo.addItem("全部部门", 0);
    // Names are trimmed for display but sorted as stored, so " 销售部 " comes first because of its
    // leading blank. Each ID goes in the item data. Unlike the lists, no ID-0 entry is added, so
    // true gives the kept entry plus the two rows.
    FillItemList(&combo, C_ITEM_DEPT, true);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("销售部"));  // trimmed; sorted as stored, with its blank
    EXPECT_EQ(combo.itemData(1).toInt(), 4);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("财务部"));
    EXPECT_EQ(combo.itemData(2).toInt(), 9);
    FillItemList(&combo, C_ITEM_DEPT, false);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), -1);

    // A list widget gets the same entries, with each ID stored under Qt::UserRole.
    QListWidget list;
    list.addItem("old");
    FillItemList(&list, C_ITEM_DEPT, false);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toInt(), 4);

    // A control that is neither a combo nor a list is left as it is.
    QLineEdit other("keep");
    FillItemList(&other, C_ITEM_DEPT, false);
    EXPECT_EQ(other.text(), QStringLiteral("keep"));
}

TEST_F(ItemLists, ShiftComboStartsWithTheRestDay) {
    gRestName = QStringLiteral("公休");
    QComboBox combo;
    // gRestName always comes first, even when the table is empty. Shifts follow by name, with
    // ASCII first. Refilling replaces the earlier entries instead of adding to them.
    FillShiftCombo(&combo);
    EXPECT_EQ(Texts(combo), QStringList({"公休"}));
    Sql("insert into T_Shift (F_Name) values ('早班'), ('Day')");
    FillShiftCombo(&combo);
    EXPECT_EQ(Texts(combo), QStringList({"公休", "Day", "早班"}));
}

TEST_F(ItemLists, PlanCombo) {
    Sql("insert into T_PBSet (F_Name, F_Type) values ('计划乙', '周'), ('计划甲', '月')");
    QComboBox combo;
    FillPBSetCombo(&combo);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_TRUE(Texts(combo).contains("计划甲"));
}

// Every terminal is listed with its address as stored: the command that uses it reads it strictly and names
// one no terminal has ('x1' is listed, never the end of the list; '012' is no 12 until it is read).
TEST_F(ItemLists, TerminalComboListsEveryTerminalWithItsAddressAsStored) {
    QComboBox combo;
    FillKQJCombo(&combo);
    // An empty table gives an empty combo, and GetComboItemData then gives 0.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(GetComboItemData(&combo), 0);
    Sql("insert into T_KQJ (F_Name, F_Address) values ('A门', '012'), ('B门', '7')");
    FillKQJCombo(&combo);
    ASSERT_EQ(combo.count(), 2);
    // After a fill, the first terminal is selected, and each entry's data is its address as the
    // stored string.
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentData(), QVariant(QStringLiteral("012")));
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.currentData(), QVariant(QStringLiteral("7")));
    Sql("insert into T_KQJ (F_Name, F_Address) values ('C门', 'x1')");
    Sql("insert into T_KQJ (F_Name, F_Address) values ('D门', '9')");
    FillKQJCombo(&combo);
    EXPECT_EQ(Texts(combo), QStringList({"A门", "B门", "C门", "D门"}));
    combo.setCurrentIndex(2);
    EXPECT_EQ(combo.currentData(), QVariant(QStringLiteral("x1")));
}
