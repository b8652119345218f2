/*
 * Tests the plan editor frmPlanE, which edits one named plan of T_PBSet either as seven weekday
 * cells or as a month of day cells, and emits EForEdit with forty values after each save. Open
 * sets the editor's public inputs (today, edit flag, name, type) before show, so the board is
 * built from them, and records every EForEdit in saved. Place ticks chkMod, chooses a shift and
 * presses cells; Save types a name and clicks a save button; Stored reads the plan's columns back
 * as one row split on '|'. The tests cover board layout, what each plan type stores, renames,
 * save-and-new, refused names and a read made while another workstation holds the database.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "RosterTest.h"
#include "core/KeyReferences.h"
#include "roster/frmPlanE.h"
#include "shell/LockWait.h"
#include "support/DatabaseHeld.h"
#include "support/Screens.h"

using testsupport::requireChild;

namespace {

// The 40 values of the plan editor's EForEdit: name, type, Sunday..Saturday, day 1..31.
struct Saved {
    // Index 0 is the name, 1 the type, 2..8 the seven weekdays and 9 onward the days, so forty
    // values give 31 days. A missing index reads as an empty string through value().
    explicit Saved(const QVariantList& v) : Name(v.value(0).toString()), Type(v.value(1).toString()) {
        for (int i = 2; i < 9; ++i) Week << v.value(i).toString();
        for (int i = 9; i < v.size(); ++i) Days << v.value(i).toString();
    }
    QString Name, Type;
    QStringList Week, Days;
};

class PlanEditorTest : public RosterTest {
protected:
    frmPlanE& Open(bool isEdit = false, const QString& name = {}, const QString& type = {},
                   const QDate& today = {}) {
        // A new editor replaces and destroys any earlier one. saved is not cleared here, so it
        // collects the saves of every Open in one test.
        editor = std::make_unique<frmPlanE>();
        // An empty QDate leaves the board on the current month. The February test passes a fixed
        // date so that its board has 28 cells.
        editor->Today = today;
        editor->mIN_ISSENDMSG = true;
        editor->mIN_ISEDIT = isEdit;
        editor->mIN_NAME = name;
        editor->mIN_TYPE = type;
        // The editor is the connection's context object, so the recording lambda is disconnected
        // when the editor is destroyed.
        QObject::connect(editor.get(), &frmPlanE::EForEdit, editor.get(),
                         [this](bool isEdit, const QVariantList& v) {
                             saved.push_back({isEdit, Saved(v)});
                         });
        editor->show();
        return *editor;
    }
    template <class T>
    T* Child(const char* name) {
        return requireChild<T>(editor.get(), QString::fromLatin1(name));
    }
    QGroupBox* Board() { return Child<QGroupBox>("fraPlan"); }
    // Without chkMod ticked, a press only moves the marker (see the marker test), so the tick
    // comes before the presses.
    void Place(const QString& shift, std::initializer_list<int> cells) {
        Child<QCheckBox>("chkMod")->setChecked(true);
        Choose(Child<QComboBox>("cboShift"), shift);
        for (int c : cells)
            QTest::mousePress(requireChild<QLabel>(Board(), QStringLiteral("imgPlan_%1").arg(c)),
                              Qt::LeftButton);
    }
    void Save(const QString& name, const char* button = "cmdSaveClose") {
        Child<QLineEdit>("txtName")->setText(name);
        Child<QPushButton>(button)->click();
    }
    // F_Type | the seven weekday columns, Sunday first | F_D1..F_D31 of one plan.
    QStringList Stored(const QString& name) {
        // The row holds 39 values: index 0 is the type, 1..7 the weekdays Sunday first, and 8..38
        // days 1..31. Day d is therefore at index 7+d.
        QStringList cols = {"F_Type", "F_Sun", "F_Mon", "F_Tue", "F_Wed", "F_Thu", "F_Fri", "F_Sat"};
        for (int d = 1; d <= 31; ++d) cols << QStringLiteral("F_D%1").arg(d);
        return Rows(QStringLiteral("select %1 from T_PBSet where F_Name=%2")
                        .arg(cols.join(','), ado::Quote(name)))
            .value(0)
            .split('|');
    }
    // Stores Sunday 公休, Monday 早班 and Saturday 夜班, and leaves the other four weekdays unset, so
    // they read back empty.
    void StoreWeekPlan(const QString& name) {
        Exec(QStringLiteral(
                 "insert into T_PBSet(F_Name,F_Type,F_Sun,F_Mon,F_Sat) values(%1,'周','公休','早班','夜班')")
                 .arg(ado::Quote(name)));
    }

    std::unique_ptr<frmPlanE> editor;
    std::vector<std::pair<bool, Saved>> saved;
};

TEST_F(PlanEditorTest, NewPlanOpensAsAMonthBoardOfTheCurrentMonth) {
    Open();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(editor->windowTitle(), "班次定义");
    EXPECT_TRUE(Child<QRadioButton>("optMonth")->isChecked());
    EXPECT_EQ(Child<QComboBox>("cboShift")->currentText(), "公休");
    EXPECT_EQ(CellCount(Board()), today.daysInMonth());
    // dayOfWeek returns 1..7 for Monday..Sunday, and % 7 turns Sunday into 0, so the board's
    // columns start on Sunday. A month that begins on a Wednesday (3) puts day 1 in column 3.
    EXPECT_EQ(Column(Board(), 0), QDate(today.year(), today.month(), 1).dayOfWeek() % 7);
    EXPECT_FALSE(editor->Dirty());
    testsupport::SaveScreenshot(editor.get(), "frmPlanE");
}

TEST_F(PlanEditorTest, MonthPlanStoresNoWeekdaysAndNothingAfterTheMonthEnd) {
    Open();
    // n is the number of cells on the month board, so cells 0 and n-1 are the first and last days
    // of the month.
    const int n = editor->MonthDays();
    Place("早班", {0, n - 1});
    Save("月计划");
    EXPECT_EQ(boxes.Count(), 0);
    const QStringList row = Stored("月计划");
    ASSERT_EQ(row.size(), 39);
    EXPECT_EQ(row[0], "月");
    EXPECT_EQ(row.mid(1, 7), QStringList(7, QString()));
    EXPECT_EQ(row[8], "早班");
    // The last day sits at 8+n-1; for a 30-day month that is index 37.
    EXPECT_EQ(row[8 + n - 1], "早班");
    // Every column after the month's end is stored empty. For n = 30 that is the single value at
    // index 38.
    EXPECT_EQ(row.mid(8 + n), QStringList(31 - n, QString()));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FALSE(saved[0].first);
    EXPECT_EQ(saved[0].second.Name, "月计划");
    // EForEdit still carries all 31 day values and all 7 weekday values, whatever the plan type.
    EXPECT_EQ(saved[0].second.Days.size(), 31);
    EXPECT_EQ(saved[0].second.Week.size(), 7);
}

TEST_F(PlanEditorTest, WeekPlanStoresItsSevenCellsSundayFirstAndNoDays) {
    Open();
    Child<QRadioButton>("optWeek")->setChecked(true);
    EXPECT_EQ(CellCount(Board()), 7);
    EXPECT_EQ(requireChild<QLabel>(Board(), "lblDay_0")->text(), "周日");
    EXPECT_EQ(requireChild<QLabel>(Board(), "lblDay_6")->text(), "周六");
    Place("夜班", {0, 6});
    Place("早班", {1});
    Save("周计划");
    const QStringList row = Stored("周计划");
    // Cells 0 and 6 are Sunday and Saturday and cell 1 is Monday, matching the Sunday-first
    // weekday columns.
    EXPECT_EQ(row.mid(0, 8), QStringList({"周", "夜班", "早班", "", "", "", "", "夜班"}));
    EXPECT_EQ(row.mid(8), QStringList(31, QString()));
    testsupport::SaveScreenshot(editor.get(), "frmPlanE_week");
}

TEST_F(PlanEditorTest, SwitchingTypeShowsAnEmptyBoardAndBackTheStoredCells) {
    StoreWeekPlan("两班倒");
    Open(true, "两班倒", "周");
    EXPECT_TRUE(Child<QRadioButton>("optWeek")->isChecked());
    EXPECT_EQ(Shifts(Board(), 7), QStringList({"公休", "早班", "", "", "", "", "夜班"}));
    EXPECT_FALSE(Child<QPushButton>("cmdSaveNew")->isEnabled());
    // The month board shows its first seven cells empty. Switching back shows the stored week
    // cells again, and the switch leaves the editor dirty.
    Child<QRadioButton>("optMonth")->setChecked(true);
    EXPECT_EQ(CellCount(Board()), editor->MonthDays());
    EXPECT_EQ(Shifts(Board(), 7), QStringList(7, QString()));
    Child<QRadioButton>("optWeek")->setChecked(true);
    EXPECT_EQ(Shifts(Board(), 7), QStringList({"公休", "早班", "", "", "", "", "夜班"}));
    EXPECT_TRUE(editor->Dirty());
}

// Another workstation takes the database between the editor's read of the plan (two statements) and the
// read of its shifts, past the wait: asked as the start asks (重试/取消); tried again once it let go, the
// board shows the stored shifts; given up, the failed read is told, never shown as a plan without shifts.
TEST_F(PlanEditorTest, AShiftsReadUnderAnotherWorkstationsLockAsksToTryAgainAndTellsWhenGivenUp) {
    StoreWeekPlan("两班倒");
    // SetBusyTimeout(1000) bounds how long the editor's connection waits before the read is
    // refused. ShowLockWaits is turned on for both passes and off after the loop.
    gConn->SetBusyTimeout(1000);
    ShowLockWaits(true);
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "tried again" : "given up");
        std::unique_ptr<testsupport::DatabaseHeld> held;
        int reads = 0;
        gConn->SetStatementObserver([&](const QString& sql) {
            // By the comment above, reading the plan takes two statements naming T_PBSet, so the
            // third one is the shifts read. The other workstation takes the database when that
            // statement is observed.
            if (sql.contains(QStringLiteral("T_PBSet")) && ++reads == 3)
                held = std::make_unique<testsupport::DatabaseHeld>(folder->DbPath(), 60000);
        });
        // Tried again, the other workstation has let go by then.
        testsupport::OnAsked letGo(ReadRefusedText(), [&] {
            // On the retry pass, answering the refusal releases the database, so the retried read
            // succeeds. On the cancel pass it stays held until held.reset().
            if (retry && held) held->Release();
        });
        boxes.Clear();
        // The single queued answer goes to the refusal box: retry on the first pass, cancel on the
        // second.
        boxes.Answer(retry ? ui::vbRetry : ui::vbCancel);
        Open(true, "两班倒", "周");
        // The observer is cleared before the checks so that later statements cannot take the
        // database again.
        gConn->SetStatementObserver({});
        ASSERT_TRUE(held) << "the lock was taken";
        held.reset();
        const QStringList told = boxes.Prompts();
        QStringList expected{ReadRefusedText()};
        if (!retry)
            expected << QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。");
        EXPECT_EQ(told, expected);
        EXPECT_EQ(Shifts(Board(), 7),
                  retry ? QStringList({"公休", "早班", "", "", "", "", "夜班"}) : QStringList(7, QString()));
        // The editor is destroyed before the next pass, so the second pass opens a fresh editor
        // and counts its reads from zero.
        editor.reset();
    }
    ShowLockWaits(false);
}

TEST_F(PlanEditorTest, StoredTypeOtherThanWeekOpensAsAMonthPlan) {
    // The type 'x' is neither '周' nor '月'.
    Exec("insert into T_PBSet(F_Name,F_Type,F_D1,F_D2) values('旧计划','x','早班','中班')");
    Open(true, "旧计划", "x");
    EXPECT_TRUE(Child<QRadioButton>("optMonth")->isChecked());
    // The first three cells show D1, D2 and the unset D3.
    EXPECT_EQ(Shifts(Board(), 3), QStringList({"早班", "中班", ""}));
}

TEST_F(PlanEditorTest, RenamingCarriesThePlanToItsEmployees) {
    StoreWeekPlan("两班倒");
    AddEmployee("E09", "赵六", "生产部", "两班倒");
    Open(true, "两班倒", "周");
    Save("三班倒");
    EXPECT_EQ(Rows("select F_Name,F_Sun from T_PBSet"), QStringList({"三班倒|公休"}));
    // The rename reaches the employee who carried the old plan name.
    EXPECT_EQ(Rows("select F_Shift from T_Emp where F_EmpID='E09'"), QStringList({"三班倒"}));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].first);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(PlanEditorTest, SaveAndNewKeepsTheBoardForTheNextPlan) {
    Open();
    Place("中班", {2});
    // After save-and-new the name box is empty but the board keeps its cells, so saving 乙 without
    // placing anything stores the same 中班 on day 3.
    Save("甲", "cmdSaveNew");
    EXPECT_TRUE(Child<QLineEdit>("txtName")->text().isEmpty());
    EXPECT_FALSE(editor->Dirty());
    Save("乙", "cmdSaveNew");
    EXPECT_EQ(Rows("select F_Name,F_D3 from T_PBSet order by F_Name"), QStringList({"甲|中班", "乙|中班"}));
    EXPECT_EQ(saved.size(), 2u);
}

TEST_F(PlanEditorTest, SaveFailuresKeepTheEditorOpen) {
    StoreWeekPlan("两班倒");
    Open();
    Place("早班", {0});
    // A name of blanks alone is refused as empty.
    Save("   ");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "排班名称:不能为空，请输入！");
    Save("两班倒");  // the name is taken
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, "排班计划“两班倒”已经存在，请重新输入！");
    EXPECT_EQ(boxes.Last().title, "系统提示");
    EXPECT_TRUE(editor->isVisible());
    // Only the stored week plan is left, so neither refused save wrote a row.
    EXPECT_EQ(Rows("select F_Type from T_PBSet"), QStringList({"周"}));
}

TEST_F(PlanEditorTest, RenamingToAnotherPlansNameIsRefusedAndKeepingItsOwnSaves) {
    StoreWeekPlan("两班倒");
    StoreWeekPlan("三班倒");
    Open(true, "三班倒", "周");
    Place("中班", {1});
    Save("两班倒");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "排班计划“两班倒”已经存在，请重新输入！");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Rows("select F_Name,F_Mon from T_PBSet order by F_Name"),
              QStringList({"两班倒|早班", "三班倒|早班"}));
    // Keeping the plan's own name is no clash: the save overwrites its own row and shows no
    // further box.
    Save("三班倒");
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Rows("select F_Name,F_Mon from T_PBSet order by F_Name"),
              QStringList({"两班倒|早班", "三班倒|中班"}));
}

TEST_F(PlanEditorTest, ClicksWithoutTheTickOnlyMoveTheMarkerWhileAShiftChoiceMakesItDirty) {
    Open();
    // Without the tick, a press on a cell's shift text moves the marker onto that cell's geometry
    // and changes nothing.
    QTest::mousePress(requireChild<QLabel>(Board(), "lblShift_4"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>("imgTemp")->geometry(), requireChild<QLabel>(Board(), "imgPlan_4")->geometry());
    EXPECT_FALSE(editor->Dirty());
    // Choosing a shift marks the editor dirty but places it in no cell.
    Choose(Child<QComboBox>("cboShift"), "夜班");
    EXPECT_TRUE(editor->Dirty());
    EXPECT_EQ(Shifts(Board(), 5), QStringList(5, QString()));
}

TEST_F(PlanEditorTest, AMonthPlanSavedInFebruaryKeepsDays29To31) {
    Exec(
        "insert into T_PBSet(F_Name,F_Type,F_D1,F_D28,F_D29,F_D30,F_D31) "
        "values('整月','月','早班','中班','夜班','早班','中班')");
    // A fixed today of 10 February 2026 gives a 28-cell board.
    Open(true, "整月", "月", QDate(2026, 2, 10));
    EXPECT_EQ(CellCount(Board()), 28);
    EXPECT_EQ(Column(Board(), 0), 0);  // 1 February 2026 is a Sunday
    Place("夜班", {0});
    QApplication::setActiveWindow(editor.get());
    // F2 pressed in the name box saves and closes the editor.
    QTest::keyClick(Child<QLineEdit>("txtName"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(editor->isVisible());
    const QStringList row = Stored("整月");
    ASSERT_EQ(row.size(), 39);
    EXPECT_EQ(row[8], "夜班");
    // Index 8+27 is day 28. Days 29..31 were not on the board yet keep their stored values, both
    // in the row and in EForEdit.
    EXPECT_EQ(row.mid(8 + 27), QStringList({"中班", "夜班", "早班", "中班"}));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].second.Days.mid(27), QStringList({"中班", "夜班", "早班", "中班"}));
}

}  // namespace

// A plan or rotation code stored with blanks at its ends (an older database, an import) holds the name its
// employees are matched by, trimmed: a new plan of that name is refused, and a rename of the stored plan
// reaches every employee carrying it, with or without the blanks.
TEST_F(PlanEditorTest, ANameStoredWithBlanksAtItsEndsIsTakenAndItsRenameReachesEveryEmployee) {
    // The stored name ends with a blank.
    StoreWeekPlan("两班倒 ");
    // A rotation code stored with a leading blank.
    Exec("insert into T_RostCode(F_ID,F_Name) values(1,' 夜组')");
    AddEmployee("P01", "甲", "生产部", "两班倒 ");
    AddEmployee("P02", "乙", "生产部", "两班倒");
    // P03's shift only begins with the plan name, so the rename must leave it alone.
    AddEmployee("P03", "丙", "生产部", "两班倒三");
    struct Case {
        const char* name;
        QString refusal;
    } cases[] = {
        {"两班倒", "排班计划“两班倒”已经存在，请重新输入！"},
        {"夜组", KeyReferences::ShiftNameTakenText(KeyReferences::ShiftKind::Plan, "夜组")},
    };
    // Each pass opens a new plan under the trimmed name and expects the matching refusal, then
    // destroys the editor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Place("早班", {0});
        boxes.Clear();
        Save(c.name);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, c.refusal);
        EXPECT_TRUE(editor->isVisible());
        editor.reset();
    }
    // The refusals left the single stored plan, blank included.
    EXPECT_EQ(Rows("select F_Name from T_PBSet"), QStringList({"两班倒 "}));

    // The editor is opened with the stored name, trailing blank included.
    Open(true, "两班倒 ", "周");
    boxes.Clear();
    Save("三班倒");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select F_Name from T_PBSet"), QStringList({"三班倒"}));
    EXPECT_EQ(Rows("select F_EmpID,F_Shift from T_Emp where F_EmpID like 'P%' order by F_EmpID"),
              QStringList({"P01|三班倒", "P02|三班倒", "P03|两班倒三"}));
}
