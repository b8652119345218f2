// Field-work entry and register list against a real database.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "RegTest.h"
#include "registers/frmWQin.h"
#include "registers/frmWQinE.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// Fixture for the field-work tests. SetUp adds staff before each test, and the expected rows rely
// on employees 001 (张三, 生产部) and 002 and on approver 王经理 being known after it.
class FieldWork : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddStaff();
    }
    static QLineEdit* Box(QWidget* f, const char* name) { return requireChild<QLineEdit>(f, name); }
    // Returns every T_WQ row in F_ID order, each row's fields joined by "|", as the expectations
    // such as "1|002|2026-06-03|09:00|..." show. The six cancel flags come out as 0 or 1 in the
    // order In1, Out1, In2, Out2, In3, Out3.
    QStringList Table() {
        return Rows(
            "select F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_CancelIn1,F_CancelOut1,F_CancelIn2,"
            "F_CancelOut2,F_CancelIn3,F_CancelOut3,F_Reason,F_Ratify from T_WQ order by F_ID");
    }
    // Reads every column of grid row r, hidden ones included, so the compared lists end with the
    // department and the record ID.
    static QStringList Row(grid::FlexGrid* g, int r) {
        QStringList out;
        for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(r, c);
        return out;
    }
};

// Each case starts from a fresh form holding employee 001 and the defaults, breaks one thing, and
// expects SaveRecord to refuse with exactly that one message.
TEST_F(FieldWork, EntryRefusesBadEntriesAndStoresFlagsAndTimes) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> change;
        QString message;
    } cases[] = {
        {"no employee", [](QWidget* f) { Box(f, "txtEmpID")->clear(); }, "员工编号不能为空，请输入！"},
        {"start at the end", [](QWidget* f) { Box(f, "txtTime_2")->setText("8"); },
         "起始日期时间不能大于或等于截至日期时间！"},
        {"no times",
         [](QWidget* f) {
             // With all four time boxes empty, start and end come out equal, and that is refused
             // with the same message as a start at or after the end.
             for (const char* b : {"txtTime_0", "txtTime_1", "txtTime_2", "txtTime_3"}) Box(f, b)->clear();
         },
         "起始日期时间不能大于或等于截至日期时间！"},
        {"no approver", [](QWidget* f) { requireChild<QComboBox>(f, "cboRatify")->setEditText(""); },
         "批准人不能为空,请输入！"},
        {"minute out of range", [](QWidget* f) { Box(f, "txtTime_3")->setText("61"); },
         "不合法的分钟数，合法的小时范围为0-59"},
    };
    // The message boxes are cleared per case so that Count()==1 checks only this case's message;
    // the ASSERT ends the test if a case raises none or several.
    for (const Case& c : cases) {
        boxes.Clear();
        frmWQinE f;
        f.show();
        Box(&f, "txtEmpID")->setText("001");
        c.change(&f);
        EXPECT_FALSE(f.SaveRecord()) << c.what;
        ASSERT_EQ(boxes.Count(), 1) << c.what;
        EXPECT_EQ(boxes.Last().prompt, c.message) << c.what;
    }
    // No refused case may have written a row.
    EXPECT_TRUE(Table().isEmpty());

    boxes.Clear();
    frmWQinE f;
    // The caption becomes the title prefix, with "--添加" appended for a new entry.
    f.OwnerCaption = "外勤登记表";
    f.show();
    EXPECT_EQ(f.windowTitle(), "外勤登记表--添加");
    testsupport::SaveScreenshot(&f, "frmWQinE");
    // Unchanged: nothing is checked or stored.
    EXPECT_TRUE(f.SaveRecord());
    // Ticking and unticking again is still a change.
    requireChild<QCheckBox>(&f, "chkCancelOut3")->click();
    // The second click leaves the box unticked again, yet Dirty stays true because each toggle
    // counts as a change.
    requireChild<QCheckBox>(&f, "chkCancelOut3")->click();
    EXPECT_TRUE(f.Dirty());
    // F3 saves record 1 for 002 and keeps the date, times, flags and reason, so only the employee
    // is changed before F2 saves record 2 and closes. Both rows therefore carry flags 1,0,0,1,0,0.
    Box(&f, "txtEmpID")->setText("002");
    requireChild<ui::DateBox>(&f, "dtDate")->setDate(QDate(2026, 6, 3));
    Box(&f, "txtTime_0")->setText("9");
    Box(&f, "txtTime_2")->setText("10");
    requireChild<QCheckBox>(&f, "chkCancelIn1")->click();
    requireChild<QCheckBox>(&f, "chkCancelOut2")->click();
    Box(&f, "txtReason")->setText("拜访客户");
    regtest::Key(Box(&f, "txtReason"), Qt::Key_F3);
    Box(&f, "txtEmpID")->setText("001");
    regtest::Key(Box(&f, "txtReason"), Qt::Key_F2);
    // Neither save may raise any box; on failure the prompts are printed.
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Table(), (QStringList{"1|002|2026-06-03|09:00|10:00|1|0|0|1|0|0|拜访客户|王经理",
                                    "2|001|2026-06-03|09:00|10:00|1|0|0|1|0|0|拜访客户|王经理"}));
}

// The list loads existing rows, appends rows that the editor adds, and writes an edit back into
// the same grid row, keeping lblCount in step.
TEST_F(FieldWork, ListAddsModifiesAndCountsItsRows) {
    // The seeded record has ID 3 and both third-pair flags set. New records are numbered after it,
    // so the second added record gets ID 5.
    Sql("insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_CancelIn1,F_CancelOut1,F_CancelIn2,"
        "F_CancelOut2,F_CancelIn3,F_CancelOut3,F_Reason,F_Ratify) "
        "values(3,'001','2026-06-01','08:30','12:00',0,0,0,0,1,1,'展会','王经理')");
    frmWQin list;
    list.show();
    EXPECT_EQ(list.windowTitle(), "外勤登记表");
    // The grid carries 15 columns, two of them hidden.
    ASSERT_EQ(list.Grid()->Cols(), 15);
    EXPECT_EQ(VisibleColumns(list.Grid()), 13);
    // Any question the refresh asks is answered Yes.
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_REFRESH");
    // A set flag shows as "是" and a clear one as empty. The name and department are joined in from
    // the employee data.
    EXPECT_EQ(Row(list.Grid(), 1), (QStringList{"001", "张三", "2026-06-01", "08:30", "12:00", "", "", "", "",
                                                "是", "是", "展会", "王经理", "生产部", "3"}));
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "1");

    // Two records with save-and-add-new: appended and counted.
    testsupport::ModalDriver driver([](QWidget* w) {
        requireChild<QLineEdit>(w, "txtEmpID")->setText("001");
        requireChild<QPushButton>(w, "cmdSaveNew")->click();
        requireChild<QLineEdit>(w, "txtEmpID")->setText("002");
        requireChild<QPushButton>(w, "cmdSaveNew")->click();
        requireChild<QPushButton>(w, "cmdClose")->click();
    });
    testsupport::PressToolButton(&list, "BTN_ADD");
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    // One header row, the loaded row and two added rows make 4 grid rows, and lblCount counts the
    // 3 data rows.
    EXPECT_EQ(list.Grid()->Rows(), 4);
    EXPECT_EQ(list.Grid()->TextMatrix(3, 0), "002");
    EXPECT_EQ(list.Grid()->TextMatrix(3, 14), "5");
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "3");

    // Modify the loaded row: its flags and times come into the editor and go back into the row.
    list.Grid()->SetRow(1);
    // Then queues the script for the next modal editor, here the one opened by BTN_EDIT.
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "外勤登记表--修改");
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtTime_1")->text(), "30");
        EXPECT_TRUE(requireChild<QCheckBox>(w, "chkCancelOut3")->isChecked());
        // Unticking CancelIn3 and saving with F2 leaves column 9 empty and stores 0|1 for the
        // pair.
        requireChild<QCheckBox>(w, "chkCancelIn3")->click();
        regtest::Key(requireChild<QLineEdit>(w, "txtReason"), Qt::Key_F2);
    });
    testsupport::PressToolButton(&list, "BTN_EDIT");
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(Row(list.Grid(), 1), (QStringList{"001", "张三", "2026-06-01", "08:30", "12:00", "", "", "", "",
                                                "", "是", "展会", "王经理", "生产部", "3"}));
    EXPECT_EQ(Rows("select F_CancelIn3,F_CancelOut3 from T_WQ where F_ID=3"), QStringList{"0|1"});
}

}  // namespace
