/*
 * Tests the roster list and the plan list: each list is filled straight into the database, then
 * checked through its grid, labels and message boxes. Editing goes through the real editor forms.
 * A ModalDriver runs the queued handlers in order, one for each modal editor that the key presses
 * or tool buttons open. The fixture's helpers insert rosters and read grid rows and columns back.
 * ClickCell, RowOf and PlaceIn drive the grid and the editor boards the way a user would.
 */
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "RosterTest.h"
#include "grid/FlexGrid.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "roster/modRoster.h"
#include "shell/modForms.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"

using testsupport::requireChild;

namespace {

// Converts the model row to its view row before building the index, so a sorted grid still gets
// the intended row. It scrolls first so that visualRect is on screen and the click at its centre
// lands on the cell.
void ClickCell(grid::FlexGrid* g, int row, int col) {
    const QModelIndex index = g->Model()->index(g->Model()->ToViewRow(row), col);
    g->scrollTo(index);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(index).center());
}

// Scans only the data rows, from FixedRows on, and returns the first match or -1. Tests search
// column 36, the hidden ROSTER_NUM, so they find a roster without assuming the grid's row order.
int RowOf(const grid::FlexGrid* g, const QString& text, int col = 0) {
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (g->TextMatrix(r, col) == text) return r;
    return -1;
}

// Ticks "click to place" in a board editor and places the shift into the cells.
void PlaceIn(QWidget* editor, const QString& shift, std::initializer_list<int> cells) {
    requireChild<QCheckBox>(editor, "chkMod")->setChecked(true);
    auto* list = requireChild<QComboBox>(editor, "cboShift");
    // findText gives -1 for an unknown shift, which clears the choice. setCurrentIndex does not
    // emit activated, so the signal is emitted by hand for the editor to take the shift as a
    // user's choice.
    list->setCurrentIndex(list->findText(shift));
    emit list->activated(list->currentIndex());
    auto* board = requireChild<QWidget>(editor, "fraPlan");
    for (int c : cells)
        QTest::mousePress(requireChild<QLabel>(board, QStringLiteral("imgPlan_%1").arg(c)), Qt::LeftButton);
}

// Fixture for both lists; boxes records and answers message boxes, and Exec and Rows act on the
// program's own connection.
class ListTest : public RosterTest {
protected:
    // Strings go through ado::Quote and numbers are inserted raw. MON_WORK_HOURS is always 0, and
    // only day 1 gets a shift.
    void AddRoster(int num, const QString& month, const QString& type, int dept, const QString& emp, int code,
                   const QString& d1) {
        Exec(QStringLiteral("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,"
                            "MON_WORK_HOURS,F_D1) values(%1,%2,%3,%4,%5,%6,0,%7)")
                 .arg(num)
                 .arg(ado::Quote(month), ado::Quote(type))
                 .arg(dept)
                 .arg(ado::Quote(emp))
                 .arg(code)
                 .arg(ado::Quote(d1)));
    }
    // Trimmed, because some cells come back padded; Column below compares the raw text.
    static QStringList Cells(const grid::FlexGrid* g, int row, int from, int to) {
        QStringList out;
        for (int c = from; c <= to; ++c) out << g->TextMatrix(row, c).trimmed();
        return out;
    }
    static QStringList Column(const grid::FlexGrid* g, int col) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    // Read once per test; the roster list opens on this month, so rows of other months stay out of
    // it.
    const QString month = roster::CurrentMonthText();
};

TEST_F(ListTest, RosterListOpensOnTheCurrentMonthWithNamesAndHiddenKeys) {
    AddRoster(1, month, "1", 0, "", 0, "早班");
    AddRoster(2, "209901", "1", 0, "", 0, "中班");  // another month
    AddRoster(3, month, "3", 2, "", 0, "公休");
    AddRoster(4, month, "4", 0, "E03", 0, "");
    AddRoster(5, month, "2", 0, "", 8, "夜班");
    AddRoster(6, month, "3", 9, "", 0, "");  // its department is gone
    frmRostB list;
    list.resize(900, 500);
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    EXPECT_EQ(list.windowTitle(), "排班管理");
    // There are 41 columns; 36 to 40 are zero-width key columns. For roster 3 (type 3, department
    // 2, no employee, code 0) they read 3, 3, 2, empty and 0.
    ASSERT_EQ(g->Cols(), 41);
    EXPECT_EQ(g->TextMatrix(0, 0).trimmed(), "年月");
    EXPECT_EQ(g->TextMatrix(0, 36), "ROSTER_NUM");
    for (int c = 36; c <= 40; ++c) EXPECT_EQ(g->ColWidth(c), 0) << c;
    // Roster 2 is stored under 209901, so it is missing from the list.
    EXPECT_EQ(Column(g, 36), QStringList({"1", "3", "4", "5", "6"}));
    const int r = g->FixedRows();
    EXPECT_EQ(Cells(g, r, 0, 5), QStringList({month, "总体轮值表", "", "", "", "早班"}));
    EXPECT_EQ(Cells(g, r + 1, 1, 4), QStringList({"按部门排班", "财务部", "", ""}));
    EXPECT_EQ(Cells(g, r + 2, 1, 4), QStringList({"按个别员工排班", "", "王五", ""}));
    EXPECT_EQ(Cells(g, r + 3, 1, 5), QStringList({"按轮值组合排班", "", "", "乙组", "夜班"}));
    // Roster 6 points at department 9, which has no row, so its department cell stays empty
    // instead of dropping the row.
    EXPECT_EQ(Cells(g, r + 4, 1, 2), QStringList({"按部门排班", ""}));
    EXPECT_EQ(Cells(g, r + 1, 36, 40), QStringList({"3", "3", "2", "", "0"}));
    // The count label counts the five rows shown; roster 2 of the other month is not counted.
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "5") << "counts the rows it lists";
    EXPECT_TRUE(requireChild<QLabel>(&list, "lblMsg")->text().isEmpty());
    testsupport::SaveScreenshot(&list, "frmRostB");
}

// Rosters another program stored with a month no editor writes, a NUL after it or as a blob, beside one in
// order: the list shows each and counts every row it shows, and names the odd month as the stored-values
// reader shows it (the NUL written out); opening that roster tells its month the same way.
TEST_F(ListTest, ARosterWhoseMonthHasANulOrIsABlobIsListedCountedAndNamedAsTheReaderShowsIt) {
    const QString tail = QStringLiteral("不是年月(如200311)");
    const struct {
        const char* what;
        QString month;  // SQL, as another program wrote it
        QString listed, opened;
    } cases[] = {
        {"a NUL after the month", ado::Quote(month) + "||char(0)",
         QStringLiteral("“%1[U+0000]”").arg(month) + tail,
         QStringLiteral("年月“%1[U+0000]”无法读取").arg(month)},
        {"the month as a blob", QStringLiteral("CAST(%1 AS BLOB)").arg(ado::Quote(month)),
         QStringLiteral("“%1”是二进制数据，").arg(month) + tail, QString()},
    };
    // Each case empties the table and stores one ordinary roster beside the odd one, so the list
    // always holds exactly rosters 1 and 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from T_Roster");
        AddRoster(1, month, "1", 0, "", 0, "早班");
        Exec(QStringLiteral("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,MON_WORK_HOURS,F_D1) "
                            "values(2,%1,'1',0,'中班')")
                 .arg(c.month));
        boxes.Clear();
        frmRostB list;
        list.show();
        auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
        EXPECT_EQ(Column(g, 36), QStringList({"1", "2"}));
        EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "2") << "counts the rows it shows";
        ASSERT_EQ(boxes.Count(), 1);
        // Only a part of the prompt is compared, because the box may say more around the odd
        // month.
        EXPECT_TRUE(boxes.Last().prompt.contains(c.listed)) << boxes.Last().prompt.toStdString();
        // The blob case has no expectation for opening, so only the list is checked for it.
        if (c.opened.isEmpty()) continue;
        boxes.Clear();
        // Selects the odd roster by its hidden key, then Ctrl+E opens it.
        g->SetRow(RowOf(g, "2", 36));
        QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.contains(c.opened)) << boxes.Last().prompt.toStdString();
    }
}

TEST_F(ListTest, RosterListAddsModifiesAndDeletesThroughTheEditor) {
    AddRoster(1, month, "3", 1, "", 0, "早班");
    frmRostB list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");

    // Modify: the editor finds the stored roster through the hidden cells.
    testsupport::ModalDriver driver([&](QWidget* w) {
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtYM")->text(), month);
        EXPECT_TRUE(requireChild<QRadioButton>(w, "optDept")->isChecked());
        EXPECT_EQ(requireChild<QLabel>(w, "lblShift_0")->text(), "早班");
        PlaceIn(w, "夜班", {1});
        requireChild<QPushButton>(w, "cmdSaveClose")->click();
    });
    // Add: a roster of another month is appended all the same.
    driver.Then([&](QWidget* w) {
        requireChild<QLineEdit>(w, "txtYM")->setText("209902");
        requireChild<QRadioButton>(w, "optRostCode")->setChecked(true);
        auto* codes = requireChild<QComboBox>(w, "cboRostCode");
        codes->setCurrentIndex(codes->findText("甲组"));
        PlaceIn(w, "中班", {0});
        requireChild<QPushButton>(w, "cmdSaveClose")->click();
    });
    g->SetRow(1);
    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_F3);
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(Cells(g, 1, 0, 6), QStringList({month, "按部门排班", "生产部", "", "", "早班", "夜班"}));
    EXPECT_EQ(Cells(g, 2, 0, 5), QStringList({"209902", "按轮值组合排班", "", "", "甲组", "中班"}));
    // The added roster gets ROSTER_NUM 2, type 2, no department or employee, and code 7, the id of
    // 甲组.
    EXPECT_EQ(Cells(g, 2, 36, 40), QStringList({"2", "2", "", "", "7"}));

    // Delete both rows after the question.
    g->SetRow(1);
    // Extends the selection from row 1 to row 2, so both rosters are deleted.
    g->SetRowSel(2);
    // The answer is queued before the question is asked, because the confirmation box is modal.
    boxes.Answer(ui::vbYes);
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(boxes.Last().prompt, "数据删除不能恢复，您真的要删除所选的数据吗?");
    EXPECT_EQ(g->Rows(), g->FixedRows());
    EXPECT_TRUE(Rows("select * from T_Roster").isEmpty());
}

TEST_F(ListTest, AnOverwritingSaveUpdatesTheRowOfThatRosterWhicheverRowIsCurrent) {
    AddRoster(1, month, "3", 1, "", 0, "早班");
    AddRoster(2, month, "1", 0, "", 0, "中班");
    AddRoster(3, "209901", "1", 0, "", 0, "中班");  // not shown
    frmRostB list;
    list.resize(1200, 500);
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    // Only asserts that the dialog child exists on the list.
    requireChild<QFileDialog>(&list, "cmDialog");
    EXPECT_TRUE(requireChild<QLabel>(requireChild<QFrame>(&list, "picMsg"), "lblCount")->isVisible());
    // Both rows are found by hidden key, since the test does not rely on which one sorts first.
    const int deptRow = RowOf(g, "1", 36), companyRow = RowOf(g, "2", 36);
    ASSERT_GE(deptRow, 1);
    ASSERT_GE(companyRow, 1);
    // A new company roster of this month, then one of a month the grid does not show; both overwrite.
    testsupport::ModalDriver driver([&](QWidget* w) {
        PlaceIn(w, "夜班", {0});
        requireChild<QPushButton>(w, "cmdSaveNew")->click();
        auto* ym = requireChild<QLineEdit>(w, "txtYM");
        ym->setFocus();
        QTest::keyClick(ym, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ym, "209901");
        PlaceIn(w, "早班", {1});
        requireChild<QPushButton>(w, "cmdSaveClose")->click();
    });
    boxes.Answer(ui::vbYes);
    ClickCell(g, deptRow, 0);
    QTest::keyClick(g, Qt::Key_F3);
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    ASSERT_EQ(boxes.Count(), 2);
    // Roster 2 takes 夜班 on day 1. Roster 3 (209901) is overwritten with 早班 on day 2, and its day 1
    // is cleared.
    EXPECT_EQ(Rows("select ROSTER_NUM,F_D1,F_D2 from T_Roster order by ROSTER_NUM"),
              QStringList({"1|早班|", "2|夜班|", "3||早班"}));
    // The fixed row, the two rows of this month, and the 209901 row appended although the list
    // only opened on this month.
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(Cells(g, deptRow, 5, 6), QStringList({"早班", ""}));
    EXPECT_EQ(Cells(g, companyRow, 5, 6), QStringList({"夜班", ""}));
    EXPECT_EQ(Cells(g, 3, 0, 0), QStringList({"209901"}));
    EXPECT_EQ(Cells(g, 3, 36, 36), QStringList({"3"}));
    // The appended row is counted.
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "3");
}

TEST_F(ListTest, RosterSearchShowsMatchesOfAnyMonthWithTheConditionAndCount) {
    AddRoster(1, month, "1", 0, "", 0, "早班");
    AddRoster(2, "209901", "1", 0, "", 0, "中班");
    AddRoster(3, "209901", "3", 1, "", 0, "夜班");
    frmRostB list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    // Picks the 年月 field in the condition grid, types 209901, confirms it with Return, then runs
    // the search.
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* fields = requireChild<grid::FlexGrid>(w, "msfConItem");
        const int row = RowOf(fields, "年月");
        ASSERT_GE(row, 0);
        ClickCell(fields, row, 0);
        auto* box = requireChild<QLineEdit>(w, "txtChar");
        box->setFocus();
        box->setText("209901");
        QTest::keyClick(box, Qt::Key_Return);
        requireChild<QPushButton>(w, "cmdExecute")->click();
    });
    QTest::keyClick(g, Qt::Key_F8);
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(Column(g, 36), QStringList({"2", "3"}));
    // Roster 3 has department 1, whose name is 生产部.
    EXPECT_EQ(g->TextMatrix(2, 2), "生产部");
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "2");
    // The message label shows the condition that was searched.
    EXPECT_TRUE(requireChild<QLabel>(&list, "lblMsg")->text().contains("209901"));
}

TEST_F(ListTest, PlanListShowsEveryPlanAndEditsThroughTheEditor) {
    Exec("insert into T_PBSet(F_Name,F_Type,F_Sun,F_Sat) values('两班倒','周','公休','夜班')");
    Exec("insert into T_PBSet(F_Name,F_Type,F_D1,F_D31) values('全月','月','早班','中班')");
    frmPlan list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    // Name, type, seven weekdays and 31 days make 40 columns. Column 9 is day 1 and column 39 is
    // 31号.
    ASSERT_EQ(g->Cols(), 40);
    EXPECT_EQ(Cells(g, 0, 0, 2), QStringList({"排班名称", "类型", "周日"}));
    EXPECT_EQ(g->TextMatrix(0, 39).trimmed(), "31号");
    EXPECT_EQ(Column(g, 0), QStringList({"两班倒", "全月"}));  // name order
    EXPECT_EQ(Cells(g, 1, 1, 8), QStringList({"周", "公休", "", "", "", "", "", "夜班"}));
    EXPECT_EQ(g->TextMatrix(2, 9), "早班");
    EXPECT_EQ(g->TextMatrix(2, 39), "中班");
    // The list hides this menu action.
    EXPECT_FALSE(requireChild<QAction>(&list, "mnuEditLook")->isVisible());

    // The first handler edits the plan in row 1 and renames it. The second adds two plans with
    // cmdSaveNew and then closes the editor.
    testsupport::ModalDriver driver([&](QWidget* w) {
        EXPECT_TRUE(requireChild<QRadioButton>(w, "optWeek")->isChecked());
        EXPECT_EQ(requireChild<QLabel>(w, "lblShift_6")->text(), "夜班");
        requireChild<QLineEdit>(w, "txtName")->setText("三班倒");
        requireChild<QPushButton>(w, "cmdSaveClose")->click();
    });
    driver.Then([&](QWidget* w) {
        PlaceIn(w, "中班", {2});
        requireChild<QLineEdit>(w, "txtName")->setText("甲");
        requireChild<QPushButton>(w, "cmdSaveNew")->click();
        requireChild<QLineEdit>(w, "txtName")->setText("乙");
        requireChild<QPushButton>(w, "cmdSaveNew")->click();
        requireChild<QPushButton>(w, "cmdClose")->click();
    });
    g->SetRow(1);
    testsupport::PressToolButton(&list, "BTN_EDIT");
    testsupport::PressToolButton(&list, "BTN_ADD");
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(Column(g, 0), QStringList({"三班倒", "全月", "甲", "乙"}));  // renamed in place, added below
    // Cell index 2 of the new plan lands in column 11, the day-3 column of 甲.
    EXPECT_EQ(g->TextMatrix(3, 11), "中班");
    EXPECT_EQ(Rows("select count(*) from T_PBSet"), QStringList({"4"}));
}

// Three plans are selected; B计划 is tied to employee E01.
TEST_F(ListTest, PlanDeletionStopsAtAPlanInUse) {
    for (const char* name : {"A计划", "B计划", "C计划"})
        Exec(QStringLiteral("insert into T_PBSet(F_Name,F_Type) values('%1','周')")
                 .arg(QString::fromUtf8(name)));
    Exec("update T_Emp set F_Shift='B计划' where F_EmpID='E01'");
    frmPlan list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    g->SetRow(1);
    g->SetRowSel(3);
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_DEL");
    // One box is the confirmation and the other is the report of a deletion that stopped part way.
    ASSERT_EQ(boxes.Count(), 2);
    // C计划 went before the walk reached B计划; the message says so.
    EXPECT_EQ(boxes.Last().prompt,
              "删除没有完成！已删除 1 条记录，其余 2 条记录没有删除。\r\n\r\n该资料在被系统使用，不能删除！");
    EXPECT_EQ(boxes.Last().title, "删除提示");
    EXPECT_EQ(Rows("select F_Name from T_PBSet order by F_Name"), QStringList({"A计划", "B计划"}));
    // The grid drops only the row that was really deleted, matching the table.
    EXPECT_EQ(Column(g, 0), QStringList({"A计划", "B计划"}));
}

}  // namespace
