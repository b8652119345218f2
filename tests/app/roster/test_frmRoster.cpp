/*
 * Tests the roster editor frmRoster, which edits one month's shift roster in T_Roster on a
 * calendar board of day cells. A roster has a scope: the whole company, a rotation code, a
 * department or one employee. Open builds the editor and records each EForEdit with its edit flag
 * but does not show it, so a modify test can set the mIN_ inputs before Show builds the board from
 * them. The tests drive the month box, cell presses, the weekday and cycle fill dialogs through
 * ModalDriver, and the save paths (buttons, F2, F3, Esc). They then read T_Roster back, sometimes
 * through a second connection.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "RosterTest.h"
#include "roster/frmRoster.h"
#include "roster/modRoster.h"
#include "shell/frmEmpL.h"
#include "shell/modPub.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "vbrt/Vb.h"

using testsupport::requireChild;

namespace {

// The 40 values of the roster editor's EForEdit.
struct Saved {
    // Index 0..5 holds the month, type, rotation code, department, employee and roster number;
    // 6..36 the 31 days; and 37..39 the rotation code, department and employee names. count keeps
    // the list size so a test can check it is 40.
    explicit Saved(const QVariantList& v)
        : FsclMonth(v.value(0).toString()),
          Type(v.value(1).toString()),
          RostCode(v.value(2).toString()),
          Dept(v.value(3).toString()),
          EmpID(v.value(4).toString()),
          RosterNum(v.value(5).toInt()),
          RostCodeName(v.value(37).toString()),
          DeptName(v.value(38).toString()),
          EmpName(v.value(39).toString()),
          count(v.size()) {
        for (int i = 6; i < 37; ++i) Days << v.value(i).toString();
    }
    QString FsclMonth, Type, RostCode, Dept, EmpID;
    int RosterNum;
    QStringList Days;
    QString RostCodeName, DeptName, EmpName;
    int count;
};

class RosterEditorTest : public RosterTest {
protected:
    // An editor shown as the list shows it, recording every EForEdit.
    frmRoster& Open(bool isEdit = false) {
        // Any earlier editor is destroyed here. saved keeps growing across Opens within one test.
        editor = std::make_unique<frmRoster>();
        editor->mIN_ISSENDMSG = true;
        editor->mIN_ISEDIT = isEdit;
        QObject::connect(editor.get(), &frmRoster::EForEdit, editor.get(),
                         [this](bool isEdit, const QVariantList& v) {
                             saved.push_back({isEdit, Saved(v)});
                         });
        // The editor is returned unshown; callers set its mIN_ inputs before calling Show.
        return *editor;
    }
    void Show() { editor->show(); }
    template <class T>
    T* Child(const char* name) {
        return requireChild<T>(editor.get(), QString::fromLatin1(name));
    }
    QGroupBox* Board() { return Child<QGroupBox>("fraPlan"); }
    void SetMonth(const QString& ym) { Child<QLineEdit>("txtYM")->setText(ym); }
    // part picks which label of a cell is pressed: imgPlan is the cell, lblDay the day number and
    // lblShift the shift text. All are named with the cell's 0-based index.
    void Press(int cell, const char* part = "imgPlan") {
        QTest::mousePress(requireChild<QLabel>(Board(), QStringLiteral("%1_%2").arg(part).arg(cell)),
                          Qt::LeftButton);
    }
    // Ticks "click to place" and places shift into the given cells.
    void Place(const QString& shift, std::initializer_list<int> cells) {
        Child<QCheckBox>("chkMod")->setChecked(true);
        Choose(Child<QComboBox>("cboShift"), shift);
        for (int c : cells) Press(c);
    }
    // Returns 31 values, with day d at index d-1. Unset days read back empty.
    QStringList StoredDays(int num) {
        QStringList cols;
        for (int d = 1; d <= 31; ++d) cols << QStringLiteral("F_D%1").arg(d);
        return Rows(QStringLiteral("select %1 from T_Roster where ROSTER_NUM=%2")
                        .arg(cols.join(','), QString::number(num)))
            .value(0)
            .split('|');
    }

    std::unique_ptr<frmRoster> editor;
    std::vector<std::pair<bool, Saved>> saved;
};

TEST_F(RosterEditorTest, NewEditorOpensOnTheCurrentMonthAsACompanyRosterWithAnEmptyBoard) {
    Open();
    Show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(editor->windowTitle(), "轮值表设定");
    EXPECT_EQ(Child<QLineEdit>("txtYM")->text(), today.toString("yyyyMM"));
    EXPECT_TRUE(Child<QRadioButton>("optAll")->isChecked());
    EXPECT_FALSE(Child<QComboBox>("cboDept")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("cmdSel")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("cmdSaveNew")->isEnabled());
    // No shift is preselected, even though 公休 is the first entry of the list.
    EXPECT_EQ(Child<QComboBox>("cboShift")->currentIndex(), -1);
    EXPECT_EQ(Child<QComboBox>("cboShift")->itemText(0), "公休");
    EXPECT_EQ(CellCount(Board()), today.daysInMonth());
    // As on the plan board, column 0 is Sunday, because dayOfWeek % 7 maps Sunday's 7 to 0.
    EXPECT_EQ(Column(Board(), 0), QDate(today.year(), today.month(), 1).dayOfWeek() % 7);
    EXPECT_EQ(Shifts(Board(), today.daysInMonth()), QStringList(today.daysInMonth(), QString()));
    EXPECT_FALSE(editor->Dirty());
    // The global gMonthDays follows the board's month.
    EXPECT_EQ(gMonthDays, today.daysInMonth());
    testsupport::SaveScreenshot(editor.get(), "frmRoster");
}

TEST_F(RosterEditorTest, BoardIsACalendarOfTheMonthInTheBox) {
    Open();
    Show();
    struct Case {
        const char* ym;
        int cells;
        int firstColumn;
        int lastRow;
    } cases[] = {
        {"202602", 28, 0, 3},  // February 2026 begins on a Sunday: four full rows
        {"202402", 29, 4, 4},  // leap year
        {"202508", 31, 5, 5},  // a 31-day month that begins on a Friday takes six rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ym);
        SetMonth(c.ym);
        EXPECT_EQ(CellCount(Board()), c.cells);
        EXPECT_EQ(Column(Board(), 0), c.firstColumn);
        EXPECT_EQ(requireChild<QLabel>(Board(), QStringLiteral("lblDay_%1").arg(c.cells - 1))->text(),
                  QString::number(c.cells));
        auto* last = requireChild<QLabel>(Board(), QStringLiteral("imgPlan_%1").arg(c.cells - 1));
        // A row's top is 560 twips plus 660 twips per row (a 600 cell and a 60 gap). For August
        // 2025, last row 5 gives 560 + 5*660 = 3860 twips.
        EXPECT_EQ(last->y(), ui::TwipsToPixels(560 + c.lastRow * (600 + 60)));
        // Even six rows must fit inside the editor.
        EXPECT_TRUE(Board()->geometry().bottom() < editor->height());
    }
    // A month part outside 01-12 or a text of another length leaves the board alone.
    for (const char* bad : {"202613", "202600", "20263"}) {
        SetMonth(bad);
        // The board keeps the 31 cells of the last good month, 202508.
        EXPECT_EQ(CellCount(Board()), 31) << bad;
    }
}

TEST_F(RosterEditorTest, ClicksMoveTheMarkerAndPlaceTheChosenShiftOnlyWhileTicked) {
    Open();
    Show();
    // This press is made without the tick, so it only moves the marker.
    Press(3);
    EXPECT_TRUE(Child<QLabel>("imgTemp")->isVisible());
    EXPECT_EQ(Child<QLabel>("imgTemp")->geometry(), requireChild<QLabel>(Board(), "imgPlan_3")->geometry());
    EXPECT_FALSE(editor->Dirty());

    Place("夜班", {0});
    Press(1, "lblDay");    // a press on the day number acts on its cell
    Press(2, "lblShift");  // and so does a press on the shift text
    // Cells 0..2 carry the shift and cell 3, never pressed, stays empty.
    EXPECT_EQ(Shifts(Board(), 4), QStringList({"夜班", "夜班", "夜班", ""}));
    EXPECT_TRUE(editor->Dirty());
}

TEST_F(RosterEditorTest, TickedClickBeforeAnyShiftIsChosenEmptiesTheDay) {
    Open();
    Show();
    Child<QCheckBox>("chkMod")->setChecked(true);
    Choose(Child<QComboBox>("cboShift"), "早班");
    Press(0);
    // Index -1 clears the choice, so the next ticked press empties the day it had set.
    Child<QComboBox>("cboShift")->setCurrentIndex(-1);
    Press(0);
    EXPECT_EQ(Shifts(Board(), 1), QStringList({""}));
}

TEST_F(RosterEditorTest, ChoosingAShiftAloneMakesTheRosterDirty) {
    Open();
    Show();
    Choose(Child<QComboBox>("cboShift"), "中班");
    EXPECT_TRUE(editor->Dirty());
}

TEST_F(RosterEditorTest, WeekdayFillSetsEveryDayByItsWeekday) {
    Open();
    Show();
    SetMonth("202503");  // March 2025 begins on a Saturday
    testsupport::ModalDriver driver([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "按星期设置班次");
        Choose(requireChild<QComboBox>(w, "cboShift_0"), "公休");
        Choose(requireChild<QComboBox>(w, "cboShift_1"), "早班");
        // Saturdays: no choice, so they are emptied
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    Child<QPushButton>("cmdWeek")->click();
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    const QStringList days = Shifts(Board(), 31);
    for (int d = 1; d <= 31; ++d) {
        // With 1 March 2025 a Saturday, day 1 expects empty, day 2 公休 and day 3 早班.
        const int w = QDate(2025, 3, d).dayOfWeek();  // 7 = Sunday
        const QString want = w == 7 ? "公休" : (w == 6 ? "" : "早班");
        EXPECT_EQ(days[d - 1], want) << "day " << d;
    }
    EXPECT_TRUE(editor->Dirty());
}

TEST_F(RosterEditorTest, CancelledFillLeavesTheBoardClean) {
    Open();
    Show();
    // The first modal is the weekly fill, cancelled; Then handles the cycle fill that follows.
    testsupport::ModalDriver driver([&](QWidget* w) { requireChild<QPushButton>(w, "cmdCancel")->click(); });
    driver.Then([&](QWidget* w) {
        // A cycle fill confirmed without a length changes nothing either.
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    Child<QPushButton>("cmdWeek")->click();
    Child<QPushButton>("cmdCyc")->click();
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_FALSE(editor->Dirty());
    // Neither dialog changed a cell or made the editor dirty.
    EXPECT_EQ(Shifts(Board(), 28), QStringList(28, QString()));
}

TEST_F(RosterEditorTest, CycleFillRepeatsFromTheFirstDay) {
    struct Case {
        QString keys;  // typed into the length box
        int length;
    } cases[] = {{"7", 7}, {"3", 3}, {"1", 1}, {"25", 5}, {"10", 10}};
    const QStringList shifts = {"早班", "中班", "夜班", "公休", "早班",
                                "中班", "夜班", "公休", "早班", "夜班"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        Open();
        Show();
        SetMonth("202501");
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* days = requireChild<QLineEdit>(w, "txtDays");
            QTest::keyClicks(days, c.keys);
            EXPECT_EQ(days->text().toInt(), c.length);
            for (int i = 0; i < 10; ++i) {
                auto* list = requireChild<QComboBox>(w, QStringLiteral("cboShift_%1").arg(i));
                // Only the first length lists are enabled; the rest stay disabled.
                EXPECT_EQ(list->isEnabled(), i < c.length);
                if (i < c.length) Choose(list, shifts[i]);
            }
            requireChild<QPushButton>(w, "cmdOK")->click();
        });
        Child<QPushButton>("cmdCyc")->click();
        ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
        const QStringList days = Shifts(Board(), 31);
        // Day d gets shifts[(d-1) % length]. With length 3, day 4 is 早班 again and day 5 中班.
        for (int d = 1; d <= 31; ++d) EXPECT_EQ(days[d - 1], shifts[(d - 1) % c.length]) << "day " << d;
    }
}

// A length the ten lists cannot hold is refused as out of range, however many its digits; a text that is no
// whole number ("3.", typed: the box takes a point) as no number; blanks alone (a paste of them puts nothing
// in the box) as no length, which fills nothing. The dialog stays open after a refusal and the board is
// untouched.
TEST_F(RosterEditorTest, ACycleLengthIsRefusedByTheDialogForWhatItIs) {
    const QString range = QStringLiteral("一个周期的天数应在1到10之间！");
    const QString notWhole = QStringLiteral("一个周期的天数只能输入整数，不能输入小数、字母或其他字符！");
    const struct {
        QString typed, pasted;
        QString told;  // empty: taken
    } cases[] = {
        {QStringLiteral("0"), {}, range},           {{}, QStringLiteral("12"), range},
        {{}, QStringLiteral("99999999999"), range}, {QStringLiteral("3."), {}, notWhole},
        {{}, QStringLiteral("-3"), notWhole},       {{}, QStringLiteral("\u3000"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.typed + c.pasted).toStdString());
        Open();
        Show();
        boxes.Clear();
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* days = requireChild<QLineEdit>(w, "txtDays");
            days->setFocus();
            QTest::keyClicks(days, c.typed);
            if (!c.pasted.isEmpty()) {
                QApplication::clipboard()->setText(c.pasted);
                QTest::keyClick(days, Qt::Key_V, Qt::ControlModifier);
            }
            // The box ends up holding the typed text plus the pasted text after TrimKeyBlanks. In
            // the ideographic-space case that is empty, so the dialog closes with no box.
            ASSERT_EQ(days->text(), c.typed + vb::TrimKeyBlanks(c.pasted));
            requireChild<QPushButton>(w, "cmdOK")->click();
            // An empty told means the length is taken and the dialog has closed. Otherwise the
            // dialog must still be open, and it is cancelled.
            if (c.told.isEmpty()) {
                EXPECT_FALSE(w->isVisible());
                return;
            }
            EXPECT_TRUE(w->isVisible());
            requireChild<QPushButton>(w, "cmdCancel")->click();
        });
        Child<QPushButton>("cmdCyc")->click();
        ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
        EXPECT_EQ(boxes.Prompts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        // No case, refused or empty, leaves the editor dirty.
        EXPECT_FALSE(editor->Dirty());
    }
}

TEST_F(RosterEditorTest, CompanyRosterIsStoredWithEmptyDaysAfterTheMonthEnd) {
    Open();
    Show();
    SetMonth("202504");
    // April 2025 has 30 days, so cells 0 and 29 are its first and last days.
    Place("早班", {0, 29});
    Child<QPushButton>("cmdSaveClose")->click();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(
        Rows("select ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS from T_Roster"),
        QStringList({"1|202504|1|0||0|0"}));
    const QStringList days = StoredDays(1);
    EXPECT_EQ(days[0], "早班");
    EXPECT_EQ(days[29], "早班");
    // Day 31, which April lacks, is stored empty.
    EXPECT_EQ(days[30], "");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FALSE(saved[0].first);
    EXPECT_EQ(saved[0].second.RosterNum, 1);
    EXPECT_EQ(saved[0].second.Type, "1");
    EXPECT_EQ(saved[0].second.Days.size(), 31);
    EXPECT_EQ(saved[0].second.count, 40);
    // EForEdit reports the unused department and rotation code as empty, though the row stores
    // them as 0.
    EXPECT_TRUE(saved[0].second.Dept.isEmpty() && saved[0].second.RostCode.isEmpty());
}

TEST_F(RosterEditorTest, FebruaryOfACommonYearStoresNothingAfterDay28) {
    Open();
    Show();
    SetMonth("202502");
    Place("夜班", {27});
    Child<QPushButton>("cmdSaveClose")->click();
    const QStringList days = StoredDays(1);
    EXPECT_EQ(days[27], "夜班");
    // Days 29..31 of a common-year February are stored empty.
    EXPECT_EQ(days.mid(28), QStringList({"", "", ""}));
}

TEST_F(RosterEditorTest, ScopesOfOneMonthAreSeparateRowsAndReportTheirIdsAndNames) {
    struct Case {
        const char* option;
        const char* list;
        QString entry;
        QString row;  // ROST_TYPE|DEPT_ID|EMP_ID|ROST_CODE
    } cases[] = {
        {"optAll", nullptr, {}, "1|0||0"},
        {"optRostCode", "cboRostCode", "乙组", "2|0||8"},
        {"optDept", "cboDept", "财务部", "3|2||0"},
        {"optEmpID", "cboEmpID", "E02 | 李四", "4|0|E02|0"},
    };
    QStringList want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Open();
        Show();
        SetMonth("202611");
        Child<QRadioButton>(c.option)->setChecked(true);
        // Employee entries read "id | name", and the id alone is stored.
        if (c.list) Choose(Child<QComboBox>(c.list), c.entry);
        Place("中班", {4});
        Child<QPushButton>("cmdSaveClose")->click();
        EXPECT_EQ(boxes.Count(), 0);
        // Each scope saves without an overwrite box, so one month holds four separate rows.
        want << c.row;
    }
    EXPECT_EQ(Rows("select ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE from T_Roster order by ROSTER_NUM"), want);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1].second.RostCode, "8");
    EXPECT_EQ(saved[1].second.RostCodeName, "乙组");
    EXPECT_EQ(saved[2].second.Dept, "2");
    EXPECT_EQ(saved[2].second.DeptName, "财务部");
    EXPECT_EQ(saved[3].second.EmpID, "E02");
    EXPECT_EQ(saved[3].second.EmpName, "李四");
    // Roster numbers run 1..4, each save taking the next number.
    EXPECT_EQ(saved[3].second.RosterNum, 4);
}

TEST_F(RosterEditorTest, ExistingRosterOfTheSameScopeIsOverwrittenOnlyWhenConfirmed) {
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS,F_D1) "
        "values(5,'202611','1',0,'',0,160,'夜班')");
    Open();
    Show();
    SetMonth("202611");
    Place("早班", {0});
    // Answering 否 keeps the editor open and dirty and leaves the stored row as it was.
    boxes.Answer(ui::vbNo);
    Child<QPushButton>("cmdSaveClose")->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "202611的这种排班方式已经存在，要覆盖吗？");
    EXPECT_EQ(boxes.Last().buttons, ui::vbYesNo);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->Dirty());
    EXPECT_EQ(StoredDays(5)[0], "夜班");

    boxes.Answer(ui::vbYes);
    Child<QPushButton>("cmdSaveClose")->click();
    // Answering 是 reuses number 5 and rewrites the row from the board, so MON_WORK_HOURS falls
    // from 160 to 0.
    EXPECT_EQ(Rows("select ROSTER_NUM,MON_WORK_HOURS,F_D1 from T_Roster"), QStringList({"5|0|早班"}));
    ASSERT_EQ(saved.size(), 1u);
    // The overwrite is reported as an edit.
    EXPECT_TRUE(saved[0].first);
    EXPECT_EQ(saved[0].second.RosterNum, 5);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(RosterEditorTest, SaveAndNewAfterAnOverwriteAddsTheNextRosterAsNew) {
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS) "
        "values(5,'209901','1',0,'',0,0)");
    Open();
    Show();
    SetMonth("209901");
    Place("早班", {0});
    boxes.Answer(ui::vbYes);
    Child<QPushButton>("cmdSaveNew")->click();
    // After the overwrite, save-and-new leaves a clean board. The next roster is then stored as
    // number 6 and reported as new, so the overwrite does not carry over.
    EXPECT_FALSE(editor->Dirty());
    // the next roster: another month, same scope
    SetMonth("209902");
    Place("中班", {1});
    Child<QPushButton>("cmdSaveNew")->click();
    EXPECT_EQ(Rows("select ROSTER_NUM,FSCL_MONTH,F_D1,F_D2 from T_Roster order by ROSTER_NUM"),
              QStringList({"5|209901|早班|", "6|209902||中班"}));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].first);
    EXPECT_FALSE(saved[1].first);
}

TEST_F(RosterEditorTest, ScopeWithoutAChosenEntryFailsAndWritesNothing) {
    Open();
    Show();
    Child<QRadioButton>("optDept")->setChecked(true);
    // The department scope is chosen but its entry is cleared.
    Child<QComboBox>("cboDept")->setCurrentIndex(-1);
    Place("早班", {0});
    Child<QPushButton>("cmdSaveClose")->click();
    ASSERT_EQ(boxes.Count(), 1);
    // The failure is told under the editor's title, and nothing is written.
    EXPECT_TRUE(boxes.Last().prompt.startsWith("保存未成功！\r\n\r\n"));
    EXPECT_EQ(boxes.Last().title, "轮值表设定");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(Rows("select * from T_Roster").isEmpty());
}

TEST_F(RosterEditorTest, EmployeeRosterWithoutAnEmployeeIsStoredWithAnEmptyId) {
    Open();
    Show();
    Child<QRadioButton>("optEmpID")->setChecked(true);
    // Only the employee scope enables the picker button.
    EXPECT_TRUE(Child<QPushButton>("cmdSel")->isEnabled());
    Place("早班", {0});
    Child<QPushButton>("cmdSaveClose")->click();
    // With no employee chosen, the roster is still stored, with an empty EMP_ID.
    EXPECT_EQ(Rows("select ROST_TYPE,EMP_ID from T_Roster"), QStringList({"4|"}));
}

TEST_F(RosterEditorTest, EmptyMonthBoxIsRequired) {
    Open();
    Show();
    Place("早班", {0});
    // The month is blanked after the cell was placed.
    SetMonth("  ");
    Child<QPushButton>("cmdSaveClose")->click();
    ASSERT_GE(boxes.Count(), 1);
    // Only the last box is checked, since others may be shown before it.
    EXPECT_EQ(boxes.Calls().back().prompt, "年月(YYYYMM):不能为空，请输入！");
    EXPECT_TRUE(Rows("select * from T_Roster").isEmpty());
}

TEST_F(RosterEditorTest, ModifyingLoadsTheStoredRosterAndLocksMonthAndScope) {
    Exec(
        "insert into "
        "T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS,F_D1,F_D30,F_D31) "
        "values(9,'202604','3',1,'',0,176,'早班','夜班','夜班')");
    frmRoster& e = Open(true);
    // These inputs describe row 9: a department roster (type 3) of department 1.
    e.mIN_ROSTERID = 9;
    e.mIN_FSCLMONTH = "202604";
    e.mIN_ROSTTYPE = "3";
    e.mIN_DEPTID = "1";
    e.mIN_EMPID = "";
    e.mIN_ROSTCODE = "0";
    Show();
    EXPECT_EQ(Child<QLineEdit>("txtYM")->text(), "202604");
    // When modifying, the month box is locked.
    EXPECT_FALSE(Child<QLineEdit>("txtYM")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>("optDept")->isChecked());
    EXPECT_EQ(Child<QComboBox>("cboDept")->currentText(), "生产部");
    for (const char* name : {"optAll", "optDept", "cboDept", "cmdSelYM", "cmdSaveNew"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    // April has 30 cells, so stored day 31 is not on the board.
    EXPECT_EQ(CellCount(Board()), 30);
    EXPECT_EQ(Shifts(Board(), 30).first(), "早班");
    EXPECT_EQ(Shifts(Board(), 30).last(), "夜班");

    QTest::keyClick(editor.get(), Qt::Key_F3);  // no save and new while modifying
    EXPECT_TRUE(editor->isVisible());
    Place("中班", {1});
    // F2 from the shift list saves and closes.
    QTest::keyClick(Child<QComboBox>("cboShift"), Qt::Key_F2);
    EXPECT_FALSE(editor->isVisible());
    // What the editor does not show (the monthly hours, a 31st day of April) stays as stored.
    EXPECT_EQ(Rows("select ROSTER_NUM,ROST_TYPE,DEPT_ID,MON_WORK_HOURS,F_D1,F_D2,F_D30,F_D31 from T_Roster"),
              QStringList({"9|3|1|176|早班|中班|夜班|夜班"}));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].first);
    // EForEdit names the department the roster was loaded with.
    EXPECT_EQ(saved[0].second.DeptName, "生产部");
}

TEST_F(RosterEditorTest, ModifyingARosterWhoseEmployeeOrDepartmentIsNoLongerListedKeepsItsScope) {
    // The employee E77 and the department 42 were deleted after their rosters were made.
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,F_D1) "
        "values(3,'202604','4',0,'E77',0,'早班')");
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,F_D1) "
        "values(4,'202604','3',42,'',0,'早班')");
    struct Case {
        int number;
        const char* type;
        const char* dept;
        const char* emp;
    } cases[] = {{3, "4", "0", "E77"}, {4, "3", "42", ""}};
    // Each pass modifies one of the two rosters whose employee or department is gone, and expects
    // a silent save that keeps type, department and employee.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        boxes.Clear();
        frmRoster& e = Open(true);
        e.mIN_ROSTERID = c.number;
        e.mIN_FSCLMONTH = "202604";
        e.mIN_ROSTTYPE = c.type;
        e.mIN_DEPTID = c.dept;
        e.mIN_EMPID = c.emp;
        e.mIN_ROSTCODE = "0";
        Show();
        Place("中班", {1});
        QTest::keyClick(Child<QComboBox>("cboShift"), Qt::Key_F2);
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(
            Rows(QStringLiteral("select ROST_TYPE,DEPT_ID,EMP_ID,F_D1,F_D2 from T_Roster where ROSTER_NUM=%1")
                     .arg(c.number)),
            QStringList(QStringLiteral("%1|%2|%3|早班|中班").arg(c.type, c.dept, c.emp)));
    }
}

TEST_F(RosterEditorTest, CloseAsksOnlyWhenChanged) {
    Open();
    Show();
    // Closing with no change asks nothing.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(editor->isVisible());

    Open();
    Show();
    Place("早班", {0});
    // 否 to the save question closes the editor without storing.
    boxes.Answer(ui::vbNo);
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "数据有改变，是否保存？");
    EXPECT_EQ(boxes.Last().title, "轮值表设定");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(Rows("select * from T_Roster").isEmpty());
}

TEST_F(RosterEditorTest, MonthBoxDropsLettersAndRefusesBadMonthsWhenLeft) {
    Open();
    Show();
    QApplication::setActiveWindow(editor.get());
    auto* ym = Child<QLineEdit>("txtYM");
    ym->clear();
    // Non-digits are dropped as they are typed, leaving "202507".
    QTest::keyClicks(ym, "20x25a0B7");
    EXPECT_EQ(ym->text(), "202507");
    struct Case {
        const char* text;
        const char* message;  // empty: accepted
    } cases[] = {
        {"20251", "正确的年月(如200311)的长度为6。"},
        {"202513", "正确的月份数不能大于12"},
        {"2025-1", "请输入正确的年月(如200311)"},
        {"202500", "正确的月份数应在01到12之间"},
        {"202512", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        ym->setFocus();
        ym->setText(c.text);
        // Moving focus to the shift list triggers the month check. A refusal shows one OK-only box
        // and puts focus back on the month box.
        Child<QComboBox>("cboShift")->setFocus();
        // An empty message marks the month as accepted.
        if (*c.message) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt, c.message);
            EXPECT_EQ(boxes.Last().title, "轮值表设定");
            EXPECT_EQ(boxes.Last().buttons, ui::vbOKOnly);
            EXPECT_TRUE(ym->hasFocus());
        } else {
            EXPECT_EQ(boxes.Count(), 0);
        }
    }
}

TEST_F(RosterEditorTest, QuotesInNamesAndEntriesSimplySave) {
    Exec("insert into T_Shift(F_Name) values('O''Neil')");
    AddEmployee("E'9", "O'Hara", "生产部");
    Open();
    Show();
    Child<QRadioButton>("optEmpID")->setChecked(true);
    Choose(Child<QComboBox>("cboEmpID"), "E'9 | O'Hara");
    Place("O'Neil", {0});
    Child<QPushButton>("cmdSaveNew")->click();
    EXPECT_EQ(Rows("select EMP_ID,F_D1 from T_Roster"), QStringList({"E'9|O'Neil"}));
    // A second roster of the same employee and month is found by the existence test.
    Place("O'Neil", {1});
    boxes.Answer(ui::vbNo);
    Child<QPushButton>("cmdSaveNew")->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.endsWith("的这种排班方式已经存在，要覆盖吗？"));
}

}  // namespace

namespace {

TEST_F(RosterEditorTest, CalendarPicksTheMonthAndCancelLeavesIt) {
    Open();
    Show();
    auto* ym = Child<QLineEdit>("txtYM");
    // The first calendar picks July 2030 and confirms; the second, from the Then below, is
    // cancelled.
    testsupport::ModalDriver driver([&](QWidget* w) {
        requireChild<QLineEdit>(w, "txtYear")->setText("2030");
        requireChild<QLineEdit>(w, "txtMonth")->setText("7");
        requireChild<QToolButton>(w, "ImgOk")->click();
    });
    driver.Then([&](QWidget* w) { requireChild<QToolButton>(w, "ImgCancel")->click(); });
    Child<QPushButton>("cmdSelYM")->click();
    EXPECT_EQ(ym->text(), "203007");
    // The hidden box holds a date that starts with the picked year and month.
    EXPECT_TRUE(Child<QLineEdit>("txtYMHide")->text().startsWith("2030-07-"));
    // July has 31 cells.
    EXPECT_EQ(CellCount(Board()), 31);
    ym->setText("203102");
    Child<QPushButton>("cmdSelYM")->click();
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    // Cancel leaves the typed month in place.
    EXPECT_EQ(ym->text(), "203102");
}

TEST_F(RosterEditorTest, EmployeePickerChoosesTheEmployeeEntry) {
    Open();
    Show();
    Child<QRadioButton>("optEmpID")->setChecked(true);
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* box = requireChild<QLineEdit>(w, "txtEdit");
        box->setText("王五");  // a whole name
        // SearchEmployees runs the search for the typed name before Command1_0 confirms the
        // result.
        static_cast<frmEmpL*>(w)->SearchEmployees();
        requireChild<QPushButton>(w, "Command1_0")->click();
    });
    Child<QPushButton>("cmdSel")->click();
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    // The chosen employee appears as the "id | name" entry.
    EXPECT_EQ(Child<QComboBox>("cboEmpID")->currentText(), "E03 | 王五");
    frmEmpL::Unload();
}

// Also when the month is all that was typed: a month not yet whole is a change the save tests, not
// nothing to save.
TEST_F(RosterEditorTest, F2RefusesAMonthThatIsNoMonthAndWritesNothing) {
    Open();
    Show();
    QApplication::setActiveWindow(editor.get());
    auto* ym = Child<QLineEdit>("txtYM");
    const struct {
        const char* ym;
        const char* message;
    } cases[] = {{"20263", "正确的年月(如200311)的长度为6。"},
                 {"202600", "正确的月份数应在01到12之间"},
                 {"202613", "正确的月份数不能大于12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ym);
        boxes.Clear();
        ym->setFocus();
        // Ctrl+A selects the whole box so that the typed month replaces it.
        QTest::keyClick(ym, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ym, c.ym);
        // F2 pressed in the month box checks the month first. A refusal shows one box and returns
        // focus to the box.
        QTest::keyClick(ym, Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.startsWith("正确的")) << boxes.Last().prompt.toStdString();
        EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Last().title, "轮值表设定");
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(ym->hasFocus());
    }
    EXPECT_TRUE(Rows("select * from T_Roster").isEmpty());
    // A month the box takes saves on F2 and closes.
    boxes.Clear();
    QTest::keyClick(ym, Qt::Key_A, Qt::ControlModifier);
    // An accepted month followed by a placed shift is saved by F2, which then closes the editor.
    QTest::keyClicks(ym, "202612");
    Place("中班", {1});
    EXPECT_EQ(ym->text(), "202612");
    QTest::keyClick(ym, Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Rows("select FSCL_MONTH,F_D2 from T_Roster"), QStringList({"202612|中班"}));
}

TEST_F(RosterEditorTest, SaveAndNewLeavesTheFocusWhereItWas) {
    Open();
    Show();
    QApplication::setActiveWindow(editor.get());
    SetMonth("209901");
    Place("早班", {0});
    auto* shifts = Child<QComboBox>("cboShift");
    shifts->setFocus();
    // F3 saves and starts a new roster; focus stays on the shift list.
    QTest::keyClick(shifts, Qt::Key_F3);
    EXPECT_EQ(Rows("select FSCL_MONTH,F_D1 from T_Roster"), QStringList({"209901|早班"}));
    EXPECT_FALSE(editor->Dirty());
    EXPECT_TRUE(shifts->hasFocus());
}

}  // namespace

// A shift name wider than its cell stays inside the cell: a press on the next day's cell changes that day.
TEST_F(RosterEditorTest, ALongShiftNameDoesNotCatchThePressesOfTheNextDay) {
    const QString longName = QStringLiteral("夜班长名字一二三四");
    Exec(QStringLiteral("insert into T_Shift(F_Name) values('%1')").arg(longName));
    Open();
    Show();
    QApplication::setActiveWindow(editor.get());
    auto* month = Child<QLineEdit>("txtYM");
    month->setFocus();
    QTest::keyClick(month, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(month, "200403");  // the 11th is a Thursday: the 12th stands right of it
    ASSERT_EQ(CellCount(Board()), 31);
    // The 11th is not in the last column, so the 12th's cell stands to its right in the same row.
    ASSERT_LT(Column(Board(), 10), 6);

    Place(longName, {10});
    auto* label11 = requireChild<QLabel>(Board(), "lblShift_10");
    auto* cell11 = requireChild<QLabel>(Board(), "imgPlan_10");
    auto* cell12 = requireChild<QLabel>(Board(), "imgPlan_11");
    // The long name's label lies within its own cell's left and right edges.
    EXPECT_LE(label11->geometry().right(), cell11->geometry().right());
    EXPECT_GE(label11->x(), cell11->x());

    // Where the user presses: the left part of the 12th's cell, at the height of the shift labels. The
    // window delivers the press to whatever is shown there.
    Choose(Child<QComboBox>("cboShift"), QStringLiteral("早班"));
    // A point 3 pixels into the 12th's cell, at the height of the shift labels.
    const QPoint at(cell12->x() + 3, label11->y() + label11->height() / 2);
    // childAt returns the topmost child at that point, which is what a real press there would
    // reach.
    QWidget* target = Board()->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(Board(), at));
    // Day 11 keeps the long name and day 12 gets 早班.
    EXPECT_EQ(Shifts(Board(), 12).mid(10), (QStringList{longName, QStringLiteral("早班")}));
}

namespace {

// Shifts '晚班 ' and ' 晚班' are two stored shifts (an older database): days left alone are saved back as
// stored, and each can be chosen and placed as itself. Read back by a second connection.
TEST_F(RosterEditorTest, DayCodesDifferingOnlyByBlanksAreSavedAndPlacedExactly) {
    Exec("insert into T_Shift(F_Name) values('晚班 ')");
    Exec("insert into T_Shift(F_Name) values(' 晚班')");
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,F_D1,F_D2,F_D3) "
        "values(9,'202604','1',0,'',0,'晚班 ',' 晚班','早班')");
    frmRoster& e = Open(true);
    e.mIN_ROSTERID = 9;
    e.mIN_FSCLMONTH = "202604";
    // Only the number, month and type are set; the other scope inputs keep their defaults.
    e.mIN_ROSTTYPE = "1";
    Show();
    // Day 3 becomes 中班, and days 4 and 5 get the leading-blank and trailing-blank names.
    Place("中班", {2});
    Place(" 晚班", {3});
    Place("晚班 ", {4});
    QTest::keyClick(Child<QComboBox>("cboShift"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
    EXPECT_FALSE(editor->isVisible());
    ado::Connection second;
    second.Open(folder->DbPath(), testsupport::TestDbKey());
    // The brackets make any leading or trailing blank visible in the read-back values.
    EXPECT_EQ(testsupport::QueryRows(second,
                                     "select '['||F_D1||']['||F_D2||']['||F_D3||']['||F_D4||']['||F_D5||']' "
                                     "from T_Roster"),
              QStringList{"[晚班 ][ 晚班][中班][ 晚班][晚班 ]"});
}

}  // namespace

// A new month typed over a set board clears the board: F3 at once, or Esc and 是, would store that month's
// roster with no shift at all. It is stored only when the user says so; nothing is stored otherwise.
TEST_F(RosterEditorTest, AMonthTypedOverASetBoardStoresAnEmptyRosterOnlyWhenConfirmed) {
    const QString ask = "202611的轮值表中没有安排任何班次。\r\n\r\n确定要保存一个空的轮值表吗？";
    const struct {
        const char* name;
        Qt::Key key;
        std::vector<int> answers;  // to the boxes in turn
        int asked;                 // boxes shown
        bool stored;
    } cases[] = {
        {"F3, 否", Qt::Key_F3, {ui::vbNo}, 1, false},
        {"Esc, 是, 否", Qt::Key_Escape, {ui::vbYes, ui::vbNo}, 2, false},
        {"F3, 是", Qt::Key_F3, {ui::vbYes}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from T_Roster");
        Open();
        Show();
        QApplication::setActiveWindow(editor.get());
        auto* ym = Child<QLineEdit>("txtYM");
        ym->setFocus();
        QTest::keyClick(ym, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ym, "202612");
        // The board is set under 202612; retyping the month as 202611 then clears it.
        Place("早班", {0, 1, 2, 3, 4});
        ym->setFocus();
        QTest::keyClick(ym, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ym, "202611");
        boxes.Clear();
        // Answers are queued in the order the boxes appear.
        for (int a : c.answers) boxes.Answer(a);
        QTest::keyClick(ym, c.key);
        ASSERT_EQ(boxes.Count(), c.asked);
        // In every case the last box is the empty-roster question.
        EXPECT_EQ(boxes.Last().prompt, ask);
        EXPECT_EQ(boxes.Last().title, "轮值表设定");
        // Read by another connection: what the editor's own connection would not hide.
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        const QStringList stored = testsupport::QueryRows(other, "select FSCL_MONTH,F_D1,F_D2 from T_Roster");
        EXPECT_EQ(stored, c.stored ? QStringList({"202611||"}) : QStringList());
        // The editor stays open in all three cases: F3 is save-and-new, and after Esc the final 否
        // keeps it open.
        EXPECT_TRUE(editor->isVisible());
        // The editor is destroyed before the next pass deletes the rows and opens a new one.
        editor.reset();
    }
}
