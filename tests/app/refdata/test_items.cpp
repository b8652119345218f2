/*
 * Checks frmIList, the one window that lists, adds, renames, deletes and picks items of three code
 * tables (shift types, departments, roster codes), together with its frmItem editor. Open sets the
 * table and the edit-or-select mode by member name through forms::SetMembers before showing the
 * window. Tests check the stored rows, the grid, which buttons are enabled, the global lists
 * reloaded on close, and the out-fields mOUT_OK, mOUT_SELID and mOUT_ISCHNAGE. Several tests loop
 * over all three tables, resetting the list and emptying the tables between rounds.
 */
#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include "RefTest.h"
#include "ado/JetSql.h"
#include "core/mdlConst.h"
#include "reference/ReferenceWindows.h"
#include "reference/frmIList.h"
#include "reference/frmItem.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/Screens.h"

using testsupport::requireChild;

namespace {

class CodeLists : public RefTest {
protected:
    // The list is destroyed before the base fixture and its connection go away.
    void TearDown() override {
        list.reset();
        RefTest::TearDown();
    }

    // The members must be set before show, because the caption and the rows depend on them. A
    // failed ASSERT leaves grid unset. A second call replaces the earlier list.
    void Open(int table, bool edit = true) {
        list = std::make_unique<frmIList>();
        // The main window sets these by name.
        ASSERT_TRUE(forms::SetMembers(list.get(), {{"IsEditMode", edit}, {"TableIndex", table}}));
        list->show();
        grid = list->Grid();
    }
    // All three code tables share the columns F_ID, F_Name and F_Note, so this one helper seeds
    // any of them. note defaults to an empty value.
    void Seed(const char* table, int id, const QString& name, const QString& note = QString()) {
        conn.Execute(QStringLiteral("insert into %1(F_ID,F_Name,F_Note) values(%2,'%3','%4')")
                         .arg(QString::fromLatin1(table))
                         .arg(id)
                         .arg(name, note));
    }
    void WithEditor(const std::function<void()>& trigger, const std::function<void(frmItem*)>& act) {
        WithModal<frmItem>(trigger, act);
    }
    bool Enabled(const char* name) { return requireChild<QPushButton>(list.get(), name)->isEnabled(); }
    static QLineEdit* Box(QWidget* e, const char* name) { return requireChild<QLineEdit>(e, name); }

    std::unique_ptr<frmIList> list;
    grid::FlexGrid* grid = nullptr;
};

// Formats each item as id:name. The reloaded global lists begin with an entry of id 0 and no name,
// which appears as 0:.
QStringList Names(const std::vector<ItemRec>& items) {
    QStringList out;
    for (const ItemRec& i : items) out << QString::number(i.ID) + ":" + i.Name;
    return out;
}

}  // namespace

// The grid shows name, note, then id. The id column has width 0 and is kept only for lookups.
// Departments are ordered by pinyin, which puts 办公室 before 生产部.
TEST_F(CodeLists, EachListHasItsNounAndLoadsItsItemsByName) {
    Seed("T_BCType", 1, "正常班");
    Seed("T_Dept", 1, "生产部", "车间");
    Seed("T_Dept", 2, "办公室");
    Seed("T_RostCode", 4, "A组");
    struct Case {
        int table;
        bool edit;
        const char* caption;
        QStringList rows;
    } cases[] = {
        {C_ITEM_BCTYPE, true, "班次类型-编辑", {"正常班||1"}},
        {C_ITEM_DEPT, true, "部门-编辑", {"办公室||2", "生产部|车间|1"}},  // pinyin order
        {C_ITEM_ROSTCODE, false, "轮值组合编号-选择", {"A组||4"}},
    };
    for (const Case& c : cases) {
        Open(c.table, c.edit);
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(GridRows(grid, 2), c.rows) << c.caption;
        EXPECT_EQ(grid->ColWidth(0), 1500);
        EXPECT_EQ(grid->ColWidth(2), 0);
        // cmdSel is enabled only in select mode. Modify, delete and print are enabled whenever the
        // list has rows.
        EXPECT_EQ(Enabled("cmdSel"), !c.edit);
        EXPECT_TRUE(Enabled("cmdModify") && Enabled("cmdDel") && Enabled("cmdPrint"));
    }
}

TEST_F(CodeLists, AddingTheFirstDepartmentEnablesTheButtonsAndClosingReloadsTheDepartmentList) {
    Open(C_ITEM_DEPT);
    // With no rows, only add and close are enabled.
    EXPECT_FALSE(Enabled("cmdModify") || Enabled("cmdDel") || Enabled("cmdPrint") || Enabled("cmdSel"));
    EXPECT_TRUE(Enabled("cmdAdd") && Enabled("cmdClose"));
    WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
               [&](frmItem* e) {
                   EXPECT_EQ(e->windowTitle(), "部门-添加");
                   // The length limits of the two boxes are checked here: 20 for the name, 30 for
                   // the note.
                   EXPECT_EQ(Box(e, "txtName")->maxLength(), 20);
                   EXPECT_EQ(Box(e, "txtNote")->maxLength(), 30);
                   Box(e, "txtName")->setText("   ");
                   // A name of blanks counts as empty, and the prompt takes the editor's caption
                   // as its title.
                   Click(e, "cmdSaveClose");
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "名称不能为空,请输入！");
                   EXPECT_EQ(boxes.Last().title, "部门-添加");
                   // The blanks around 财务部 are trimmed before it is written.
                   Box(e, "txtName")->setText(" 财务部 ");
                   Box(e, "txtNote")->setText("O'Neil");  // a quote simply saves
                   Click(e, "cmdSaveNew");
                   EXPECT_TRUE(Box(e, "txtName")->text().isEmpty());
                   EXPECT_FALSE(e->Dirty());
                   Box(e, "txtName")->setText("人事部");
                   Click(e, "cmdSaveClose");
               });
    // Still the single prompt for the blank name; neither save asked anything.
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Rows("select F_ID,F_Name,F_Note from T_Dept order by F_ID"),
              (QStringList{"1|财务部|O'Neil", "2|人事部|"}));
    // Added rows come at the bottom until the next load.
    EXPECT_EQ(GridRows(grid, 2), (QStringList{"财务部|O'Neil|1", "人事部||2"}));
    // Adding the first item enables the row buttons. mOUT_ISCHNAGE records that the table changed.
    EXPECT_TRUE(Enabled("cmdModify") && Enabled("cmdDel") && Enabled("cmdPrint"));
    EXPECT_FALSE(Enabled("cmdSel"));
    EXPECT_TRUE(list->mOUT_ISCHNAGE);

    // The global department list is only reloaded when the window closes, so it is still empty
    // here.
    EXPECT_TRUE(gDeptList.empty());
    Click(list.get(), "cmdClose");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Names(gDeptList), (QStringList{"0:", "1:财务部", "2:人事部"}));
}

TEST_F(CodeLists, ModifyingRewritesNameAndNoteAndCarriesTheNameToEmployees) {
    Seed("T_RostCode", 3, "A组", "早");
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Shift) values('001','张三','A组')");
    Open(C_ITEM_ROSTCODE);
    // A double-click on the grid opens the current item for modifying.
    WithEditor([&] { grid->DblClick(); },
               [&](frmItem* e) {
                   EXPECT_EQ(e->windowTitle(), "轮值组合编号-修改");
                   EXPECT_EQ(Box(e, "txtName")->text(), "A组");
                   EXPECT_FALSE(requireChild<QPushButton>(e, "cmdSaveNew")->isEnabled());
                   Box(e, "txtName")->setText("B组");
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
               });
    EXPECT_EQ(Rows("select F_ID,F_Name,F_Note from T_RostCode"), QStringList{"3|B组|早"});
    EXPECT_EQ(GridRows(grid, 2), QStringList{"B组|早|3"});
    // The rename is carried to T_Emp.F_Shift, the column that names roster codes by text.
    EXPECT_EQ(Rows("select F_Shift from T_Emp"), QStringList{"B组"});
    // The close box reloads the lists too.
    list->close();
    EXPECT_EQ(Names(gRostCodeList), (QStringList{"0:", "3:B组"}));
}

// Each table gets one item in use: 夜班 through T_Shift.F_Type, 生产部 through T_Emp.F_Dept, and roster
// code 5 through T_Roster.ROST_CODE, which refers to it by number.
TEST_F(CodeLists, AnItemStillNamedElsewhereIsNotDeletedAndStopsTheWalk) {
    Seed("T_BCType", 1, "白班");
    Seed("T_BCType", 2, "夜班");
    Seed("T_Dept", 1, "生产部");
    Seed("T_RostCode", 5, "A组");
    conn.Execute("insert into T_Shift(F_Name,F_Type) values('N1','夜班')");
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('001','张三','生产部')");
    conn.Execute("insert into T_Roster(ROSTER_NUM,ROST_CODE) values(1,5)");
    struct Case {
        int table;
        const char* sql;
        int row;  // the row in use
    } cases[] = {{C_ITEM_BCTYPE, "select F_Name from T_BCType order by F_ID", 2},
                 {C_ITEM_DEPT, "select F_Name from T_Dept", 1},
                 {C_ITEM_ROSTCODE, "select F_Name from T_RostCode", 1}};
    for (const Case& c : cases) {
        Open(c.table);
        const QStringList before = Rows(QString::fromLatin1(c.sql));
        boxes.Clear();
        // Selects from row 1 to the last row, which for every table includes the item in use.
        grid->SetRow(1);
        grid->SetRowSel(grid->Rows() - 1);
        Click(list.get(), "cmdDel");
        // Two prompts are shown for each table, the last being the in-use refusal. The table is
        // unchanged and mOUT_ISCHNAGE stays false.
        ASSERT_EQ(boxes.Count(), 2) << c.table;
        EXPECT_EQ(boxes.Last().prompt, "该资料在被系统使用，不能删除！");
        EXPECT_EQ(boxes.Last().title, "删除提示");
        EXPECT_EQ(Rows(QString::fromLatin1(c.sql)), before) << c.table;
        EXPECT_FALSE(list->mOUT_ISCHNAGE);
    }
    // Shift types 白班 (row 1) and 夜班 (row 2, in use): the walk from the bottom stops at once.
    Open(C_ITEM_BCTYPE);
    // Only 白班 is selected this time; it is not in use, so it is deleted and 夜班 stays.
    grid->SetRow(1);
    grid->SetRowSel(1);
    boxes.Clear();
    Click(list.get(), "cmdDel");
    EXPECT_EQ(Rows("select F_Name from T_BCType"), QStringList{"夜班"});
    EXPECT_EQ(GridRows(grid, 0), QStringList{"夜班"});
    EXPECT_TRUE(list->mOUT_ISCHNAGE);
}

TEST_F(CodeLists, SelectModeHandsBackTheChosenIdAndHides) {
    Seed("T_Dept", 7, "生产部");
    Seed("T_Dept", 9, "办公室");
    Open(C_ITEM_DEPT, false);
    // In name order 办公室 is row 1, so row 2 is 生产部 with id 7.
    grid->SetRow(2);
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_TRUE(list->mOUT_OK);
    EXPECT_EQ(list->mOUT_SELID, 7);
    EXPECT_FALSE(list->isVisible());
    list->show();
    // Closing without picking resets mOUT_OK, so a caller cannot read the earlier pick as a new
    // one.
    Click(list.get(), "cmdClose");
    EXPECT_FALSE(list->mOUT_OK);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(CodeLists, TheMainWindowCommandsFindTheReferenceWindows) {
    // The four window names must be registered; the main window's commands look the windows up by
    // these names.
    RegisterReferenceWindows();
    for (const char* name : {"frmHol", "frmShf", "frmIList", "frmEmp"})
        EXPECT_TRUE(forms::IsRegistered(QString::fromLatin1(name))) << name;
    QWidget* w = forms::Instance("frmIList", nullptr);
    ASSERT_NE(w, nullptr);
    // TableIndex 3 opens the roster-code list, as the caption shows.
    EXPECT_TRUE(forms::SetMembers(w, {{"IsEditMode", true}, {"TableIndex", 3}}));
    w->show();
    EXPECT_EQ(w->windowTitle(), "轮值组合编号-编辑");
    testsupport::SaveScreenshot(w, "frmIList");
    // The guard turns null once the window is deleted, so the wait shows that cmdClose disposes of
    // a window created through forms.
    QPointer<QWidget> guard(w);
    requireChild<QPushButton>(w, "cmdClose")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
    // Unregisters the names so later tests start without them.
    for (const char* name : {"frmHol", "frmShf", "frmIList", "frmEmp"})
        forms::UnregisterWindow(QString::fromLatin1(name));
}

TEST_F(CodeLists, ANameTheListHoldsAlreadyIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        int table;
        const char* name;
        const char* noun;
    } cases[] = {{C_ITEM_BCTYPE, "T_BCType", "班次类型"},
                 {C_ITEM_DEPT, "T_Dept", "部门"},
                 {C_ITEM_ROSTCODE, "T_RostCode", "轮值组合编号"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seed(c.name, 1, "Night", "n");
        Seed(c.name, 2, "Day", "d");
        Open(c.table);
        // The refusal quotes the name as typed, with its blanks trimmed but its capitals kept.
        const QString refused = QString::fromUtf8(c.noun) + "“NIGHT”已经存在，请重新输入！";
        // Adding: names compare as the references compare them, capitals or not.
        WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
                   [&](frmItem* e) {
                       QApplication::setActiveWindow(e);
                       Box(e, "txtName")->setFocus();
                       // Capitals and surrounding blanks differ from the stored Night, yet the
                       // name is still refused.
                       QTest::keyClicks(Box(e, "txtName"), " NIGHT ");
                       boxes.Clear();
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       ASSERT_EQ(boxes.Count(), 1);
                       EXPECT_EQ(boxes.Last().prompt, refused);
                       EXPECT_EQ(boxes.Last().title, "系统提示");
                       EXPECT_TRUE(e->isVisible());
                       // No answers a question raised while closing; the editor is then closed
                       // with Escape, so nothing is added.
                       boxes.Answer(ui::vbNo);
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_Escape);
                   });
        // Renaming another item to it; keeping an item's own name saves.
        ASSERT_EQ(grid->TextMatrix(1, 0), "Day");  // name order
        // Turns grid row 1 into a view index to find the cell's on-screen rectangle, so the
        // double-click lands on Day's row.
        const QRect day = grid->visualRect(grid->model()->index(grid->Model()->ToViewRow(1), 0));
        WithEditor([&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, day.center()); },
                   [&](frmItem* e) {
                       QApplication::setActiveWindow(e);
                       Retype(Box(e, "txtName"), "NIGHT");
                       boxes.Clear();
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       ASSERT_EQ(boxes.Count(), 1);
                       EXPECT_EQ(boxes.Last().prompt, refused);
                       // Changing only the case of the item's own name is not a clash, so the save
                       // goes through with no new prompt.
                       Retype(Box(e, "txtName"), "day");
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       EXPECT_EQ(boxes.Count(), 1);
                   });
        EXPECT_EQ(Rows(QStringLiteral("select F_ID,F_Name from %1 order by F_ID").arg(c.name)),
                  (QStringList{"1|Night", "2|day"}));
        // Destroys the list before the next table's round; each round seeds a different table.
        list.reset();
    }
}

TEST_F(CodeLists, F9AndThePrintButtonPrintLikeEveryOtherList) {
    Seed("T_Dept", 1, "生产部");
    // Without the settings file the print entry says which action it refused and opens no window.
    QFile::remove(IniFilePath());
    Open(C_ITEM_DEPT);
    QTest::keyClick(grid, Qt::Key_F9);
    QTest::mouseClick(requireChild<QPushButton>(list.get(), "cmdPrint"), Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 2);
    for (const auto& call : boxes.Calls()) EXPECT_EQ(call.prompt, "打印配置文件找不到,您不能进入打印啦!");
}

// An item stored with blanks at its ends (an older database, an import, another program) is the one name its
// references match trimmed, whichever blank it is (an ASCII one, a full-width one, a no-break one): a new
// item of the trimmed name is refused, and a rename reaches every reference, whether it holds the blanks or
// not.
TEST_F(CodeLists, AnItemStoredWithBlanksAtItsEndsIsOneNameToTheCheckAndTheRename) {
    struct Case {
        int table;
        const char* name;
        const char* noun;
        const char* refs;  // the table and column naming the item, and the key column of that table
        const char* column;
        const char* key;
    } cases[] = {{C_ITEM_BCTYPE, "T_BCType", "班次类型", "T_Shift", "F_Type", "F_Name"},
                 {C_ITEM_DEPT, "T_Dept", "部门", "T_Emp", "F_Dept", "F_EmpID"},
                 {C_ITEM_ROSTCODE, "T_RostCode", "轮值组合编号", "T_Emp", "F_Shift", "F_EmpID"}};
    for (const Case& c : cases) {
        for (const QString& blank :
             {QStringLiteral(" "), QStringLiteral("\u3000"), QStringLiteral("\u00a0")}) {
            SCOPED_TRACE(c.name + (" [" + blank.toStdString() + "]"));
            Seed(c.name, 1, "Night" + blank);
            Seed(c.name, 2, "Day");
            const QString refs = QString::fromLatin1(c.refs), column = QString::fromLatin1(c.column),
                          key = QString::fromLatin1(c.key);
            // R1 to R3 name the item with its blank trailing, absent, or leading. R4 names another
            // item, and R5 names none.
            const QString named[][2] = {
                {"R1", "Night" + blank}, {"R2", "Night"}, {"R3", blank + "Night"}, {"R4", "Day"}, {"R5", ""}};
            for (const auto& n : named)
                conn.Execute(QStringLiteral("insert into %1(%2,%3) values(%4,%5)")
                                 .arg(refs, key, column, ado::Quote(n[0]), ado::Quote(n[1])));
            Open(c.table);
            WithEditor([&] { QTest::keyClick(grid, Qt::Key_F3); },
                       [&](frmItem* e) {
                           QApplication::setActiveWindow(e);
                           Box(e, "txtName")->setFocus();
                           QTest::keyClicks(Box(e, "txtName"), "Night");
                           boxes.Clear();
                           QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                           ASSERT_EQ(boxes.Count(), 1);
                           // Typing Night is refused even though the stored name carries a blank.
                           EXPECT_EQ(boxes.Last().prompt,
                                     QString::fromUtf8(c.noun) + "“Night”已经存在，请重新输入！");
                           boxes.Answer(ui::vbNo);
                           QTest::keyClick(Box(e, "txtName"), Qt::Key_Escape);
                       });
            EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(c.name)), QStringList{"2"});
            // Name order puts the stored "Night " second.
            ASSERT_EQ(vb::TrimKeyBlanks(grid->TextMatrix(2, 0)), "Night");
            const QRect nightRow = grid->visualRect(grid->model()->index(grid->Model()->ToViewRow(2), 0));
            boxes.Clear();
            WithEditor([&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, nightRow.center()); },
                       [&](frmItem* e) {
                           QApplication::setActiveWindow(e);
                           Retype(Box(e, "txtName"), "Eve");
                           QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       });
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
            EXPECT_EQ(Rows(QStringLiteral("select F_ID,F_Name from %1 order by F_ID").arg(c.name)),
                      (QStringList{"1|Eve", "2|Day"}));
            // Every form of Night (R1 to R3) becomes Eve. Day and the empty reference are left
            // alone.
            EXPECT_EQ(Rows(QStringLiteral("select %1,%2 from %3 order by %1").arg(key, column, refs)),
                      (QStringList{"R1|Eve", "R2|Eve", "R3|Eve", "R4|Day", "R5|"}));
            list.reset();
            // Emptying both tables lets the next blank start from ids 1 and 2 again.
            conn.Execute(QStringLiteral("delete from %1").arg(refs));
            conn.Execute(QStringLiteral("delete from %1").arg(c.name));
        }
    }
}

// Items whose names are one name to the program yet two records: 'Night' and 'night ' (an older database),
// 'IT' and 'it' (another program stored both; only Latin case differs). A rename of one carries to the rows
// naming it exactly, never to the other's, and the in-use check of one counts only its own rows.
TEST_F(CodeLists, OfTwoItemsDifferingByBlanksOrCaseEachRenameAndDeletionReachesOnlyItsOwnRows) {
    struct Twins {
        const char* names[4];                                   // items 1..4
        std::vector<std::pair<const char*, const char*>> refs;  // rows naming them
        int renamed;                                            // the item renamed
        const char* newName;
        QStringList refsAfter;  // the rows after the rename
        int deletions[2];       // one named by nobody (goes), then one in use (stays)
        QStringList itemsAfter;
    } twins[] = {
        {{"Night", "night ", "Day", "day "},
         {{"R1", "Night"}, {"R2", "night "}, {"R3", "Day"}},
         2,
         "Eve",
         {"R1[Night]", "R2[Eve]", "R3[Day]"},
         {4, 3},
         {"1[Night]", "2[Eve]", "3[Day]"}},
        {{"IT", "it", "QA", "qa"},
         {{"R1", "IT"}, {"R2", "it"}, {"R3", "it"}, {"R4", "qa"}},
         1,
         "NET",
         {"R1[NET]", "R2[it]", "R3[it]", "R4[qa]"},
         {3, 4},
         {"1[NET]", "2[it]", "4[qa]"}},
    };
    struct Case {
        int table;
        const char* name;
        const char* refs;
        const char* column;
        const char* key;
    } cases[] = {{C_ITEM_BCTYPE, "T_BCType", "T_Shift", "F_Type", "F_Name"},
                 {C_ITEM_DEPT, "T_Dept", "T_Emp", "F_Dept", "F_EmpID"},
                 {C_ITEM_ROSTCODE, "T_RostCode", "T_Emp", "F_Shift", "F_EmpID"}};
    for (const Twins& t : twins)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + t.names[0]);
            for (int id = 1; id <= 4; ++id) Seed(c.name, id, t.names[id - 1]);
            const QString refs = QString::fromLatin1(c.refs), column = QString::fromLatin1(c.column),
                          key = QString::fromLatin1(c.key);
            for (const auto& [row, name] : t.refs)
                conn.Execute(QStringLiteral("insert into %1(%2,%3) values('%4','%5')")
                                 .arg(refs, key, column, row, name));
            Open(c.table);
            // Finds rows by the id in hidden column 2, because the names look alike. It is called
            // again before each deletion, since rows move up once one is gone.
            auto rowOf = [&](int id) {
                for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
                    if (grid->TextMatrix(r, 2).toInt() == id) return r;
                return -1;
            };
            boxes.Clear();
            grid->SetRow(rowOf(t.renamed));
            WithEditor([&] { grid->DblClick(); },
                       [&](frmItem* e) {
                           QApplication::setActiveWindow(e);
                           Retype(Box(e, "txtName"), t.newName);
                           QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       });
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
            EXPECT_EQ(
                Rows(QStringLiteral("select %1||'['||%2||']' from %3 order by %1").arg(key, column, refs)),
                t.refsAfter);
            for (const int id : t.deletions) {
                boxes.Clear();
                // Yes is queued so the delete confirmation goes ahead. Each round clears and
                // queues again.
                boxes.Answer(ui::vbYes);
                grid->SetRow(rowOf(id));
                grid->SetRowSel(rowOf(id));
                Click(list.get(), "cmdDel");
            }
            // Only the second deletion of each pair is refused, so the last prompt is the in-use
            // refusal.
            EXPECT_EQ(boxes.Last().prompt, "该资料在被系统使用，不能删除！");
            EXPECT_EQ(Rows(QStringLiteral("select F_ID||'['||F_Name||']' from %1 order by F_ID").arg(c.name)),
                      t.itemsAfter);
            list.reset();
            conn.Execute(QStringLiteral("delete from %1").arg(refs));
            conn.Execute(QStringLiteral("delete from %1").arg(c.name));
        }
}
