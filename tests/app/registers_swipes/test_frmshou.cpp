// Manual swipe entry driven by its controls against a real database.
#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "SwipeTest.h"
#include "registers/frmShou.h"
#include "shell/frmEmpL.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/TransactionWatch.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

const QString kSwipeSql = QStringLiteral(
    "select "
    "F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept,F_Flag,F_IsEnter,F_IsExit,F_IsKQ,F_IsTJ "
    "from T_Trans order by F_EmpID,F_ID");

class Shou : public SwipeTest {
protected:
    void SetUp() override {
        SwipeTest::SetUp();
        AddDept(1, QStringLiteral("一部"));
        AddDept(2, QStringLiteral("二部"));
        AddDept(3, QStringLiteral("空部"));
        AddEmp("001", "张三", "一部", "A001");
        AddEmp("002", "李四", "一部", "A002");
        AddEmp("003", "王五", "二部", "A003");
        AddEmp("004", "赵六", "二部", "");
        AddEmp("005", "孙七", "二部", "A005");
    }
    void Open() {
        form = std::make_unique<frmShou>();
        form->show();
        empID = requireChild<QLineEdit>(form.get(), "txtEmpID");
        empName = requireChild<QLineEdit>(form.get(), "txtEmpName");
        dept = requireChild<QLineEdit>(form.get(), "txtDept");
        cbo = requireChild<QComboBox>(form.get(), "cboDept");
        date = requireChild<ui::DateBox>(form.get(), "dtDate");
        hour = requireChild<QLineEdit>(form.get(), "txtTime_0");
        minute = requireChild<QLineEdit>(form.get(), "txtTime_1");
    }
    QPushButton* Button(const char* name) { return requireChild<QPushButton>(form.get(), name); }
    void Leave(QLineEdit* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    void TypeEmployee(const QString& id) {
        empID->setText(id);
        Leave(empID);
    }
    void ByDept(const QString& name) {
        requireChild<QRadioButton>(form.get(), "optByDept")->click();
        cbo->setCurrentIndex(cbo->findText(name));
    }

    std::unique_ptr<frmShou> form;
    QLineEdit *empID = nullptr, *empName = nullptr, *dept = nullptr, *hour = nullptr, *minute = nullptr;
    QComboBox* cbo = nullptr;
    ui::DateBox* date = nullptr;
};

TEST_F(Shou, OpensUnchangedInEmployeeModeWithTodayAndEightOClock) {
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("手工输入刷卡记录"));
    EXPECT_TRUE(requireChild<QRadioButton>(form.get(), "optByEmp")->isChecked());
    EXPECT_TRUE(empID->isEnabled());
    EXPECT_FALSE(cbo->isEnabled());
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_EQ(hour->text(), "8");
    EXPECT_EQ(minute->text(), "0");
    EXPECT_EQ(requireChild<QScrollBar>(form.get(), "VScrollHour_0")->value(), 8);
    // Departments in name order (GBK order: 二 before 空 before 一).
    QStringList names;
    for (int i = 0; i < cbo->count(); ++i) names << cbo->itemText(i);
    EXPECT_EQ(names, (QStringList{"二部", "空部", "一部"}));
    testsupport::SaveScreenshot(form.get(), "frmShou");

    // Opening and closing at once: no question, nothing written.
    QTest::mouseClick(Button("cmdClose"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(Rows(kSwipeSql).isEmpty());
}

TEST_F(Shou, EmployeeSwipeIsOneHandEnteredRow) {
    Open();
    TypeEmployee("001");
    EXPECT_EQ(empName->text(), "张三");
    EXPECT_EQ(dept->text(), "一部");
    date->setDate(QDate(2026, 3, 5));
    hour->setText("7");
    minute->setText("5");
    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Rows(kSwipeSql), (QStringList{"2026-03-05|07:05|A001|0|手工输入|001|张三|一部|0|1|0|0|0"}));
}

TEST_F(Shou, SaveNewKeepsTheEntryAndAnUnchangedSaveWritesNothing) {
    Open();
    TypeEmployee("002");
    date->setDate(QDate(2026, 3, 5));
    QTest::mouseClick(Button("cmdSaveNew"), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(empID->text(), "002");
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"1"});
    QTest::mouseClick(Button("cmdSaveNew"), Qt::LeftButton);
    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"1"});
    EXPECT_FALSE(form->isVisible());

    // The same swipe entered again is a second row: swipes are not compared.
    Open();
    TypeEmployee("002");
    date->setDate(QDate(2026, 3, 5));
    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Rows("select count(*) from T_Trans where F_EmpID='002' and F_Time='08:00'"), QStringList{"2"});
}

TEST_F(Shou, DepartmentSwipeIsStoredForEveryEmployeeInOneGo) {
    Open();
    ByDept("一部");
    date->setDate(QDate(2026, 4, 1));
    hour->setText("17");
    minute->setText("30");
    QTest::mouseClick(Button("cmdSaveNew"), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
    EXPECT_EQ(Rows(kSwipeSql), (QStringList{"2026-04-01|17:30|A001|0|手工输入|001|张三|一部|0|1|0|0|0",
                                            "2026-04-01|17:30|A002|0|手工输入|002|李四|一部|0|1|0|0|0"}));
    // Choosing another department is a change: the next save stores i
    cbo->setCurrentIndex(cbo->findText("一部"));
    QTest::mouseClick(Button("cmdSaveNew"), Qt::LeftButton);
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"2"});
    ByDept("空部");
    boxes.Clear();
    QTest::mouseClick(Button("cmdSaveNew"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{"该部门没有员工，保存未成功！"});
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
}

// Another workstation renames the chosen department (carried to its employees) after the window filled
// its list: told by name instead of "no employees", nothing stored, the list read again; the department
// chosen anew gets the swipes under its current name.
TEST_F(Shou, ADepartmentRenamedSinceTheListWasFilledIsToldByName) {
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    Open();
    ByDept("一部");
    date->setDate(QDate(2026, 4, 1));
    other.Execute("update T_Dept set F_Name='制造部' where F_ID=1");
    other.Execute("update T_Emp set F_Dept='制造部' where F_Dept='一部'");

    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{"部门“一部”已不存在（可能已被改名或删除），请重新选择！"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(testsupport::QueryRows(other, kSwipeSql).isEmpty());
    EXPECT_EQ(cbo->currentIndex(), -1);
    EXPECT_EQ(cbo->findText("一部"), -1);

    boxes.Clear();
    cbo->setCurrentIndex(cbo->findText("制造部"));
    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
    EXPECT_EQ(testsupport::QueryRows(other, "select F_EmpID,F_Dept from T_Trans order by F_EmpID"),
              (QStringList{"001|制造部", "002|制造部"}));
}

TEST_F(Shou, RefusalsStoreNothingAndKeepTheDialogOpen) {
    struct Case {
        const char* name;
        std::function<void()> enter;
        QString message;
    };
    const std::vector<Case> cases = {
        {"hour 24",
         [this] {
             TypeEmployee("001");
             hour->setText("24");
         },
         "不合法的小时数，合法的小时范围为0-23"},
        {"minute 60",
         [this] {
             TypeEmployee("001");
             minute->setText("60");
         },
         "不合法的分钟数，合法的小时范围为0-59"},
        {"no employee id", [this] { hour->setText("9"); }, "员工编号不能为空，请输入！"},
        {"employee without card", [this] { TypeEmployee("004"); }, "该员工的卡号为空，保存未成功！"},
        // F2 while the id box still has the focus: the id was never looked up.
        {"id that names no employee", [this] { empID->setText("999"); }, "员工库中没有该员工！"},
        // 二部's second employee has no card: none of the three gets the swipe.
        {"department with a card missing", [this] { ByDept("二部"); },
         "该部门有员工的卡号为空，保存未成功！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        Open();
        c.enter();
        QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{c.message});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});
    }
    EXPECT_FALSE(gConn->InTransaction());
}

TEST_F(Shou, EmptyTimeBoxesStoreAnEmptyTime) {
    Open();
    TypeEmployee("003");
    date->setDate(QDate(2026, 1, 2));
    hour->clear();
    minute->clear();
    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select F_Date,F_Time from T_Trans"), QStringList{"2026-01-02|"});
}

// Leaving the box with a number no employee has keeps the number for the user to correct and forgets the
// name and department of the one before; the save then tells the number and stores nothing.
TEST_F(Shou, LookUpOfAnUnknownIdKeepsTheNumberAndTheSaveTellsIt) {
    Open();
    TypeEmployee("001");
    ASSERT_EQ(empName->text(), "张三");
    TypeEmployee("999");
    EXPECT_EQ(empID->text(), "999");
    EXPECT_TRUE(empName->text().isEmpty());
    EXPECT_TRUE(dept->text().isEmpty());
    EXPECT_EQ(boxes.Count(), 0);

    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("员工库中没有该员工！")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(empID->text(), "999");
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});
}

TEST_F(Shou, ClosingAChangedEntryAsks) {
    // No: closes without writing.
    Open();
    TypeEmployee("001");
    boxes.Answer(ui::vbNo);
    QTest::keyClick(empID, Qt::Key_Escape);
    EXPECT_EQ(Prompts(), QStringList{"数据有改变，是否保存？"});
    EXPECT_EQ(boxes.Last().title, QStringLiteral("手工输入刷卡记录"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});

    // Yes with a failing save keeps the form open; Yes with a good one saves and closes.
    boxes.Clear();
    Open();
    TypeEmployee("004");
    boxes.Answer(ui::vbYes);
    QTest::mouseClick(Button("cmdClose"), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    TypeEmployee("001");
    boxes.Answer(ui::vbYes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Rows("select F_EmpID from T_Trans"), QStringList{"001"});
}

TEST_F(Shou, KeysOfTheForm) {
    Open();
    TypeEmployee("001");
    // Digits only in the time boxes.
    testsupport::BeepCounter beeps;
    hour->clear();
    QTest::keyClicks(hour, "1a2");
    EXPECT_EQ(hour->text(), "12");
    EXPECT_EQ(beeps.Count(), 1);
    // F3 saves and stays, F2 saves and closes.
    QTest::keyClick(hour, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    minute->setText("15");
    QTest::keyClick(minute, Qt::Key_F2);
    EXPECT_FALSE(form->isVisible());
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(Rows("select F_Date,F_Time from T_Trans order by F_ID"),
              (QStringList{today + "|12:00", today + "|12:15"}));
}

// The user's way to the date: Tab from the employee box until the date box has the focus.
void TabToDate(QWidget* from, ui::DateBox* date) {
    QWidget* at = from;
    for (int i = 0; i < 10 && QApplication::focusWidget() != date; ++i) {
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (!at) break;
    }
    ASSERT_EQ(QApplication::focusWidget(), date);
}

void TypeDate(ui::DateBox* date, const QString& text) {
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, text);
}

// One employee's swipes typed day after day: each day typed over the date box and saved with F3 (the form
// stays open) or F2 (it closes) is stored, as another workstation reads it; a day that is no date is told
// and stops the save, however the save is asked for.
TEST_F(Shou, EachDayTypedIntoTheDateBoxIsStoredByTheSaveKeys) {
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    const QString stored = "select F_EmpID,F_Date,F_Time from T_Trans order by F_ID";
    Open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    empID->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(empID, "002");
    TabToDate(empID, date);
    TypeDate(date, "2027-11-01");
    QTest::keyClick(date, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(testsupport::QueryRows(other, stored), QStringList{"002|2027-11-01|08:00"});

    // After the save the employee is still there, with the focus: only the day is typed.
    EXPECT_EQ(QApplication::focusWidget(), empID);
    TabToDate(empID, date);
    TypeDate(date, "2027-11-02");
    QTest::keyClick(date, Qt::Key_F3);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(testsupport::QueryRows(other, stored),
              (QStringList{"002|2027-11-01|08:00", "002|2027-11-02|08:00"}));

    // A day that is no date: told on F3 and on F2, the form stays open and nothing more is stored.
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F2}) {
        SCOPED_TRACE(key == Qt::Key_F3 ? "F3" : "F2");
        boxes.Clear();
        TypeDate(date, "2027-11-31");
        QTest::keyClick(date, key);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.startsWith(QStringLiteral("“2027-11-31”不是正确的日期")))
            << boxes.Last().prompt.toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_EQ(testsupport::QueryRows(other, "select count(*) from T_Trans"), QStringList{"2"});
    }

    boxes.Clear();
    TypeDate(date, "2027-11-03");
    QTest::keyClick(date, Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(testsupport::QueryRows(other, stored),
              (QStringList{"002|2027-11-01|08:00", "002|2027-11-02|08:00", "002|2027-11-03|08:00"}));
}

// A look-up of the number typed that cannot read (another workstation holds the database past the wait)
// says so with the reason and keeps the number; once the database is free, leaving the box looks it up.
TEST_F(Shou, ALookUpThatCannotReadKeepsTheTypedNumberAndSaysWhy) {
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    Open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    empID->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(empID, "002");
    gConn->SetBusyTimeout(100);
    other.ExecuteNative("BEGIN EXCLUSIVE");
    boxes.Clear();
    QTest::keyClick(empID, Qt::Key_Tab);
    EXPECT_EQ(Prompts(),
              QStringList{QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。")});
    EXPECT_EQ(empID->text(), "002");
    EXPECT_EQ(empName->text(), "");

    other.ExecuteNative("COMMIT");
    boxes.Clear();
    empID->setFocus(Qt::TabFocusReason);
    QTest::keyClick(empID, Qt::Key_Tab);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
    EXPECT_EQ(empID->text(), "002");
    EXPECT_EQ(empName->text(), "李四");
    EXPECT_EQ(dept->text(), "一部");
}

}  // namespace

namespace {

TEST_F(Shou, EmployeePickerFillsTheEmployeeFromButtonAndCtrlEnter) {
    Open();
    auto pick = [](const QString& name) {
        return [name](QWidget* w) {
            requireChild<QLineEdit>(w, "txtEdit")->setText(name);
            static_cast<frmEmpL*>(w)->SearchEmployees();
            requireChild<QPushButton>(w, "Command1_0")->click();
        };
    };
    {
        testsupport::ModalDriver user(pick("王五"));
        QTest::mouseClick(Button("cmdSel"), Qt::LeftButton);
        ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    }
    EXPECT_EQ(empID->text(), "003");
    EXPECT_EQ(empName->text(), "王五");
    EXPECT_EQ(dept->text(), "二部");
    {
        testsupport::ModalDriver user(pick("李四"));
        QTest::keyClick(empID, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    }
    EXPECT_EQ(empID->text(), "002");
    EXPECT_EQ(dept->text(), "一部");
    frmEmpL::Unload();
    // The picked employee is already looked up: leaving the box keeps it, and the save stores that swipe.
    Leave(empID);
    EXPECT_EQ(empName->text(), "李四");
    QTest::mouseClick(Button("cmdSaveClose"), Qt::LeftButton);
    EXPECT_EQ(Rows("select F_EmpID,F_Name from T_Trans"), QStringList{"002|李四"});
}

}  // namespace

namespace {

// A department whose third employee has no card: the first two swipes are written before the refusal.
TEST_F(Shou, DepartmentRefusalIsToldWithNoTransactionOpenAndOthersCanWrite) {
    AddDept(4, QStringLiteral("生产部"));
    AddEmp("101", "甲", "生产部", "B101");
    AddEmp("102", "乙", "生产部", "B102");
    AddEmp("103", "丙", "生产部", "");
    AddEmp("104", "丁", "生产部", "B104");
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey(), 200);

    QStringList prompts;
    bool inTransaction = true;
    QString otherWrite;
    const ui::MsgBoxHandler before = ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
        prompts << call.prompt;
        inTransaction = gConn->InTransaction();
        // Another workstation files a swipe while the message is read.
        try {
            other.Execute(
                QStringLiteral("insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,"
                               "F_Name,F_Dept) values('2026-04-01','07:59','X9','2','大门','','','')"));
            otherWrite = QStringLiteral("written");
        } catch (const ado::Error& e) {
            otherWrite = e.Text();
        }
        return ui::vbOK;
    });
    Open();
    ByDept("生产部");
    date->setDate(QDate(2026, 4, 1));
    QTest::mouseClick(Button("cmdSaveNew"), Qt::LeftButton);
    ui::SetMsgBoxHandler(before);

    EXPECT_EQ(prompts, QStringList{"该部门有员工的卡号为空，保存未成功！"});
    EXPECT_FALSE(inTransaction);
    EXPECT_EQ(otherWrite, "written");
    // None of the department's swipes stayed; the other workstation's did.
    EXPECT_EQ(testsupport::QueryRows(other, "select F_CardID from T_Trans order by F_ID"), QStringList{"X9"});
    EXPECT_TRUE(form->isVisible());
}

// The harness's own check, which every test of the program runs under: a box on the program's connection
// inside a transaction fails the test; the same box after the transaction does not.
void BoxInsideTransaction() {
    gConn->BeginTrans();
    ui::MsgBox(QStringLiteral("inside"));
    gConn->RollbackTrans();
}

TEST_F(Shou, HarnessFailsATestThatShowsABoxInsideATransaction) {
    EXPECT_NONFATAL_FAILURE(BoxInsideTransaction(), "shown while a transaction is open: message \"inside\"");
    EXPECT_EQ(testsupport::TakeTransactionWatchFailures(), QStringList{"message \"inside\""});
    ui::MsgBox(QStringLiteral("outside"));
    EXPECT_EQ(testsupport::TakeTransactionWatchFailures(), QStringList{});
}

}  // namespace
