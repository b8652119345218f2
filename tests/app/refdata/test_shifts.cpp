/*
 * Tests the shift list and its editor through keys, mouse clicks and direct widget calls: adding,
 * modifying and deleting shifts, and the checks that refuse a save. The ShiftForms fixture opens
 * the list into `list` and keeps its grid in `grid`; WithEditor opens the editor as a modal and
 * hands it to the test. Editor boxes are found by object name plus a number: times are txtHour_t
 * and txtMinute_t, scan windows txtUD_i, limits txtLimit_i, and groups chkUse_g and chkIsOver_g.
 * Stored reads the saved rows back, '|'-joined and ordered by name, for comparison with the grid's
 * rows.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "RefTest.h"
#include "reference/frmShf.h"
#include "reference/frmShfE.h"
#include "support/Screens.h"
#include "terminals/UpDown.h"
#include "ui/Controls.h"

using testsupport::requireChild;

namespace {

class ShiftForms : public RefTest {
protected:
    // The list is released before RefTest::TearDown runs.
    void TearDown() override {
        list.reset();
        RefTest::TearDown();
    }

    void Open() {
        list = std::make_unique<frmShf>();
        list->resize(1000, 520);
        list->show();
        // The grid is kept for Key and for the row checks made after the editor closes.
        grid = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
    }
    // Keys go to the grid, where these tests press F3 to add, Ctrl+E to modify and Ctrl+D to
    // delete.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(grid, static_cast<Qt::Key>(key), mods);
    }
    void WithEditor(const std::function<void()>& trigger, const std::function<void(frmShfE*)>& act) {
        WithModal<frmShfE>(trigger, act);
    }

    // A night shift: period 1 from 22:00 to 06:00 the next day (30:00), overtime 06:00 to 08:00 (30, 32)
    // not in use, hidden limits 5 and 6.
    void SeedNight() {
        // Hours above 23 fall on the next day: Out1 30:00 is 06:00, and ZLIn 30 with ZLOut 32 is
        // the overtime period. Only F_Use1 is on. In1Down 60, In1Up 30 and ZLOutUp 45 come back in
        // the editor as txtUD_0, txtUD_1 and txtUD_15.
        conn.Execute(
            "insert into T_Shift(F_Name,F_Type,F_Use1,F_Use2,F_Use3,F_Use4,F_LimitIn,F_LimitOut,F_LimitCD,"
            "F_LimitZT,F_In1_H,F_In1_M,F_Out1_H,F_Out1_M,F_ZLIn_H,F_ZLIn_M,F_ZLOut_H,F_ZLOut_M,F_IsOver1,"
            "F_OverLimit,F_In1Down,F_In1Up,F_ZLOutUp) values('N1','夜班',1,0,0,0,5,6,10,0,22,0,30,0,30,0,32,"
            "0,1,15,60,30,45)");
    }

    static QLineEdit* Box(QWidget* e, const QString& name) { return requireChild<QLineEdit>(e, name); }
    // For group g, time box 2g is the start and 2g+1 the end, so the overtime group 3 uses boxes 6
    // and 7, stored as F_ZLIn_H and F_ZLOut_H.
    static QLineEdit* Hour(QWidget* e, int t) { return Box(e, QStringLiteral("txtHour_%1").arg(t)); }
    static QLineEdit* Minute(QWidget* e, int t) { return Box(e, QStringLiteral("txtMinute_%1").arg(t)); }
    // There are four windows per group, numbered 4g to 4g+3; for example, txtUD_4 is stored as
    // F_In2Down and txtUD_15 as F_ZLOutUp.
    static QLineEdit* UD(QWidget* e, int i) { return Box(e, QStringLiteral("txtUD_%1").arg(i)); }
    static QLineEdit* Limit(QWidget* e, int i) { return Box(e, QStringLiteral("txtLimit_%1").arg(i)); }
    static QCheckBox* Use(QWidget* e, int g) {
        return requireChild<QCheckBox>(e, QStringLiteral("chkUse_%1").arg(g));
    }
    static QCheckBox* Over(QWidget* e, int g) {
        return requireChild<QCheckBox>(e, QStringLiteral("chkIsOver_%1").arg(g));
    }
    // The group's eight boxes: hour, minute and two windows of both rows.
    static QList<QLineEdit*> GroupBoxes(QWidget* e, int g) {
        return {Hour(e, 2 * g), Minute(e, 2 * g), Hour(e, 2 * g + 1), Minute(e, 2 * g + 1),
                UD(e, 4 * g),   UD(e, 4 * g + 1), UD(e, 4 * g + 2),   UD(e, 4 * g + 3)};
    }
    // A group that is off has its boxes disabled and painted E0E0E0, and white when on; only the
    // RGB bits are compared, so alpha does not matter. The group's overtime check box follows the
    // same switch.
    static void ExpectGroup(QWidget* e, int g, bool enabled) {
        for (QLineEdit* box : GroupBoxes(e, g)) {
            EXPECT_EQ(box->isEnabled(), enabled) << box->objectName().toStdString();
            EXPECT_EQ(box->palette().color(QPalette::Base).rgb() & 0xFFFFFF, enabled ? 0xFFFFFFu : 0xE0E0E0u)
                << box->objectName().toStdString();
        }
        EXPECT_EQ(Over(e, g)->isEnabled(), enabled);
    }

    // Ordered by F_Name, so results with several rows come in a fixed order.
    QStringList Stored(const QString& columns) {
        return Rows("select " + columns + " from T_Shift order by F_Name");
    }

    std::unique_ptr<frmShf> list;
    // Set by Open; null until then.
    grid::FlexGrid* grid = nullptr;
};

}  // namespace

TEST_F(ShiftForms, FormatTimeShowsUsedNonZeroTimesAndKeepsHoursOfTheNextDay) {
    struct Case {
        int h, m;
        bool used;
        const char* shown;
    } cases[] = {{8, 5, true, "08:05"},  {0, 0, true, ""},  {25, 30, true, "25:30"},
                 {24, 0, true, "24:00"}, {8, 0, false, ""}, {0, 30, true, "00:30"}};
    // A used time of 0:00 shows blank while 00:30 shows, hours above 23 are kept (25:30), and an
    // unused time shows blank whatever it holds.
    for (const Case& c : cases)
        EXPECT_EQ(frmShf::FormatTime(c.h, c.m, c.used), QString::fromUtf8(c.shown)) << c.h << ":" << c.m;
    // UsedValue keeps the value only when the switch is 1, otherwise it gives 0.
    EXPECT_EQ(frmShf::UsedValue(7, 0), 0);
    EXPECT_EQ(frmShf::UsedValue(7, 1), 7);
}

TEST_F(ShiftForms, ANewNightShiftCrossingMidnightIsStoredAndAppended) {
    Open();
    EXPECT_EQ(list->windowTitle(), "班次设置");
    // 39 columns: 14 to 38 are hidden with zero width, and 13 is the last visible one.
    EXPECT_EQ(grid->Cols(), 39);
    EXPECT_EQ(grid->TextMatrix(0, 8).trimmed(), "加班起点");
    // The hidden columns keep raw values that the grid checks below read with GridRows.
    for (int c = 14; c < 39; ++c) EXPECT_EQ(grid->ColWidth(c), 0) << c;
    EXPECT_GT(grid->ColWidth(13), 0);
    for (const char* key : {"BTN_FIND", "BTN_REFRESH"})
        EXPECT_FALSE(requireChild<QAction>(list.get(), key)->isVisible()) << key;

    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmShfE* e) {
                   EXPECT_EQ(e->windowTitle(), "班次设置--添加");
                   EXPECT_TRUE(requireChild<QPushButton>(e, "cmdSaveNew")->isEnabled());
                   EXPECT_TRUE(Use(e, 0)->isChecked());
                   ExpectGroup(e, 0, true);
                   for (int g = 1; g < 4; ++g) {
                       EXPECT_FALSE(Use(e, g)->isChecked());
                       ExpectGroup(e, g, false);
                   }
                   // Limits 0 and 1 exist but are hidden in the editor.
                   EXPECT_FALSE(Limit(e, 0)->isVisible());
                   EXPECT_FALSE(Limit(e, 1)->isVisible());
                   EXPECT_TRUE(Hour(e, 0)->text().isEmpty());
                   EXPECT_FALSE(e->Dirty());
                   testsupport::SaveScreenshot(e, "frmShfE_add");

                   // The code is typed with blanks around it and is stored trimmed as N2.
                   Box(e, "txtName")->setText(" N2 ");
                   Box(e, "txtType")->setText("夜班");
                   Hour(e, 0)->setText("22");
                   Minute(e, 0)->setText("30");
                   Hour(e, 1)->setText("30");  // 06:00 the next day
                   Minute(e, 1)->setText("15");
                   // Period 2 not in use: its typed times are not kept, its windows are.
                   Hour(e, 2)->setText("9");
                   UD(e, 4)->setText("20");
                   // The overtime period keeps its times even when not in use.
                   Hour(e, 6)->setText("31");
                   Hour(e, 7)->setText("33");
                   Over(e, 0)->setChecked(true);
                   Limit(e, 2)->setText("10");
                   Limit(e, 4)->setText("2");
                   UD(e, 0)->setText("60");
                   UD(e, 15)->setText("45");
                   // Closing with save must show no message box at all.
                   Click(e, "cmdSaveClose");
               });
    EXPECT_EQ(boxes.Count(), 0);
    // Use2 and In2_H are 0 although 9 was typed, but In2Down keeps 20 from txtUD_4. ZLIn 31 and
    // ZLOut 33 stay with Use4 0. Limit 2 is stored as F_LimitCD 10 and Limit 4 as F_OverLimit 2,
    // while the hidden LimitIn stays 0.
    EXPECT_EQ(Stored("F_Name,F_Type,F_Use1,F_Use2,F_Use4,F_In1_H,F_In1_M,F_Out1_H,F_Out1_M,F_In2_H,F_ZLIn_H,"
                     "F_ZLOut_H,F_IsOver1,F_LimitCD,F_OverLimit,F_LimitIn,F_In1Down,F_In2Down,F_ZLOutUp"),
              QStringList{"N2|夜班|1|0|0|22|30|30|15|0|31|33|1|10|2|0|60|20|45"});
    // The header row plus the appended shift.
    ASSERT_EQ(grid->Rows(), 2);
    // Times show as HH:MM and unused periods stay blank; the four limits end the visible row.
    EXPECT_EQ(GridRows(grid, 13), QStringList{"N2|夜班|22:30|30:15|||||31:00|33:00|0|0|10|0"});
    // Hidden raw values: the unused period's times as 0, the use and overtime switches.
    EXPECT_EQ(GridRows(grid, 38, 14), QStringList{"22|30|30|15|0|0|0|0|0|0|0|0|31|0|33|0|1|0|0|0|1|0|0|0|2"});
}

// Hours run 0 to 47 and minutes 0 to 59. A blank code is refused. In the last case the end 07:00
// falls before the start 08:00, and the message explains writing next-day hours with 24 added.
TEST_F(ShiftForms, TimeAndCodeChecksRefuseTheSaveWithTheirMessages) {
    struct Case {
        const char* box;
        const char* text;
        const char* message;
    } cases[] = {
        {"txtHour_1", "48", "不合法的小时数，合法的小时范围为0-47"},
        {"txtHour_0", "99999", "不合法的小时数，合法的小时范围为0-47"},
        {"txtMinute_0", "60", "不合法的分钟数，合法的小时范围为0-59"},
        {"txtName", "   ", "班次编号:不能为空，请输入！"},
        {"txtHour_1", "7",
         "上下班时间1的结束时间07:00早于开始时间08:00。\r\n\r\n结束时间在第二天时，请把小时数加上24(24-"
         "47表示第二天)，"
         "例如第二天早上08:00应输入32:00。"},
    };
    Open();
    for (const Case& c : cases) {
        boxes.Clear();
        WithEditor([&] { Key(Qt::Key_F3); },
                   [&](frmShfE* e) {
                       Box(e, "txtName")->setText("D1");
                       Hour(e, 0)->setText("8");
                       Hour(e, 1)->setText("47");  // the last hour of the next day is valid
                       Box(e, c.box)->setText(QString::fromUtf8(c.text));
                       Click(e, "cmdSaveClose");
                       EXPECT_TRUE(e->isVisible()) << c.box;
                       ASSERT_EQ(boxes.Count(), 1) << c.box;
                       EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.message));
                       EXPECT_EQ(boxes.Last().title, "系统提示");
                       // Focus can only rest on an enabled box, so the focus check is limited to
                       // those.
                       if (Box(e, c.box)->isEnabled()) {
                           EXPECT_EQ(e->focusWidget(), Box(e, c.box)) << c.box;
                       }
                       // No answers the unsaved-changes question, so cmdClose leaves without
                       // saving.
                       boxes.Answer(ui::vbNo);
                       Click(e, "cmdClose");
                   });
    }
    // None of the refused saves wrote a row.
    EXPECT_TRUE(Stored("F_Name").isEmpty());
}

// Named with its box before anything is written, not told as an overflow of the save.
TEST_F(ShiftForms, ALimitBeyondSixteenBitsIsNamedAndNothingIsWritten) {
    Open();
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmShfE* e) {
                   Box(e, "txtName")->setText("D1");
                   // Limit 3 is the box the message names. 40000 is above the signed 16-bit
                   // maximum 32767, so the check names it and keeps the focus there before
                   // anything is written.
                   Limit(e, 3)->setText("40000");
                   Click(e, "cmdSaveClose");
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "早退限制必须在0到32767之间，请重新输入！");
                   EXPECT_EQ(boxes.Last().title, "系统提示");
                   EXPECT_TRUE(e->isVisible());
                   EXPECT_EQ(e->focusWidget(), Limit(e, 3));
                   boxes.Answer(ui::vbNo);
                   Click(e, "cmdClose");
               });
    EXPECT_TRUE(Stored("F_Name").isEmpty());
    // Only the header row: nothing was appended to the grid.
    EXPECT_EQ(grid->Rows(), 1);
}

TEST_F(ShiftForms, ModifyLoadsTheRowRenamesItAndCarriesTheHiddenLimits) {
    SeedNight();
    Open();
    // The stored 0 of F_LimitZT shows blank in the loaded row.
    EXPECT_EQ(GridRows(grid, 13), QStringList{"N1|夜班|22:00|30:00|||||30:00|32:00|5|6|10|"});
    WithEditor([&] { Key(Qt::Key_E, Qt::ControlModifier); },
               [&](frmShfE* e) {
                   EXPECT_EQ(e->windowTitle(), "班次设置--修改");
                   EXPECT_FALSE(requireChild<QPushButton>(e, "cmdSaveNew")->isEnabled());
                   EXPECT_EQ(Box(e, "txtName")->text(), "N1");
                   EXPECT_EQ(Hour(e, 1)->text(), "30");
                   // Group 1 is off and its stored 0 hour shows as "0".
                   EXPECT_EQ(Hour(e, 2)->text(), "0");
                   EXPECT_EQ(UD(e, 0)->text(), "60");
                   EXPECT_EQ(UD(e, 1)->text(), "30");
                   EXPECT_EQ(UD(e, 15)->text(), "45");
                   EXPECT_EQ(Limit(e, 0)->text(), "5");
                   EXPECT_TRUE(Over(e, 0)->isChecked());
                   ExpectGroup(e, 0, true);
                   ExpectGroup(e, 3, false);
                   EXPECT_FALSE(e->Dirty());
                   // F3 does nothing while modifying.
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_F3);
                   EXPECT_TRUE(e->isVisible());

                   Box(e, "txtName")->setText("N9");
                   // Limit 3 becomes 0; the hidden limits 0 and 1 must still be written back as 5
                   // and 6.
                   Limit(e, 3)->setText("0");
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
               });
    EXPECT_EQ(Stored("F_Name,F_LimitIn,F_LimitOut,F_In1_H,F_Out1_H,F_ZLOut_H,F_In1Down,F_ZLOutUp"),
              QStringList{"N9|5|6|22|30|32|60|45"});
    // The current row is rewritten in place; a limit of 0 from the editor shows as "0".
    EXPECT_EQ(GridRows(grid, 13), QStringList{"N9|夜班|22:00|30:00|||||30:00|32:00|5|6|10|0"});
}

TEST_F(ShiftForms, UseBoxesSwitchTheirGroupAndWindowBoxesTakeOnlyDigits) {
    Open();
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmShfE* e) {
                   // A click on a use box of an unchanged form switches the group and marks the change.
                   ASSERT_FALSE(e->Dirty());
                   // A real mouse press at x=5 on the check box, not a programmatic click, so the
                   // same path as a user's click runs and marks the form changed.
                   QTest::mouseClick(Use(e, 0), Qt::LeftButton, {}, QPoint(5, Use(e, 0)->height() / 2));
                   EXPECT_FALSE(Use(e, 0)->isChecked());
                   ExpectGroup(e, 0, false);
                   // The group's frame is disabled with it.
                   EXPECT_FALSE(requireChild<QWidget>(e, "fraUse_0")->isEnabled());
                   EXPECT_TRUE(e->Dirty());
                   Use(e, 0)->click();
                   ExpectGroup(e, 0, true);
                   // The boxes keep their values while switched off.
                   Hour(e, 0)->setText("8");
                   UD(e, 2)->setText("15");
                   Use(e, 0)->click();
                   EXPECT_EQ(Hour(e, 0)->text(), "8");
                   EXPECT_EQ(UD(e, 2)->text(), "15");
                   // Group 2 starts off, so one click switches it on.
                   Use(e, 2)->click();
                   ExpectGroup(e, 2, true);

                   // A letter or a sign typed into a digit box is told, never taken.
                   UD(e, 8)->clear();
                   // 'a' and '-' are dropped, each with a message: two boxes, and 12 left in the
                   // box.
                   QTest::keyClicks(UD(e, 8), "1a2-");
                   EXPECT_EQ(UD(e, 8)->text(), "12");
                   EXPECT_EQ(boxes.Count(), 2);
                   QTest::keyClick(UD(e, 8), Qt::Key_Backspace);
                   EXPECT_EQ(UD(e, 8)->text(), "1");
                   const QString hour = Hour(e, 4)->text();
                   // The hour box refuses 'x' the same way, bringing the count to 3.
                   QTest::keyClicks(Hour(e, 4), "x");
                   EXPECT_EQ(Hour(e, 4)->text(), hour);
                   EXPECT_EQ(boxes.Count(), 3);
                   boxes.Clear();
                   // The spin buttons step within 0-47.
                   Hour(e, 4)->setText("47");
                   // Stepping up from 47 stays at 47.
                   requireChild<UpDown>(e, "updHour_4")->Step(true);
                   EXPECT_EQ(Hour(e, 4)->text(), "47");

                   // The form has changed, so Escape asks whether to save; No leaves the table
                   // empty.
                   boxes.Answer(ui::vbNo);
                   QTest::keyClick(Box(e, "txtType"), Qt::Key_Escape);
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "数据有改变，是否保存？");
               });
    EXPECT_TRUE(Stored("F_Name").isEmpty());
}

TEST_F(ShiftForms, SaveAndNewEmptiesOnlyTheCodeAndDeletionRemovesRows) {
    Open();
    WithEditor([&] { Key(Qt::Key_F3); },
               [&](frmShfE* e) {
                   Box(e, "txtName")->setText("A");
                   Hour(e, 0)->setText("8");
                   Hour(e, 1)->setText("17");
                   // Save-and-new writes A and clears only the name; the end hour 17 stays for the
                   // next shift, and the form counts as unchanged.
                   Click(e, "cmdSaveNew");
                   EXPECT_TRUE(Box(e, "txtName")->text().isEmpty());
                   EXPECT_EQ(Hour(e, 1)->text(), "17");
                   EXPECT_FALSE(e->Dirty());
                   Box(e, "txtName")->setText("B");
                   // F3 inside the editor also saves and starts a new one, writing B with the kept
                   // times.
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_F3);
                   Box(e, "txtName")->setText("A");  // a code that exists
                   Click(e, "cmdSaveClose");
                   ASSERT_EQ(boxes.Count(), 1);
                   EXPECT_EQ(boxes.Last().prompt, "班次“A”已经存在，请重新输入！");
                   boxes.Answer(ui::vbNo);
                   QTest::keyClick(Box(e, "txtName"), Qt::Key_Escape);
               });
    EXPECT_EQ(Stored("F_Name,F_Out1_H"), (QStringList{"A|17", "B|17"}));
    EXPECT_EQ(GridRows(grid, 0), (QStringList{"A", "B"}));

    boxes.Clear();
    // Rows 1 and 2 as a block, removed after one confirmation.
    grid->SetRow(1);
    grid->SetRowSel(2);
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "数据删除不能恢复，您真的要删除所选的数据吗?");
    EXPECT_TRUE(Stored("F_Name").isEmpty());
    EXPECT_EQ(grid->Rows(), 1);
    // Nothing to modify or delete now.
    list->mnuEditMod_Click();
    list->mnuEditDel_Click();
    EXPECT_EQ(boxes.Count(), 1);
    ASSERT_NE(list->findChild<QAction*>("mnuPreview"), nullptr);
    testsupport::SaveScreenshot(list.get(), "frmShf");
}

// The user ends a shift in its last box (延算加班限制) and saves it for the next, by F3 there or by a click
// on 保存新增: the focus goes to the emptied name box, so the next shift's name typed lands there and the
// limit stays as typed.
TEST_F(ShiftForms, AfterSaveAndNewTheNextNameLandsInTheNameBox) {
    // Each pass starts on an emptied table with a new list.
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "保存新增 clicked" : "F3");
        conn.Execute("delete from T_Shift");
        Open();
        WithEditor([&] { Key(Qt::Key_F3); },
                   [&](frmShfE* e) {
                       e->activateWindow();
                       ASSERT_TRUE(QTest::qWaitForWindowActive(e));
                       Retype(Box(e, "txtName"), "A");
                       Retype(Hour(e, 0), "8");
                       Retype(Hour(e, 1), "17");
                       for (const char* name : {"A", "B"}) {
                           // For the second shift the name goes to whatever has focus, which must
                           // be the emptied name box.
                           if (*name == 'B') QTest::keyClicks(QApplication::focusWidget(), "B");
                           // Limit 4 is stored as F_OverLimit and is retyped before each save.
                           Retype(Limit(e, 4), "30");
                           if (click)
                               QTest::mouseClick(requireChild<QPushButton>(e, "cmdSaveNew"), Qt::LeftButton);
                           else
                               QTest::keyClick(Limit(e, 4), Qt::Key_F3);
                           EXPECT_EQ(QApplication::focusWidget(), Box(e, "txtName")) << name;
                           EXPECT_TRUE(Box(e, "txtName")->text().isEmpty());
                       }
                       EXPECT_EQ(boxes.Count(), 0);
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_Escape);
                   });
        // Both passes store two shifts, each keeping the limit 30.
        EXPECT_EQ(Stored("F_Name,F_OverLimit"), (QStringList{"A|30", "B|30"}));
        list.reset();
    }
}

TEST_F(ShiftForms, ANightPeriodIsTypedWithHoursOfTheNextDayAndOnlyGroupsInUseAreChecked) {
    Open();
    WithEditor(
        [&] { Key(Qt::Key_F3); },
        [&](frmShfE* e) {
            QApplication::setActiveWindow(e);
            // The code box holds what the column holds.
            Retype(Box(e, "txtName"), "NIGHT-SHIFT");
            EXPECT_EQ(Box(e, "txtName")->text(), "NIGHT-SHIF");
            Retype(Box(e, "txtName"), "N2");
            // A bad hour left in a group switched off does not count.
            Use(e, 1)->click();
            Retype(Hour(e, 2), "99");
            Use(e, 1)->click();
            ExpectGroup(e, 1, false);

            Retype(Hour(e, 0), "20");
            Retype(Hour(e, 1), "8");
            // An end of 08:00 before a start of 20:00 is refused with the focus left on the end
            // hour; 32, which is 08:00 the next day, is then accepted.
            QTest::keyClick(Hour(e, 1), Qt::Key_F2);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(
                boxes.Last().prompt,
                "上下班时间1的结束时间08:00早于开始时间20:00。\r\n\r\n结束时间在第二天时，请把小时数加上"
                "24(24-47表示第二天)，例如第二天早上08:00应输入32:00。");
            EXPECT_EQ(boxes.Last().title, "系统提示");
            EXPECT_TRUE(Hour(e, 1)->hasFocus());
            EXPECT_TRUE(Stored("F_Name").isEmpty());
            Retype(Hour(e, 1), "32");
            QTest::keyClick(Hour(e, 1), Qt::Key_F2);
        });
    // The one box is the earlier refusal; the second save asks nothing.
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Stored("F_Name,F_Use1,F_In1_H,F_Out1_H,F_Use2,F_In2_H"), QStringList{"N2|1|20|32|0|0"});
    // The type was never typed, so column 1 is blank.
    EXPECT_EQ(GridRows(grid, 3), QStringList{"N2||20:00|32:00"});
}

TEST_F(ShiftForms, ACodeAnotherShiftHasIsRefusedBeforeAnythingIsWritten) {
    SeedNight();
    conn.Execute("insert into T_Shift(F_Name,F_Type,F_Use1,F_In1_H,F_Out1_H) values('D1','白班',1,8,17)");
    Open();
    const QStringList before = Stored("F_Name,F_Type,F_In1_H");
    // Adding under a taken code, in another case too, and renaming a shift to another's code.
    struct Case {
        bool modify;
        const char* code;
        const char* message;
    } cases[] = {{false, "N1", "班次“N1”已经存在，请重新输入！"},
                 {false, "d1", "班次“d1”已经存在，请重新输入！"},
                 {true, "N1", "班次“N1”已经存在，请重新输入！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        boxes.Clear();
        // Ctrl+E modifies the current row, the first (D1); F3 adds.
        WithEditor([&] { c.modify ? Key(Qt::Key_E, Qt::ControlModifier) : Key(Qt::Key_F3); },
                   [&](frmShfE* e) {
                       QApplication::setActiveWindow(e);
                       if (c.modify) {
                           ASSERT_EQ(Box(e, "txtName")->text(), "D1");
                       } else {
                           Hour(e, 0)->setText("8");
                           Hour(e, 1)->setText("17");
                       }
                       Box(e, "txtName")->setText(c.code);
                       QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       EXPECT_TRUE(e->isVisible());
                       boxes.Answer(ui::vbNo);
                       Click(e, "cmdClose");
                   });
        // Closing may add the unsaved-changes question, so only the first box is checked as the
        // refusal.
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_EQ(boxes.Calls().front().prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Calls().front().title, "系统提示");
        // The table is unchanged after each refused save.
        EXPECT_EQ(Stored("F_Name,F_Type,F_In1_H"), before);
    }
}

// Duty periods follow one another: one that starts before the previous period in use ends is refused, and
// a period after midnight is typed with the hours of the next day.
TEST_F(ShiftForms, APeriodStartingBeforeThePreviousOneEndsIsRefused) {
    // Period 1 is always 20:00 to 24:00. In P1, period 2 starts at 00:30, before 24:00, and is
    // refused. In P2, period 2 stays off, so period 3 at 23:59 is compared with period 1's end and
    // refused too. P3 starts at 24:30 and P4 exactly at 24:00; both are stored.
    struct Case {
        const char* name;
        int later;         // the group typed after period 1 (1 or 2); the other stays off
        const char* from;  // its start hour and minute
        const char* fromMinute;
        const char* to;
        const char* message;  // empty: stored
    } cases[] = {
        {"P1", 1, "0", "30", "8",
         "上下班时间2的开始时间00:30早于上下班时间1的结束时间24:00。\r\n\r\n时间在第二天时，请把小时数加上"
         "24(24-47表示第二天)，例如第二天凌晨00:30应输入24:30。"},
        {"P2", 2, "23", "59", "30",  // period 2 off: period 3 follows period 1
         "上下班时间3的开始时间23:59早于上下班时间1的结束时间24:00。\r\n\r\n时间在第二天时，请把小时数加上"
         "24(24-47表示第二天)，例如第二天凌晨00:30应输入24:30。"},
        {"P3", 1, "24", "30", "32", ""},
        {"P4", 2, "24", "0", "30", ""},  // starting as the previous one ends
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        WithEditor([&] { Key(Qt::Key_F3); },
                   [&](frmShfE* e) {
                       QApplication::setActiveWindow(e);
                       Retype(Box(e, "txtName"), c.name);
                       Retype(Hour(e, 0), "20");
                       Retype(Hour(e, 1), "24");
                       QTest::mouseClick(Use(e, c.later), Qt::LeftButton, {},
                                         QPoint(5, Use(e, c.later)->height() / 2));
                       ASSERT_TRUE(Use(e, c.later)->isChecked());
                       // Group g's times are boxes 2g for the start and 2g+1 for the end.
                       const int t = 2 * c.later;
                       Retype(Hour(e, t), c.from);
                       Retype(Minute(e, t), c.fromMinute);
                       Retype(Hour(e, t + 1), c.to);
                       QTest::keyClick(Hour(e, t + 1), Qt::Key_F2);
                       if (*c.message) {
                           ASSERT_EQ(boxes.Count(), 1);
                           EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.message));
                           EXPECT_EQ(boxes.Last().title, "系统提示");
                           // Focus goes to the start hour that broke the order.
                           EXPECT_TRUE(Hour(e, t)->hasFocus());
                           EXPECT_TRUE(e->isVisible());
                           boxes.Answer(ui::vbNo);  // the close question: leave without saving
                           QTest::keyClick(Hour(e, t), Qt::Key_Escape);
                       }
                   });
        const QString stored =
            Rows(QStringLiteral("select F_Name from T_Shift where F_Name='%1'").arg(c.name)).join(QString());
        EXPECT_EQ(stored, *c.message ? QString() : QString::fromUtf8(c.name));
    }
    // P3 uses period 2 and P4 period 3; the period left off keeps 0.
    EXPECT_EQ(Stored("F_Name,F_In1_H,F_Out1_H,F_Use2,F_In2_H,F_In2_M,F_Out2_H,F_Use3,F_In3_H,F_Out3_H"),
              (QStringList{"P3|20|24|1|24|30|32|0|0|0", "P4|20|24|0|0|0|0|1|24|30"}));
}

// Every digit box of the editor (times, scan windows, limits) tells a letter typed into it and refuses a
// save while it holds one pasted: "30N" is never stored as 30.
TEST_F(ShiftForms, DigitBoxesTellWhatIsNoNumberAndASaveNeverTakesIt) {
    const struct {
        const char* box;
        const char* what;
    } cases[] = {
        {"txtLimit_2", "迟到限制"},         {"txtLimit_4", "延算加班限制"},
        {"txtHour_0", "上班时间1的小时"},   {"txtMinute_1", "下班时间1的分钟"},
        {"txtUD_0", "上班时间1的扫描范围"},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Each box names itself in the message, followed by the same text.
        const QString told = QString::fromUtf8(c.what) + "只能输入整数，不能输入小数、字母或其他字符！";
        boxes.Clear();
        WithEditor([&] { Key(Qt::Key_F3); },
                   [&](frmShfE* e) {
                       Box(e, "txtName")->setText("D1");
                       Hour(e, 0)->setText("8");
                       Hour(e, 1)->setText("17");
                       QLineEdit* box = Box(e, c.box);
                       box->setFocus();
                       QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                       // 'N' is refused and told, leaving 30 in the box.
                       QTest::keyClicks(box, "30N");
                       EXPECT_EQ(box->text(), "30");
                       ASSERT_EQ(boxes.Count(), 1);
                       EXPECT_EQ(boxes.Last().prompt, told);
                       // Pasted text passes no key: the save tells it and writes nothing.
                       box->setText("45x");
                       QTest::keyClick(box, Qt::Key_F2);
                       ASSERT_EQ(boxes.Count(), 2);
                       EXPECT_EQ(boxes.Last().prompt, told);
                       EXPECT_TRUE(e->isVisible());
                       // The refused save puts the focus back on the offending box.
                       EXPECT_EQ(e->focusWidget(), box);
                       boxes.Answer(ui::vbNo);
                       Click(e, "cmdClose");
                   });
    }
    // No case stored a shift.
    EXPECT_TRUE(Stored("F_Name").isEmpty());
}
