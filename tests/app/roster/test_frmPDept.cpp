/*
 * Tests the department plan-assignment dialog frmPDept against the fixture database. It checks
 * that the dialog opens on the first department by name with no plan chosen, and that a save is
 * refused until both a department and a plan are chosen. A valid save writes the plan name into
 * F_Shift for that department's employees and closes the dialog; a department without employees
 * gets a message and the dialog stays open. Each test first adds its plans to T_PBSet and reads
 * T_Emp back, ordered by employee id, to see what was written.
 */
#include <QPushButton>
#include <QTest>

#include "RosterTest.h"
#include "roster/frmPDept.h"

using testsupport::requireChild;

namespace {

class PlanAssignTest : public RosterTest {
protected:
    // The name goes through ado::Quote, so a name holding a single quote, such as O'Neil in a
    // later test, is stored as one value. Every plan added here gets the type '周'.
    void AddPlan(const QString& name) {
        Exec(QStringLiteral("insert into T_PBSet(F_Name,F_Type) values(%1,'周')").arg(ado::Quote(name)));
    }
    // Gives one entry per employee, id and shift joined by '|'. An employee without a plan reads
    // as "E01|".
    QStringList Shifts() { return Rows("select F_EmpID,F_Shift from T_Emp order by F_EmpID"); }
};

TEST_F(PlanAssignTest, OpensOnTheFirstDepartmentWithoutAPlan) {
    AddPlan("两班倒");
    frmPDept dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "按部门排班");
    auto* dept = requireChild<QComboBox>(&dlg, "cboDept");
    EXPECT_EQ(dept->currentIndex(), 0);
    EXPECT_EQ(dept->currentText(), "财务部");  // name order
    // Index -1 means no plan is preselected, which is what lets the save be refused for a missing
    // plan.
    EXPECT_EQ(requireChild<QComboBox>(&dlg, "cboPBSet")->currentIndex(), -1);
}

TEST_F(PlanAssignTest, MissingChoicesAreAskedForAndNothingIsWritten) {
    struct Case {
        bool withDepartments;
        const char* message;
        const char* focus;
    } cases[] = {{false, "请选择部门名称！", "cboDept"}, {true, "请选择班次名称！", "cboPBSet"}};
    AddPlan("两班倒");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (!c.withDepartments) Exec("delete from T_Dept");
        frmPDept dlg;
        dlg.show();
        // The dialog is made the active window so that the focus it moves onto the missing choice
        // shows up in QApplication::focusWidget.
        QApplication::setActiveWindow(&dlg);
        boxes.Clear();
        requireChild<QPushButton>(&dlg, "cmdSaveClose")->click();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_EQ(boxes.Last().title, "系统提示");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), requireChild<QWidget>(&dlg, c.focus));
        if (!c.withDepartments) {
            Exec("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
            Exec("insert into T_Dept(F_ID,F_Name) values(2,'财务部')");
        }
    }
    // No employee holds a shift after both refusals, so neither refused save wrote anything.
    EXPECT_EQ(Shifts(), QStringList({"E01|", "E02|", "E03|"}));
}

TEST_F(PlanAssignTest, PlanGoesToEveryEmployeeOfTheDepartmentAndTheDialogCloses) {
    AddPlan("三班倒");
    AddPlan("O'Neil");
    Exec("update T_Emp set F_Shift='甲组' where F_EmpID='E01'");
    // E01 already has a shift and E02 has F_IsKQ 0, yet the expected rows give both the new plan.
    // E03 keeps no shift.
    Exec("update T_Emp set F_IsKQ=0 where F_EmpID='E02'");
    frmPDept dlg;
    dlg.show();
    Choose(requireChild<QComboBox>(&dlg, "cboDept"), "生产部");
    Choose(requireChild<QComboBox>(&dlg, "cboPBSet"), "O'Neil");
    // F2 on the plan list saves and closes the dialog like the save button, and shows no box.
    QTest::keyClick(requireChild<QComboBox>(&dlg, "cboPBSet"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Shifts(), QStringList({"E01|O'Neil", "E02|O'Neil", "E03|"}));
}

TEST_F(PlanAssignTest, DepartmentWithoutEmployeesChangesNothing) {
    AddPlan("三班倒");
    Exec("insert into T_Dept(F_ID,F_Name) values(3,'后勤部')");
    frmPDept dlg;
    dlg.show();
    Choose(requireChild<QComboBox>(&dlg, "cboDept"), "后勤部");
    Choose(requireChild<QComboBox>(&dlg, "cboPBSet"), "三班倒");
    requireChild<QPushButton>(&dlg, "cmdSaveClose")->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "该部门没有员工！");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Shifts(), QStringList({"E01|", "E02|", "E03|"}));
    // Escape closes the dialog without showing a second box.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(boxes.Count(), 1);
}

}  // namespace
