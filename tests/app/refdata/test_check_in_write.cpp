// Two workstations on one database. What decides whether a save may write (a name free of the other kind,
// a number, login or card that no stored one looks the same as, no roster of the same month and scope, a
// department, employee or shift it names still stored) is found inside the save's own transaction: B's
// conflicting write, made the moment one of the program's checks has finished, is either refused because the
// program holds the lock, or stored first and then the program's save is refused with a message. Never are
// both stored.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "reference/frmIList.h"
#include "reference/frmItem.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "roster/frmPDept.h"
#include "roster/frmPlanE.h"
#include "roster/frmRoster.h"
#include "shell/frmEmpL.h"
#include "shell/frmUAdd.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "support/WriteBetween.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// Each test runs the program on its own connection to the test database. Rows are seeded through
// the fixture's connection `conn`. The seed is shaped for the cases below: E05 is the only
// employee of 生产部, so a save by department touches him alone. 部门五 has no employees. 甲组 and 两班倒 are
// the code and plan that get renamed. 900 is the approver whose card B sets.
class CheckInWrite : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The program's own connection: the one the hook watches.
        testsupport::StartProgramIn(*folder);
        gRestName = QStringLiteral("公休");
        // The inserts go through `conn`, not through the program's connection, so the hook does
        // not see them as the program's statements.
        for (const char* sql :
             {"insert into T_Shift(F_Name) values('早班')", "insert into T_Shift(F_Name) values('晚班')",
              "insert into T_Dept(F_ID,F_Name) values(1,'生产部')",
              "insert into T_Dept(F_ID,F_Name) values(5,'部门五')",
              "insert into T_RostCode(F_ID,F_Name) values(7,'甲组')",
              "insert into T_PBSet(F_Name,F_Type,F_Mon) values('两班倒','周','早班')",
              "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('E05','王五','生产部',1)",
              "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsRatifier) values('900','王经理','',-1)"})
            conn.Execute(QString::fromUtf8(sql));
    }
    void TearDown() override {
        // This runs in the reverse order of SetUp: frmEmpL is unloaded while the program still
        // runs, then the program is ended, then the base fixture is torn down.
        frmEmpL::Unload();
        testsupport::EndProgram();
        DbTest::TearDown();
    }

    // Every query passed here is a count(*) or a count(*)=0 expression, so the first cell is
    // either a count or a 1/0 truth value.
    int Count(const QString& sql) { return testsupport::QueryRows(conn, sql).value(0).toInt(); }

    // The messages the save gave: from `before` on, up to the question of an editor left unsaved.
    QStringList SaidOnSave(int before) const {
        // The message boxes from `before` on, minus the questions the save asked first, cut off at
        // the close question of LeaveUnsaved. For example, with before=3, DeleteItem's question
        // sits at index 3 and questions_=1, so reading starts at index 4. When no editor was left,
        // leftAt_ is -1 and reading runs to the last box.
        QStringList said;
        const int end = leftAt_ >= 0 ? leftAt_ : boxes.Count();
        for (int i = before + questions_; i < end; ++i) said << boxes.Calls()[i].prompt;
        return said;
    }

    static void Type(QLineEdit* box, const QString& text) {
        // Ctrl+A selects the whole text first, so the insert below replaces the text instead of
        // adding to it.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // The text arrives in one insertion, which is how Chinese characters that have no key of
        // their own reach the box.
        box->insert(text);  // typed through the input method
    }
    static void Choose(QComboBox* list, const QString& text) {
        // Home moves to the first entry. Each Down then moves one entry, for at most count()
        // steps, so the form sees keyboard choices and not a set index.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && list->currentText() != text; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // This ASSERT only leaves the helper; the caller goes on, and the failure is what stops
        // the case.
        ASSERT_EQ(list->currentText(), text);
    }
    // A click on the row whose first cell reads `first`.
    static void ClickRow(grid::FlexGrid* g, const QString& first) {
        int row = -1;
        // If several rows match, the last one wins. A name that is not found leaves row at -1 and
        // fails the assertion below.
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, 0) == first) row = r;
        ASSERT_GT(row, 0) << first.toStdString();
        // The grid's own row is mapped to the row the view shows through ToViewRow, so the click
        // lands on the right row even if the view is ordered differently from the grid.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(g->Model()->ToViewRow(row), 0)).center());
    }
    // A refused editor is left without saving.
    void LeaveUnsaved(QWidget* editor, QWidget* box) {
        // An editor that closed itself has saved, so there is nothing to leave.
        if (!editor->isVisible()) return;
        // leftAt_ records where the close question will fall, so that SaidOnSave stops before it
        // and counts only what the save itself said.
        leftAt_ = boxes.Count();
        // The answer is set before Escape, because the question that Escape raises is modal.
        boxes.Answer(ui::vbNo);
        QTest::keyClick(box, Qt::Key_Escape);
    }

    // 排班计划's editor: a new plan (from empty) or a plan renamed, saved with 保存关闭.
    void SavePlan(const QString& from, const QString& to) {
        frmPlanE editor;
        // A non-empty `from` opens the editor on the stored plan. Its type 周 is the type of the
        // seeded 两班倒.
        editor.mIN_ISEDIT = !from.isEmpty();
        editor.mIN_NAME = from;
        editor.mIN_TYPE = from.isEmpty() ? QString() : QStringLiteral("周");
        editor.show();
        QApplication::setActiveWindow(&editor);
        Type(requireChild<QLineEdit>(&editor, "txtName"), to);
        QTest::mouseClick(requireChild<QPushButton>(&editor, "cmdSaveClose"), Qt::LeftButton);
    }

    // A code list (轮值组合, 科室部门设置) → 增加 (from empty) or the item's row → 修改 → the name → F2.
    void SaveItem(int table, const QString& from, const QString& to) {
        frmIList list;
        // The form's members are set by name before it is shown. An unknown name fails the
        // assertion and ends the helper.
        ASSERT_TRUE(forms::SetMembers(&list, {{"IsEditMode", true}, {"TableIndex", table}}));
        // The size keeps the rows on screen, because ClickRow clicks at a row's visible rectangle.
        list.resize(700, 400);
        list.show();
        if (!from.isEmpty()) ClickRow(list.Grid(), from);
        // The driver is made before the click, because the click only returns once the modal
        // frmItem has closed.
        testsupport::ModalDriver editor([&](QWidget* w) {
            auto* e = qobject_cast<frmItem*>(w);
            ASSERT_NE(e, nullptr);
            QApplication::setActiveWindow(e);
            auto* name = requireChild<QLineEdit>(e, "txtName");
            Type(name, to);
            QTest::keyClick(name, Qt::Key_F2);
            LeaveUnsaved(e, name);
        });
        // An empty `from` means a new item (增加); otherwise the clicked row is opened (修改).
        QTest::mouseClick(requireChild<QPushButton>(&list, from.isEmpty() ? "cmdAdd" : "cmdModify"),
                          Qt::LeftButton);
        EXPECT_TRUE(editor.Done());
    }

    // A code list → the item's row → 删除 → 是.
    void DeleteItem(int table, const QString& name) {
        frmIList list;
        ASSERT_TRUE(forms::SetMembers(&list, {{"IsEditMode", true}, {"TableIndex", table}}));
        list.resize(700, 400);
        list.show();
        ClickRow(list.Grid(), name);
        // 是 is answered in advance, so the confirmation question is accepted as soon as it
        // appears.
        boxes.Answer(ui::vbYes);
        // The index of the first box the deletion will raise, which is the confirmation question.
        const int asked = boxes.Count();
        QTest::mouseClick(requireChild<QPushButton>(&list, "cmdDel"), Qt::LeftButton);
        // The question answered is not what the deletion said.
        ASSERT_GT(boxes.Count(), asked);
        EXPECT_EQ(boxes.Calls()[asked].prompt, "数据删除不能恢复，您真的要删除所选的数据吗?");
        // SaidOnSave skips that one question and reads only what the deletion itself answered.
        questions_ = 1;
    }

    // 员工管理 → E05 → 修改 → `change` → F2 in the box it returns.
    void EditEmployee(const std::function<QWidget*(frmEmpE*)>& change) {
        frmEmp list;
        list.resize(1000, 520);
        list.show();
        auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
        ClickRow(g, "E05");
        testsupport::ModalDriver editor([&](QWidget* w) {
            auto* e = qobject_cast<frmEmpE*>(w);
            ASSERT_NE(e, nullptr);
            QApplication::setActiveWindow(e);
            QWidget* box = change(e);
            QTest::keyClick(box, Qt::Key_F2);
            LeaveUnsaved(e, box);
        });
        // Ctrl+E on the grid opens the editor for the selected row, which is E05 clicked above.
        QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(editor.Done());
    }

    // 员工管理 → F3 → the number and a name → F2.
    void AddEmployee(const QString& id) {
        frmEmp list;
        list.resize(1000, 520);
        list.show();
        auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
        testsupport::ModalDriver editor([&](QWidget* w) {
            auto* e = qobject_cast<frmEmpE*>(w);
            ASSERT_NE(e, nullptr);
            QApplication::setActiveWindow(e);
            // The name 乙 is typed before the number, so only the number box is left in focus for
            // F2 and for Escape.
            Type(requireChild<QLineEdit>(e, "txtName"), QStringLiteral("乙"));
            auto* code = requireChild<QLineEdit>(e, "txtCode");
            Type(code, id);
            QTest::keyClick(code, Qt::Key_F2);
            LeaveUnsaved(e, code);
        });
        // F3 on the list opens a blank employee editor.
        QTest::keyClick(g, Qt::Key_F3);
        EXPECT_TRUE(editor.Done());
    }

    // 用户添加: the login without a password, saved with 保存关闭; a refused one is closed unsaved.
    void AddUser(const QString& id) {
        frmUAdd add;
        add.show();
        QApplication::setActiveWindow(&add);
        Type(requireChild<QLineEdit>(&add, "txtUser_0"), id);
        QTest::mouseClick(requireChild<QPushButton>(&add, "cmdSaveClose"), Qt::LeftButton);
        // A window still open after 保存关闭 was refused; closing it keeps the next case free of this
        // window.
        if (add.isVisible()) QTest::mouseClick(requireChild<QPushButton>(&add, "cmdClose"), Qt::LeftButton);
    }

    // 事假登记 for E05: 2026-05-04 to 05-05, 2 hours a day, 08:00 to 17:00, saved with 保存关闭.
    void EnterLeave(const QString& id) {
        frmJiaQE entry;
        // The kind is set before show. The steps below fill the form for E05: 2026-05-04 to 05-05,
        // 2 hours a day, 08:00 to 17:00.
        entry.LeaveKind = QK_SJ;
        entry.show();
        QApplication::setActiveWindow(&entry);
        Type(requireChild<QLineEdit>(&entry, "txtEmpID"), id);
        requireChild<ui::DateBox>(&entry, "dtDate_0")->setDate(QDate(2026, 5, 4));
        requireChild<ui::DateBox>(&entry, "dtDate_1")->setDate(QDate(2026, 5, 5));
        Type(requireChild<QLineEdit>(&entry, "txtHour"), "2");
        Type(requireChild<QLineEdit>(&entry, "txtTime_0"), "08");
        Type(requireChild<QLineEdit>(&entry, "txtTime_2"), "17");
        QTest::mouseClick(requireChild<QPushButton>(&entry, "cmdSaveClose"), Qt::LeftButton);
    }

    // 加班登记 by department: every employee of `dept`, 2026-05-04, 2 hours, saved with 保存关闭.
    void EnterDeptOvertime(const QString& dept) {
        frmJBanE entry;
        // By-department mode is set before show, so the form opens with the department list that
        // Choose uses.
        entry.IsByDept = true;
        entry.show();
        QApplication::setActiveWindow(&entry);
        Choose(requireChild<QComboBox>(&entry, "cboDept"), dept);
        requireChild<ui::DateBox>(&entry, "dtDate_0")->setDate(QDate(2026, 5, 4));
        requireChild<ui::DateBox>(&entry, "dtDate_1")->setDate(QDate(2026, 5, 4));
        Type(requireChild<QLineEdit>(&entry, "txtHour"), "2");
        Type(requireChild<QLineEdit>(&entry, "txtReason"), "赶工");
        QTest::mouseClick(requireChild<QPushButton>(&entry, "cmdSaveClose"), Qt::LeftButton);
    }

    // 按部门排班: `plan` for every employee of `dept`, saved with 保存关闭.
    void AssignDeptPlan(const QString& dept, const QString& plan) {
        frmPDept dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        Choose(requireChild<QComboBox>(&dialog, "cboDept"), dept);
        Choose(requireChild<QComboBox>(&dialog, "cboPBSet"), plan);
        QTest::mouseClick(requireChild<QPushButton>(&dialog, "cmdSaveClose"), Qt::LeftButton);
    }

    // 轮值表设定: a new company roster for 2026-01 with `shift` on the 1st, saved with F2.
    void SaveRoster(const QString& shift) {
        frmRoster editor;
        editor.show();
        QApplication::setActiveWindow(&editor);
        Type(requireChild<QLineEdit>(&editor, "txtYM"), "202601");
        // The box is ticked before the shift is chosen.
        requireChild<QCheckBox>(&editor, "chkMod")->setChecked(true);
        auto* list = requireChild<QComboBox>(&editor, "cboShift");
        Choose(list, shift);
        // activated is emitted for the chosen index, so the form takes 晚班 or 早班 as the shift to
        // place.
        emit list->activated(list->currentIndex());
        // Pressing day 1's image places the current shift on the 1st. This is the day that bStored
        // checks (F_D1) and that the refusal message names (1日).
        QTest::mousePress(requireChild<QLabel>(requireChild<QWidget>(&editor, "fraPlan"), "imgPlan_0"),
                          Qt::LeftButton);
        QTest::keyClick(list, Qt::Key_F2);
    }

    // The fixture's recorder of message boxes, answered in advance by LeaveUnsaved and DeleteItem.
    testsupport::MsgBoxRecorder boxes;
    // -1 while no editor has been left unsaved in the current run.
    int leftAt_ = -1;
    int questions_ = 0;  // questions the save asked first, answered by the test
};

// Builds a query that matches rows holding `code` in any of the day columns F_D1 to F_D31. For
// example, Days("T_Roster","晚班") gives "SELECT 1 FROM T_Roster WHERE F_D1='晚班' OR … OR
// F_D31='晚班'". It guards B's delete of a shift that any roster or plan still places.
QString Days(const QString& table, const QString& code) {
    QStringList any;
    for (int d = 1; d <= 31; ++d) any << QStringLiteral("F_D%1='%2'").arg(d).arg(code);
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, any.join(QStringLiteral(" OR ")));
}

}  // namespace

TEST_F(CheckInWrite, AnotherWorkstationsWriteBetweenTheCheckAndTheWriteNeverStoresBoth) {
    // aStored and bStored are queries: a result above zero counts as stored. The "count(*)=0"
    // forms count a deletion as the stored write.
    struct Case {
        const char* name;
        std::function<void()> save;  // the program's save, through its window
        QString check;               // the text of the check's statement
        QString bWrite;              // B's write, with its own guard, as B's program makes it
        QString aStored, bStored;    // counts: the program's save stored, B's write stored
        QString refusal;             // the program's message when B came first
        QStringList reset;           // undoes the save and B's write
    };
    // One name per case, so that the cases do not meet.
    const auto codeAdd = [](const QString& n) {
        // B adds a rotation code only while no plan and no code already has the name. Its id is 90
        // plus the current number of codes: with the one seeded code, that is 91.
        return QStringLiteral(
                   "INSERT INTO T_RostCode(F_ID,F_Name) SELECT 90+(SELECT count(*) FROM T_RostCode),'%1' "
                   "WHERE NOT EXISTS(SELECT 1 FROM T_PBSet WHERE F_Name='%1') AND NOT EXISTS(SELECT 1 "
                   "FROM T_RostCode WHERE F_Name='%1')")
            .arg(n);
    };
    const auto planAdd = [](const QString& n) {
        // The mirror image of codeAdd, for a new plan of type 周.
        return QStringLiteral(
                   "INSERT INTO T_PBSet(F_Name,F_Type) SELECT '%1','周' WHERE NOT EXISTS(SELECT 1 FROM "
                   "T_RostCode WHERE F_Name='%1') AND NOT EXISTS(SELECT 1 FROM T_PBSet WHERE F_Name='%1')")
            .arg(n);
    };
    // The number of rows in `table` with the name `n`; used as aStored or bStored.
    const auto named = [](const char* table, const QString& n) {
        return QStringLiteral("select count(*) from %1 where F_Name='%2'").arg(QString::fromLatin1(table), n);
    };
    const auto planTaken = [](const QString& n) {
        // What the plan editor says when its name is already used by a rotation code.
        return QStringLiteral(
                   "“%1”已是轮值组合的名称。员工的轮值组合与排班计划共用一个名称栏，排班计划不能与轮值组合"
                   "同名，请重新输入！")
            .arg(n);
    };
    const auto unnamed = [](const QString& n) {
        // Removes `n` from both name tables, whichever side stored it.
        return QStringList{QStringLiteral("DELETE FROM T_PBSet WHERE F_Name='%1'").arg(n),
                           QStringLiteral("DELETE FROM T_RostCode WHERE F_Name='%1'").arg(n)};
    };
    const auto codeTaken = [](const QString& n) {
        // What the code editor says when its name is already used by a plan.
        return QStringLiteral(
                   "“%1”已是排班计划的名称。员工的轮值组合与排班计划共用一个名称栏，轮值组合不能与排班计划"
                   "同名，请重新输入！")
            .arg(n);
    };
    const QString wu = QStringLiteral("戊"), ji = QStringLiteral("己"), geng = QStringLiteral("庚"),
                  xin = QStringLiteral("辛");
    // `check` is a piece of text from the program's check statement; the hook fires B's write when
    // it sees that text. In each case, exactly one of the two writes can succeed, because each
    // side refuses the other's result.
    const Case cases[] = {
        {"plan added vs rotation code added", [&] { SavePlan({}, wu); }, "from T_RostCode where trim(F_Name,",
         codeAdd(wu), named("T_PBSet", wu), named("T_RostCode", wu), planTaken(wu), unnamed(wu)},
        {"rotation code added vs plan added", [&] { SaveItem(C_ITEM_ROSTCODE, {}, ji); },
         "from T_PBSet where trim(F_Name,", planAdd(ji), named("T_RostCode", ji), named("T_PBSet", ji),
         codeTaken(ji), unnamed(ji)},
        {"rotation code renamed vs plan added", [&] { SaveItem(C_ITEM_ROSTCODE, "甲组", geng); },
         "from T_PBSet where trim(F_Name,", planAdd(geng), named("T_RostCode", geng), named("T_PBSet", geng),
         codeTaken(geng),
         QStringList{"DELETE FROM T_PBSet WHERE F_Name='庚'",
                     "UPDATE T_RostCode SET F_Name='甲组' WHERE F_Name='庚'"}},
        {"plan renamed vs rotation code added", [&] { SavePlan("两班倒", xin); },
         "from T_RostCode where trim(F_Name,", codeAdd(xin), named("T_PBSet", xin), named("T_RostCode", xin),
         planTaken(xin),
         QStringList{"DELETE FROM T_RostCode WHERE F_Name='辛'",
                     "UPDATE T_PBSet SET F_Name='两班倒' WHERE F_Name='辛'"}},
        {"department added vs a department of the same name added",
         [&] { SaveItem(C_ITEM_DEPT, {}, "部门六"); },
         "from T_Dept where trim(F_Name,",
         "INSERT INTO T_Dept(F_ID,F_Name) SELECT 60,'部门六' WHERE NOT EXISTS(SELECT 1 FROM T_Dept WHERE "
         "F_Name='部门六')",
         "select count(*) from T_Dept where F_Name='部门六' and F_ID<>60",
         "select count(*) from T_Dept where F_Name='部门六' and F_ID=60",
         "部门“部门六”已经存在，请重新输入！",
         {"DELETE FROM T_Dept WHERE F_Name='部门六'"}},
        {"employee moved vs his new department deleted",
         [&] {
             // E05 is moved to 部门五 while B deletes 部门五 whenever it has no employees.
             EditEmployee([](frmEmpE* e) {
                 auto* box = requireChild<QComboBox>(e, "cboDept");
                 Choose(box, "部门五");
                 return box;
             });
         },
         "from T_Dept where trim(F_Name,",
         "DELETE FROM T_Dept WHERE F_Name='部门五' AND NOT EXISTS(SELECT 1 FROM T_Emp WHERE F_Dept='部门五')",
         "select count(*) from T_Emp where F_Dept='部门五'",
         "select count(*)=0 from T_Dept where F_Name='部门五'",
         "部门“部门五”已不存在（可能已被改名或删除），请重新选择！",
         {"UPDATE T_Emp SET F_Dept='生产部' WHERE F_EmpID='E05'",
          "INSERT INTO T_Dept(F_ID,F_Name) SELECT 5,'部门五' WHERE NOT EXISTS(SELECT 1 FROM T_Dept WHERE "
          "F_ID=5)"}},
        {"department deleted vs an employee moved into it",
         [&] { DeleteItem(C_ITEM_DEPT, "部门五"); },
         "T_EMP WHERE ((F_DEPT=",
         "UPDATE T_Emp SET F_Dept='部门五' WHERE F_EmpID='E05' AND EXISTS(SELECT 1 FROM T_Dept WHERE "
         "F_Name='部门五')",
         "select count(*)=0 from T_Dept where F_Name='部门五'",
         "select count(*) from T_Emp where F_Dept='部门五'",
         "该资料在被系统使用，不能删除！",
         {}},
        {"leave entered vs its employee deleted",
         [&] { EnterLeave("E05"); },
         "from T_Emp where F_EmpID=",
         "DELETE FROM T_Emp WHERE F_EmpID='E05' AND NOT EXISTS(SELECT 1 FROM T_SJ WHERE F_EmpID='E05')",
         "select count(*) from T_SJ where F_EmpID='E05'",
         "select count(*)=0 from T_Emp where F_EmpID='E05'",
         "员工库中没有该员工！",
         {"DELETE FROM T_SJ",
          "INSERT INTO T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) SELECT 'E05','王五','生产部',1 WHERE "
          "NOT EXISTS(SELECT 1 FROM T_Emp WHERE F_EmpID='E05')"}},
        {"roster saved vs a shift it places deleted",
         [&] { SaveRoster("晚班"); },
         "from T_Shift where F_Name=",
         "DELETE FROM T_Shift WHERE F_Name='晚班' AND NOT EXISTS(" + Days("T_Roster", "晚班") +
             ") AND NOT EXISTS(" + Days("T_PBSet", "晚班") + ")",
         "select count(*) from T_Roster where F_D1='晚班'",
         "select count(*)=0 from T_Shift where F_Name='晚班'",
         "保存未成功！\r\n\r\n班次“晚班”已不存在（可能已被改名或删除），请重新选择！（1日）\r\n\r\n"
         "班次列表已刷新，请为以上日子重新选择班次后再保存。",
         {"DELETE FROM T_Roster",
          "INSERT INTO T_Shift(F_Name) SELECT '晚班' WHERE NOT EXISTS(SELECT 1 FROM T_Shift WHERE "
          "F_Name='晚班')"}},
        {"card given vs the same card given to another",
         [&] {
             // E05 is given card 1234 while B gives the same card to 900 whenever no one holds it.
             EditEmployee([](frmEmpE* e) {
                 auto* box = requireChild<QLineEdit>(e, "txtCardID");
                 Type(box, "1234");
                 return box;
             });
         },
         "from T_Emp where trim(F_CardID,",
         "UPDATE T_Emp SET F_CardID='1234' WHERE F_EmpID='900' AND NOT EXISTS(SELECT 1 FROM T_Emp WHERE "
         "F_CardID='1234')",
         "select count(*) from T_Emp where F_EmpID='E05' and F_CardID='1234'",
         "select count(*) from T_Emp where F_EmpID='900' and F_CardID='1234'",
         "该卡号已经被员工王经理(900)使用，请重新输入！",
         {"UPDATE T_Emp SET F_CardID=''"}},
        {"employee added vs a number that looks the same added",
         [&] { AddEmployee("E08"); },
         "from T_Emp where trim(F_EmpID,",
         "INSERT INTO T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) SELECT 'E08'||char(12288),'乙','',1 WHERE NOT "
         "EXISTS(SELECT 1 FROM T_Emp WHERE trim(F_EmpID,char(32,12288))='E08')",
         "select count(*) from T_Emp where F_EmpID='E08'",
         "select count(*) from T_Emp where F_EmpID='E08'||char(12288)",
         "该编号已经是员工乙(E08　)的编号，请重新输入！",
         {"DELETE FROM T_Emp WHERE trim(F_EmpID,char(32,12288))='E08'"}},
        {"user added vs a login that looks the same added",
         [&] { AddUser("E09"); },
         "from T_User where trim(F_UserID,",
         "INSERT INTO T_User(F_ID,F_UserID,F_Name,F_Pwd,F_Right) SELECT 90,'E09'||char(12288),'','','' WHERE "
         "NOT EXISTS(SELECT 1 FROM T_User WHERE trim(F_UserID,char(32,12288))='E09')",
         "select count(*) from T_User where F_UserID='E09'",
         "select count(*) from T_User where F_UserID='E09'||char(12288)",
         "用户名\"E09\"已经存在，请输入其他用户名！",
         {"DELETE FROM T_User WHERE trim(F_UserID,char(32,12288))='E09'"}},
        {"overtime by department vs its employee deleted",
         [&] { EnterDeptOvertime("生产部"); },
         "from T_Emp where F_EmpID=",
         "DELETE FROM T_Emp WHERE F_EmpID='E05' AND NOT EXISTS(SELECT 1 FROM T_JB WHERE F_EmpID='E05')",
         "select count(*) from T_JB where F_EmpID='E05'",
         "select count(*)=0 from T_Emp where F_EmpID='E05'",
         "已保存0名员工的加班记录；以下1名员工的加班记录没有保存：\nE05 王五：员工库中没有该员工！",
         {"DELETE FROM T_JB",
          "INSERT INTO T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) SELECT 'E05','王五','生产部',1 WHERE "
          "NOT EXISTS(SELECT 1 FROM T_Emp WHERE F_EmpID='E05')"}},
        {"overtime by department vs its department renamed",
         [&] { EnterDeptOvertime("生产部"); },
         "from T_Dept where trim(F_Name,",
         "BEGIN IMMEDIATE; UPDATE T_Dept SET F_Name='装配部' WHERE F_Name='生产部'; UPDATE T_Emp SET "
         "F_Dept='装配部' WHERE F_Dept='生产部'; COMMIT",
         "select count(*) from T_JB where F_EmpID='E05'",
         "select count(*) from T_Dept where F_Name='装配部'",
         "部门“生产部”已不存在（可能已被改名或删除），请重新选择！",
         {"DELETE FROM T_JB", "UPDATE T_Dept SET F_Name='生产部' WHERE F_Name='装配部'",
          "UPDATE T_Emp SET F_Dept='生产部' WHERE F_Dept='装配部'"}},
        {"overtime by department vs its only employee moved out",
         [&] { EnterDeptOvertime("生产部"); },
         "from T_Dept where trim(F_Name,",
         "UPDATE T_Emp SET F_Dept='部门五' WHERE F_Dept='生产部'",
         "select count(*) from T_JB where F_EmpID='E05'",
         "select count(*) from T_Emp where F_Dept='部门五'",
         "该部门没有员工，保存未成功！",
         {"DELETE FROM T_JB", "UPDATE T_Emp SET F_Dept='生产部' WHERE F_EmpID='E05'"}},
        {"plan by department vs its department renamed",
         [&] { AssignDeptPlan("生产部", "两班倒"); },
         "from T_Dept where trim(F_Name,",
         "BEGIN IMMEDIATE; UPDATE T_Dept SET F_Name='装配部' WHERE F_Name='生产部'; UPDATE T_Emp SET "
         "F_Dept='装配部' WHERE F_Dept='生产部'; COMMIT",
         "select count(*) from T_Emp where F_Shift='两班倒'",
         "select count(*) from T_Dept where F_Name='装配部'",
         "部门“生产部”已不存在（可能已被改名或删除），请重新选择！",
         {"UPDATE T_Emp SET F_Shift=NULL"}},
        {"roster added vs a roster of the same month and scope added",
         [&] { SaveRoster("早班"); },
         "from T_ROSTER where FSCL_MONTH=",
         "INSERT INTO T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS,F_D1) "
         "SELECT 900,'202601','1',0,'',0,0,'中班' WHERE NOT EXISTS(SELECT 1 FROM T_Roster WHERE "
         "FSCL_MONTH='202601' AND ROST_TYPE='1')",
         "select count(*) from T_Roster where ROSTER_NUM<>900",
         "select count(*) from T_Roster where ROSTER_NUM=900",
         "保存未成功！\r\n\r\n202601的这种排班方式刚被保存（另一个窗口或其他工作站），本次没有保存。请再保存"
         "一次，以决定是否覆盖它。",
         {"DELETE FROM T_Roster"}},
    };
    // Every run starts from the same data.
    QStringList reset;
    // The reset statements of all cases, run before every run. Cases without a reset of their own
    // still start clean: the deleted-department case relies on the insert of 部门五 from the
    // moved-employee case. The guarded inserts make repeated runs harmless.
    for (const Case& c : cases) reset << c.reset;
    // B comes after the first check, then after the second, and so on: after each check the save makes.
    for (const Case& c : cases) {
        // `at` picks the check after which B writes: the first check, then the second, and so on.
        // The loop ends with the first run in which the save made fewer than `at` checks.
        for (int at = 1;; ++at) {
            SCOPED_TRACE(
                QStringLiteral("%1, after check %2").arg(QString::fromUtf8(c.name)).arg(at).toStdString());
            // The reset runs on the fixture's connection, so the hook does not count it as one of
            // the program's checks.
            for (const QString& sql : reset) conn.ExecuteNative(sql);
            const int before = boxes.Count();
            // Per-run markers go back to "no editor left, no question answered".
            leftAt_ = -1;
            questions_ = 0;
            bool tried = false, refused = false;
            {
                // While this scope is open, the hook watches the program's connection for c.check.
                // At the at-th match, it runs c.bWrite through a separate connection to the same
                // database file.
                testsupport::WriteBetween b(*gConn, folder->DbPath(), testsupport::TestDbKey(), c.check,
                                            c.bWrite, at);
                c.save();
                // Tried and Refused are read before the scope ends. Failure reports trouble inside
                // the hook itself.
                tried = b.Tried();
                refused = b.Refused();
                EXPECT_EQ(b.Failure(), QString());
            }
            // Whichever side won, the program's save left no transaction open behind it.
            EXPECT_FALSE(gConn->InTransaction());
            if (!tried) {
                // The first run must reach a check; if it does not, the statement text in `check`
                // does not match anything the program sends.
                EXPECT_GT(at, 1) << "the check's statement was never seen";
                break;
            }
            // The two writes conflict, so one of them being stored and not both is the outcome the
            // whole test asserts.
            const bool aStored = Count(c.aStored) > 0, bStored = Count(c.bStored) > 0;
            EXPECT_NE(aStored, bStored) << "program stored " << aStored << ", B stored " << bStored;
            if (bStored) {
                // B came first, so the program must have found B's row inside its own transaction
                // and said only its refusal.
                EXPECT_EQ(SaidOnSave(before), QStringList{c.refusal});
            } else {
                // The program stored first, so B's write must have been refused while the program
                // held the lock.
                EXPECT_TRUE(refused);
            }
            if (aStored) {
                // A successful save says nothing.
                EXPECT_EQ(SaidOnSave(before), QStringList{});
            }
        }
    }
}

// The employees of a department read for a save by department that cannot be read are told as a failure,
// not as a department without employees, and nothing is stored.
TEST_F(CheckInWrite, ADepartmentsEmployeesThatCannotBeReadAreToldAsSuch) {
    struct Case {
        const char* name;
        std::function<void()> save;
        const char* stored;  // what the save would have stored
    };
    const Case cases[] = {
        {"overtime by department",
         [&] {
             // The form is filled for 生产部 with 2 hours. Its dates are left as the form opens them.
             frmJBanE entry;
             entry.IsByDept = true;
             entry.show();
             QApplication::setActiveWindow(&entry);
             Choose(requireChild<QComboBox>(&entry, "cboDept"), "生产部");
             Type(requireChild<QLineEdit>(&entry, "txtHour"), "2");
             // No approver can be listed without the employee table: typed.
             auto* ratify = requireChild<QComboBox>(&entry, "cboRatify");
             // The approver list is empty without the employee table, so 900 is typed into the
             // list's edit field.
             ratify->setFocus();
             QTest::keyClicks(ratify, "900");
             QTest::mouseClick(requireChild<QPushButton>(&entry, "cmdSaveClose"), Qt::LeftButton);
         },
         "select count(*) from T_JB"},
        {"manual swipe by department",
         [&] {
             frmShou entry;
             entry.show();
             QApplication::setActiveWindow(&entry);
             // By-department mode is chosen before the department, so the department list is the
             // one in use.
             QTest::mouseClick(requireChild<QRadioButton>(&entry, "optByDept"), Qt::LeftButton);
             Choose(requireChild<QComboBox>(&entry, "cboDept"), "生产部");
             QTest::mouseClick(requireChild<QPushButton>(&entry, "cmdSaveClose"), Qt::LeftButton);
         },
         "select count(*) from T_Trans"},
    };
    // The employee table is out of reach (an older tool renamed it): the department is still stored.
    conn.ExecuteNative("ALTER TABLE T_Emp RENAME TO T_EmpAway");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = boxes.Count();
        c.save();
        // Exactly one message is expected: it starts with the save-failed heading and names the
        // table that could not be read.
        const QStringList said = SaidOnSave(before);
        ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
        EXPECT_TRUE(said[0].startsWith("保存未成功！\r\n\r\n")) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains("T_Emp")) << said[0].toStdString();
        EXPECT_FALSE(gConn->InTransaction());
        // The failed read stored nothing, not even the rows of other employees.
        EXPECT_EQ(Count(c.stored), 0);
    }
    // The table is renamed back, so that TearDown works on the usual schema.
    conn.ExecuteNative("ALTER TABLE T_EmpAway RENAME TO T_Emp");
}
