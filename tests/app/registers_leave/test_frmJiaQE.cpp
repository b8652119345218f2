// The leave entry form, driven by its controls against a real database.
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

#include "RegTest.h"
#include "registers/frmJiaQE.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// One captured EForEdit emission: the edit flag, the record ID, the nine string arguments in
// signal order, and the hour.
struct Saved {
    bool isEdit;
    int32_t id;
    QStringList texts;
    int16_t hour;
};

// Fixture for the leave entry form. SetUp adds the staff plus employee 901 赵总 in 办公室 with the
// extra flag set. The approver list is then expected to hold two names, with 王经理 first.
class LeaveEntry : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddStaff();
        AddEmployee("901", "赵总", "办公室", "", true);
    }
    // Builds a form for one leave kind and mode. IsRaiseEvent is set so that each save emits
    // EForEdit, and each emission is appended to events. The caption is "出差登记表" only for QK_CC;
    // every other kind, including QK_XJ and QK_SJ, gets "病假登记表", as the modify test's title shows.
    std::unique_ptr<frmJiaQE> Open(int kind, bool edit = false) {
        auto f = std::make_unique<frmJiaQE>();
        f->LeaveKind = kind;
        f->IsEdit = edit;
        f->IsRaiseEvent = true;
        f->OwnerCaption = kind == QK_CC ? "出差登记表" : "病假登记表";
        QObject::connect(f.get(), &frmJiaQE::EForEdit, f.get(),
                         [this](bool e, int32_t id, const QString& a, const QString& b, const QString& c,
                                const QString& d, const QString& t1, const QString& d2, const QString& t2,
                                const QString& r, const QString& ra, int16_t h) {
                             events.push_back({e, id, {a, b, c, d, t1, d2, t2, r, ra}, h});
                         });
        return f;
    }
    static QLineEdit* Box(QWidget* f, const char* name) { return requireChild<QLineEdit>(f, name); }
    // Dates are given as ISO text such as "2026-03-02" and parsed into the two date boxes.
    static void SetDates(QWidget* f, const QString& from, const QString& to) {
        requireChild<ui::DateBox>(f, "dtDate_0")->setDate(QDate::fromString(from, Qt::ISODate));
        requireChild<ui::DateBox>(f, "dtDate_1")->setDate(QDate::fromString(to, Qt::ISODate));
    }
    // A complete new entry for employee 001.
    void FillValid(QWidget* f) {
        Box(f, "txtEmpID")->setText("001");
        SetDates(f, "2026-03-02", "2026-03-04");
        Box(f, "txtHour")->setText("8");
        Box(f, "txtReason")->setText("看病");
    }
    // The table name is filled into the query, so the same column list serves T_CC, T_BJ, T_XJ and
    // T_SJ.
    QStringList Table(const char* table) {
        return Rows(QStringLiteral("select F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,"
                                   "F_Ratify from %1 order by F_ID")
                        .arg(table));
    }

    // Filled by the EForEdit connection in Open. gtest builds a new fixture for each test, so each
    // test starts with it empty.
    std::vector<Saved> events;
};

TEST_F(LeaveEntry, OpensForAddingWithDefaultsAndSavesWhatWasEntered) {
    auto f = Open(QK_CC);
    f->show();
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(f->windowTitle(), "出差登记表--添加");
    EXPECT_EQ(requireChild<QLabel>(f.get(), "lblReason")->text(), "出差事由");
    EXPECT_EQ(requireChild<ui::DateBox>(f.get(), "dtDate_0")->date().toString("yyyy-MM-dd"), today);
    EXPECT_EQ(requireChild<ui::DateBox>(f.get(), "dtDate_1")->date().toString("yyyy-MM-dd"), today);
    // The default times sit in four boxes (hour, minute, hour, minute). Concatenating "8", "0",
    // "17" and "0" gives "80-170", that is 08:00 to 17:00.
    EXPECT_EQ(Box(f.get(), "txtTime_0")->text() + Box(f.get(), "txtTime_1")->text() + "-" +
                  Box(f.get(), "txtTime_2")->text() + Box(f.get(), "txtTime_3")->text(),
              "80-170");
    EXPECT_EQ(Box(f.get(), "txtHour")->text(), "");
    auto* ratify = requireChild<QComboBox>(f.get(), "cboRatify");
    EXPECT_EQ(ratify->count(), 2);
    EXPECT_EQ(ratify->currentIndex(), 0);
    EXPECT_TRUE(requireChild<QPushButton>(f.get(), "cmdSaveNew")->isEnabled());
    EXPECT_FALSE(f->Dirty());
    testsupport::SaveScreenshot(f.get(), "frmJiaQE");

    // The employee id is looked up when the box is left.
    auto* id = Box(f.get(), "txtEmpID");
    id->setText("002");
    // Sending FocusOut directly triggers the name lookup without moving the real focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(id, &out);
    EXPECT_EQ(Box(f.get(), "txtEmpName")->text(), "李四");
    SetDates(f.get(), "2026-03-02", "2026-03-02");
    // A start minute of 5 with the default hour 8 is stored as "08:05".
    Box(f.get(), "txtTime_1")->setText("5");
    Box(f.get(), "txtHour")->setText("6");
    Box(f.get(), "txtReason")->setText("客户'现场");  // a quote simply saves
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
    EXPECT_FALSE(f->isVisible());
    // The first record gets ID 1, and it lands in T_CC only: the leave kind chooses the table.
    EXPECT_EQ(Table("T_CC"), QStringList{"1|002|2026-03-02|08:05|2026-03-02|17:00|6|客户'现场|王经理"});
    EXPECT_TRUE(Table("T_BJ").isEmpty());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].isEdit);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[0].texts, (QStringList{"002", "李四", "", "2026-03-02", "08:05", "2026-03-02", "17:00",
                                            "客户'现场", "王经理"}));
    EXPECT_EQ(events[0].hour, 6);
}

// Each case starts a fresh sick-leave form, fills the valid entry and applies one change. The save
// must then fail with one message while the form stays open, and nothing is stored or emitted.
TEST_F(LeaveEntry, RefusesIncompleteEntriesWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> change;
        QString message;
        const char* focus;
    } cases[] = {
        {"no employee", [](QWidget* f) { Box(f, "txtEmpID")->clear(); }, "员工编号不能为空，请输入！",
         "txtEmpID"},
        {"same start and end",
         [](QWidget* f) {
             // On one day, an end hour of 8 with the default minutes makes 08:00 to 08:00, and
             // equal times are refused.
             SetDates(f, "2026-03-02", "2026-03-02");
             Box(f, "txtTime_2")->setText("8");
         },
         "起始日期时间不能大于或等于截至日期时间！", "dtDate_0"},
        {"end before start", [](QWidget* f) { SetDates(f, "2026-03-05", "2026-03-04"); },
         "起始日期时间不能大于或等于截至日期时间！", "dtDate_0"},
        {"no times on one day",
         [](QWidget* f) {
             SetDates(f, "2026-03-02", "2026-03-02");
             // On a single day, empty times make start and end equal, and that is refused.
             for (const char* b : {"txtTime_0", "txtTime_1", "txtTime_2", "txtTime_3"}) Box(f, b)->clear();
         },
         "起始日期时间不能大于或等于截至日期时间！", "dtDate_0"},
        {"no approver", [](QWidget* f) { requireChild<QComboBox>(f, "cboRatify")->setEditText(" "); },
         "批准人不能为空,请输入！", "cboRatify"},
        {"hour out of range", [](QWidget* f) { Box(f, "txtTime_2")->setText("24"); },
         "不合法的小时数，合法的小时范围为0-23", "txtTime_2"},
        {"minute out of range", [](QWidget* f) { Box(f, "txtTime_1")->setText("60"); },
         "不合法的分钟数，合法的小时范围为0-59", "txtTime_1"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        auto f = Open(QK_BJ);
        f->show();
        FillValid(f.get());
        c.change(f.get());
        EXPECT_FALSE(f->SaveRecord()) << c.what;
        ASSERT_EQ(boxes.Count(), 1) << c.what;
        EXPECT_EQ(boxes.Last().prompt, c.message) << c.what;
        EXPECT_TRUE(f->isVisible()) << c.what;
    }
    EXPECT_TRUE(Table("T_BJ").isEmpty());
    EXPECT_TRUE(events.empty());
}

TEST_F(LeaveEntry, SaveAndNewKeepsTheEntryAndNumbersEachRecord) {
    auto f = Open(QK_BJ);
    f->show();
    // Nothing changed: nothing is written, the form closes on F2 later.
    EXPECT_TRUE(f->SaveRecord());
    FillValid(f.get());
    // The dates differ, so an empty start time is accepted and stored as an empty F_TimeFr, as the
    // expected rows show.
    Box(f.get(), "txtTime_0")->clear();
    Box(f.get(), "txtTime_1")->clear();
    // F3 saves record 1, then empties only the employee box and resets Dirty. Dates, hours and
    // reason stay for the next record.
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F3);
    EXPECT_EQ(Box(f.get(), "txtEmpID")->text(), "");
    EXPECT_FALSE(f->Dirty());
    Box(f.get(), "txtEmpID")->setText("002");
    // cmdSaveNew does what F3 does, so record 2 repeats the entry for 002.
    requireChild<QPushButton>(f.get(), "cmdSaveNew")->click();
    EXPECT_EQ(Table("T_BJ"), (QStringList{"1|001|2026-03-02||2026-03-04|17:00|8|看病|王经理",
                                          "2|002|2026-03-02||2026-03-04|17:00|8|看病|王经理"}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].id, 2);
    // Unchanged after the clear: F2 closes without writing.
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Table("T_BJ").size(), 2);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(LeaveEntry, ModifiesTheSameRecordAndAsksBeforeDiscarding) {
    Sql("insert into T_XJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "
        "values(7,'001','2026-01-05','08:30','2026-01-06','12:00',4,'年假','赵总')");
    // Edit mode works on record 7. The record's values are handed over through the public fields
    // before show, and show loads them into the boxes.
    auto f = Open(QK_XJ, true);
    f->RecordID = 7;
    f->EmpID = "001";
    f->EmpName = "张三";
    f->DateFr = "2026-01-05";
    f->TimeFr = "08:30";
    f->DateTo = "2026-01-06";
    f->TimeTo = "12:00";
    f->Hour = 4;
    f->Reason = "年假";
    f->Ratify = "赵总";
    f->show();
    EXPECT_EQ(f->windowTitle(), "病假登记表--修改");
    EXPECT_EQ(requireChild<QLabel>(f.get(), "lblReason")->text(), "请假事由");
    EXPECT_FALSE(requireChild<QPushButton>(f.get(), "cmdSaveNew")->isEnabled());
    // "08:30" is split into hour box "8" and minute box "30".
    EXPECT_EQ(Box(f.get(), "txtTime_0")->text(), "8");
    EXPECT_EQ(Box(f.get(), "txtTime_1")->text(), "30");
    EXPECT_EQ(requireChild<QComboBox>(f.get(), "cboRatify")->currentText(), "赵总");
    EXPECT_FALSE(f->Dirty());

    // Choosing another approver from the list is not a change.
    requireChild<QComboBox>(f.get(), "cboRatify")->setCurrentIndex(0);
    EXPECT_FALSE(f->Dirty());
    // The up-down button steps the box and counts as a change.
    requireChild<QScrollBar>(f.get(), "VScrollHour_1")->setValue(13);
    EXPECT_EQ(Box(f.get(), "txtTime_2")->text(), "13");
    EXPECT_TRUE(f->Dirty());

    // Esc asks; No closes without saving.
    boxes.Answer(ui::vbNo);
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_Escape);
    EXPECT_EQ(boxes.Last().prompt, "数据有改变，是否保存？");
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Table("T_XJ"), QStringList{"7|001|2026-01-05|08:30|2026-01-06|12:00|4|年假|赵总"});

    // Shown again with what it held: F3 in modify mode does nothing, as its greyed button (the next entry
    // would be written over this record); Esc with Yes saves the same record.
    f->show();
    requireChild<ui::DateBox>(f.get(), "dtDate_1")->setDate(QDate(2026, 1, 9));
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F3);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Box(f.get(), "txtEmpID")->text(), "001");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Table("T_XJ"), QStringList{"7|001|2026-01-05|08:30|2026-01-06|12:00|4|年假|赵总"});
    Box(f.get(), "txtEmpID")->setText("002");
    boxes.Answer(ui::vbYes);
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    // The save updates record 7 in place instead of adding a row, and emits once with isEdit set.
    EXPECT_EQ(Table("T_XJ"), QStringList{"7|002|2026-01-05|08:30|2026-01-09|13:00|4|年假|王经理"});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].isEdit);
    EXPECT_EQ(events[0].id, 7);
}

// Checks that an unknown employee number is refused only when saving, that bad hour input is
// rejected, and that an out-of-range time box keeps its text.
TEST_F(LeaveEntry, UnknownEmployeeIsToldOnSavingAndBadHoursAreAnError) {
    auto f = Open(QK_SJ);
    f->show();
    FillValid(f.get());
    auto* id = Box(f.get(), "txtEmpID");
    id->setText("999");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(id, &out);
    // The number stays for the user to correct; no name is shown for it, and the save tells it.
    EXPECT_EQ(id->text(), "999");
    EXPECT_EQ(Box(f.get(), "txtEmpName")->text(), "");
    boxes.Clear();
    // The save is triggered by a real mouse click on cmdSaveClose.
    QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "员工库中没有该员工！");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(id->text(), "999");
    EXPECT_TRUE(Table("T_SJ").isEmpty());

    // Letters never reach the hours box and are told; a value beyond a day (and beyond 16 bits) is refused
    // before anything is written, the form stays.
    id->setText("001");
    auto* hour = Box(f.get(), "txtHour");
    hour->clear();
    // Of the three key presses, the letter is rejected with a message, leaving "99".
    QTest::keyClicks(hour, "9a9");
    EXPECT_EQ(hour->text(), "99");
    EXPECT_EQ(boxes.Last().prompt, "每天统计小时只能输入整数（整小时），不能输入小数或其他字符！");
    hour->setText("40000");
    EXPECT_FALSE(f->SaveRecord());
    EXPECT_EQ(boxes.Last().prompt, "每天统计小时不能大于24，请重新输入！");
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(Table("T_SJ").isEmpty());

    // A time box above its range keeps what was typed when it is left: the save refuses it.
    auto* minute = Box(f.get(), "txtTime_3");
    // A minute of 75 is above its range, but leaving the box does not correct or clear it.
    minute->setText("75");
    QApplication::sendEvent(minute, &out);
    EXPECT_EQ(minute->text(), "75");
}

}  // namespace
