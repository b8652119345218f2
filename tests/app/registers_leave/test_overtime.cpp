// Overtime entry and register list against a real database.
#include <qpa/qwindowsysteminterface.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <functional>
#include <memory>
#include <stdexcept>

#include "RegTest.h"
#include "ado/Connection.h"
#include "registers/frmJBan.h"
#include "registers/frmJBanE.h"
#include "shell/LockWait.h"
#include "shell/frmMsg.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/WaitPaints.h"
#include "support/Widgets.h"
#include "support/WriteBetween.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

struct Event {
    bool isEdit;
    int32_t id;
    QStringList texts;
    int16_t hours;
    int16_t check;
};

class Overtime : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        Sql("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
        Sql("insert into T_Dept(F_ID,F_Name) values(2,'财务部')");
        AddEmployee("001", "张三", "生产部");
        AddEmployee("002", "李四", "生产部");
        AddEmployee("003", "王五", "生产部");
        AddEmployee("010", "钱七", "财务部");
        AddEmployee("900", "王经理", "办公室", "", true);
    }
    std::unique_ptr<frmJBanE> Open(bool byDept = false) {
        auto f = std::make_unique<frmJBanE>();
        f->IsByDept = byDept;
        f->IsRaiseEvent = true;
        f->OwnerCaption = "加班登记表";
        QObject::connect(f.get(), &frmJBanE::EForEdit, f.get(),
                         [this](bool e, int32_t id, const QString& a, const QString& b, const QString& c,
                                const QString& d, const QString& t1, const QString& d2, const QString& t2,
                                const QString& r, const QString& ra, int16_t h, int16_t k) {
                             events.push_back({e, id, {a, b, c, d, t1, d2, t2, r, ra}, h, k});
                         });
        f->show();
        return f;
    }
    static QLineEdit* Box(QWidget* f, const char* name) { return requireChild<QLineEdit>(f, name); }
    static void Dates(QWidget* f, const QString& from, const QString& to) {
        requireChild<ui::DateBox>(f, "dtDate_0")->setDate(QDate::fromString(from, Qt::ISODate));
        requireChild<ui::DateBox>(f, "dtDate_1")->setDate(QDate::fromString(to, Qt::ISODate));
    }
    // Chooses the department by keys and types the hours and a reason.
    static void EnterDepartment(QWidget* f, const QString& dept, const QString& hours) {
        QApplication::setActiveWindow(f);
        auto* list = requireChild<QComboBox>(f, "cboDept");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && list->currentText() != dept; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentText(), dept);
        TypeInto(Box(f, "txtHour"), hours);
        QLineEdit* reason = Box(f, "txtReason");
        reason->setFocus();
        QTest::keyClick(reason, Qt::Key_A, Qt::ControlModifier);
        reason->insert("赶工");  // typed through the input method
    }
    QStringList Table() {
        return Rows(
            "select F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
            "F_KQCheck from T_JB order by F_ID");
    }
    std::vector<Event> events;
};

TEST_F(Overtime, EnteredHoursAndRecheckAreStoredAsTheirMode) {
    auto f = Open();
    EXPECT_EQ(f->windowTitle(), "加班登记表--添加");
    EXPECT_TRUE(requireChild<QRadioButton>(f.get(), "optHour")->isChecked());
    EXPECT_FALSE(requireChild<ui::DateBox>(f.get(), "dtDate_1")->isEnabled());
    EXPECT_FALSE(requireChild<QWidget>(f.get(), "fraDept")->isVisible());
    testsupport::SaveScreenshot(f.get(), "frmJBanE");
    Box(f.get(), "txtEmpID")->setText("001");
    Dates(f.get(), "2026-05-01", "2026-05-03");
    Box(f.get(), "txtHour")->setText("3");
    Box(f.get(), "txtReason")->setText("赶工");
    // Entered hours: the re-check end is not stored although its boxes hold values.
    requireChild<QPushButton>(f.get(), "cmdSaveNew")->click();
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
    // Re-check for the next employee; a 0 in the hours box is stored as it is.
    requireChild<QRadioButton>(f.get(), "optCheck")->click();
    EXPECT_TRUE(requireChild<ui::DateBox>(f.get(), "dtDate_1")->isEnabled());
    Box(f.get(), "txtEmpID")->setText("002");
    Box(f.get(), "txtHour")->setText("0");
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F3);
    // After save-and-new the re-check boxes stay usable while the re-check is chosen.
    EXPECT_TRUE(requireChild<ui::DateBox>(f.get(), "dtDate_1")->isEnabled());
    EXPECT_EQ(Table(), (QStringList{"1|001|2026-05-01|08:00|||3|赶工|王经理|0",
                                    "2|002|2026-05-01|08:00|2026-05-03|17:00|0|赶工|王经理|1"}));
    ASSERT_EQ(events.size(), 2u);
    // The save takes the number typed as leaving the box does: the row is told with 002's name.
    EXPECT_EQ(events[1].texts,
              (QStringList{"002", "李四", "", "2026-05-01", "08:00", "2026-05-03", "17:00", "赶工", "王经理"}));
    EXPECT_EQ(events[1].check, 1);
}

TEST_F(Overtime, RefusesEntriesWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> change;
        QString message;
    } cases[] = {
        {"no employee", [](QWidget* f) { Box(f, "txtEmpID")->clear(); }, "员工编号不能为空，请输入！"},
        {"no hours", [](QWidget* f) { Box(f, "txtHour")->clear(); }, "请输入指定加班小时数"},
        {"zero hours", [](QWidget* f) { Box(f, "txtHour")->setText("0"); }, "请输入指定加班小时数"},
        {"re-check ends at the start",
         [](QWidget* f) {
             requireChild<QRadioButton>(f, "optCheck")->click();
             Dates(f, "2026-05-01", "2026-05-01");
             Box(f, "txtTime_2")->setText("8");
         },
         "起始日期时间不能大于或等于截至日期时间！"},
        {"re-check ends before the start",
         [](QWidget* f) {
             requireChild<QRadioButton>(f, "optCheck")->click();
             Dates(f, "2026-05-02", "2026-05-01");
         },
         "起始日期时间不能大于或等于截至日期时间！"},
        {"no approver", [](QWidget* f) { requireChild<QComboBox>(f, "cboRatify")->setEditText(""); },
         "批准人不能为空,请输入！"},
        // A paste passes no key filter; rounding it to 8 hours would change the entry without a word.
        {"pasted part hours",
         [](QWidget* f) {
             QApplication::clipboard()->setText("7.5");
             QLineEdit* hours = Box(f, "txtHour");
             hours->setFocus();
             QTest::keyClick(hours, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(hours, Qt::Key_V, Qt::ControlModifier);
             ASSERT_EQ(hours->text(), "7.5");
         },
         "加班小时数只能输入整数（整小时），不能输入小数或其他字符！"},
        // Named with its box, not told as an overflow of the save.
        {"hours beyond the column", [](QWidget* f) { Box(f, "txtHour")->setText("99999"); },
         "加班小时数不能大于32767，请重新输入！"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        auto f = Open();
        Box(f.get(), "txtEmpID")->setText("001");
        Box(f.get(), "txtHour")->setText("2");
        c.change(f.get());
        EXPECT_FALSE(f->SaveRecord()) << c.what;
        ASSERT_EQ(boxes.Count(), 1) << c.what;
        EXPECT_EQ(boxes.Last().prompt, c.message) << c.what;
    }
    EXPECT_TRUE(Table().isEmpty());
}

TEST_F(Overtime, APointTypedIntoTheHoursIsTold) {
    auto f = Open();
    auto* hour = Box(f.get(), "txtHour");
    hour->setFocus();
    hour->clear();
    QTest::keyClicks(hour, "7.5");
    EXPECT_EQ(hour->text(), "75");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "加班小时数只能输入整数（整小时），不能输入小数或其他字符！");
    EXPECT_TRUE(Table().isEmpty());
}

// An employee the store refuses on his own (a record the database rejects for him; deleted by another
// workstation after the department was read): the others are stored, and one message afterwards names
// him and says how many were stored.
TEST_F(Overtime, DepartmentModeNamesTheEmployeeTheStoreRefusedAndStoresTheOthers) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<testsupport::WriteBetween>()> meanwhile;
        QString reason;
    };
    const Case cases[] = {
        {"his record refused",
         [&] {
             Sql("create trigger refuse_002 before insert on T_JB when new.F_EmpID='002' begin "
                 "select raise(abort,'不接受'); end");
             return nullptr;
         },
         "不接受(-2147467259)"},
        // The department's employees are read in a piece of work of their own; B comes as it ends.
        {"deleted by another workstation",
         [&] {
             return std::make_unique<testsupport::WriteBetween>(*gConn, folder->DbPath(),
                                                                testsupport::TestDbKey(), "ROLLBACK",
                                                                "DELETE FROM T_Emp WHERE F_EmpID='002'", 1);
         },
         "员工库中没有该员工！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        events.clear();
        Sql("delete from T_JB");
        auto f = Open(true);
        EXPECT_FALSE(requireChild<QWidget>(f.get(), "fraPerson")->isVisible());
        EnterDepartment(f.get(), "生产部", "2");
        {
            const auto b = c.meanwhile();
            regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
            if (b) {
                EXPECT_TRUE(b->Stored());
            }
        }
        ASSERT_EQ(boxes.Count(), 1) << Prompts().join("|").toStdString();
        EXPECT_EQ(boxes.Last().prompt,
                  "已保存2名员工的加班记录；以下1名员工的加班记录没有保存：\n002 李四：" + c.reason);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(Rows("select F_EmpID,F_JBHours from T_JB order by F_ID"), (QStringList{"001|2", "003|2"}));
        // The three numbers were taken as one block; the refused record's is not given again.
        EXPECT_EQ(
            Rows("select max(F_ID)-min(F_ID), (select F_LastID from T_LastID where F_Table='T_JB')-max(F_ID) "
                 "from T_JB"),
            QStringList{"2|0"});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].texts.mid(0, 3), (QStringList{"003", "王五", "生产部"}));
        Sql("drop trigger if exists refuse_002");
    }

    // No department chosen.
    boxes.Clear();
    auto g = Open(true);
    requireChild<QComboBox>(g.get(), "cboDept")->setCurrentIndex(-1);
    Box(g.get(), "txtHour")->setText("2");
    EXPECT_FALSE(g->SaveRecord());
    EXPECT_EQ(boxes.Last().prompt, "请选择部门名称！");
}

// Another workstation takes the database after each statement the program's save runs, in turn, and keeps
// it: the department's records are stored all or none. Nothing stored is told with the reason and leaves
// the entry in the editor; once the other workstation lets go, saving again stores each employee once.
TEST_F(Overtime, ADepartmentIsStoredWholeOrNotAtAllWhileAnotherWorkstationHoldsTheDatabase) {
    gConn->SetBusyTimeout(100);
    const QStringList all{"001|2|赶工", "002|2|赶工", "003|2|赶工"};
    int nothing = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        boxes.Clear();
        events.clear();
        Sql("delete from T_JB");
        auto f = Open(true);
        EnterDepartment(f.get(), "生产部", "2");
        bool tried = false;
        {
            // B starts a write; while the program holds the write lock it gets only as far as reading,
            // which still keeps the program from finishing its write.
            testsupport::WriteBetween b(*gConn, folder->DbPath(), testsupport::TestDbKey(), QString(),
                                        "BEGIN; SELECT count(*) FROM T_JB; UPDATE T_Dept SET F_Name=F_Name "
                                        "WHERE F_ID=2",
                                        at);
            regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
            tried = b.Tried();
            EXPECT_EQ(b.Failure(), QString());
            EXPECT_FALSE(gConn->InTransaction());
            const QStringList stored = Rows("select F_EmpID,F_JBHours,F_Reason from T_JB order by F_EmpID");
            if (!tried || !f->isVisible()) {
                // B came after the program's last statement.
                EXPECT_EQ(stored, all);
                EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
                EXPECT_EQ(events.size(), 3u);
                if (!tried) break;
                continue;
            }
            ++nothing;
            EXPECT_EQ(stored, QStringList{});
            EXPECT_EQ(Prompts(), QStringList{"保存未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。"});
            EXPECT_EQ(events.size(), 0u);
            EXPECT_EQ(Box(f.get(), "txtHour")->text(), "2");
            EXPECT_EQ(Box(f.get(), "txtReason")->text(), "赶工");
        }
        // B has let go: the same entry saved again.
        boxes.Clear();
        regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(Rows("select F_EmpID,F_JBHours,F_Reason from T_JB order by F_EmpID"), all);
        EXPECT_EQ(events.size(), 3u);
    }
    // Every statement of the read and of the write was a place B came in.
    EXPECT_GE(nothing, 15);
}

// A department whose save takes longer than a moment shows the wait window, counting the employees.
TEST_F(Overtime, ALargeDepartmentShowsItsProgressInTheWaitWindow) {
    Sql("with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
        "insert into T_Emp(F_EmpID,F_Name,F_Dept) select 'E'||substr('000'||i,-3), '员工'||i, '大部门' from "
        "n");
    Sql("insert into T_Dept(F_ID,F_Name) values(3,'大部门')");
    auto f = Open(true);
    EnterDepartment(f.get(), "大部门", "2");
    // A slow disk: every statement of the program takes a millisecond more.
    gConn->SetStatementObserver([](const QString&) { QThread::msleep(1); });
    testsupport::WaitPaints wait;
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
    gConn->SetStatementObserver(nullptr);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_EQ(Rows("select count(*),count(distinct F_EmpID) from T_JB"), QStringList{"300|300"});
    ASSERT_FALSE(wait.shown.isEmpty());
    static const QRegularExpression progress("^正在保存第 (\\d+) / 300 名员工$");
    int last = 0;
    for (const QString& text : wait.shown) {
        const auto m = progress.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_GT(m.captured(1).toInt(), last);
        last = m.captured(1).toInt();
    }
    EXPECT_GE(wait.shown.size(), 2);
}

// Another workstation (the fixture's own connection) renames the chosen department after the editor filled
// its list: told by name, nothing stored, the list read again; the department chosen anew saves.
TEST_F(Overtime, ADepartmentRenamedSinceTheListWasFilledIsToldNotSilentlyDropped) {
    auto f = Open(true);
    auto* dept = requireChild<QComboBox>(f.get(), "cboDept");
    dept->setCurrentIndex(dept->findText("财务部"));
    emit dept->activated(dept->currentIndex());
    Box(f.get(), "txtHour")->setText("2");
    Sql("update T_Dept set F_Name='会计部' where F_ID=2");
    Sql("update T_Emp set F_Dept='会计部' where F_Dept='财务部'");

    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "部门“财务部”已不存在（可能已被改名或删除），请重新选择！");
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(Table().isEmpty());
    EXPECT_EQ(dept->currentIndex(), -1);
    EXPECT_EQ(dept->findText("财务部"), -1);
    EXPECT_EQ(f->focusWidget(), dept);

    boxes.Clear();
    dept->setCurrentIndex(dept->findText("会计部"));
    emit dept->activated(dept->currentIndex());
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Rows("select F_EmpID,F_JBHours from T_JB"), QStringList{"010|2"});
}

TEST_F(Overtime, ListAddsByDepartmentAndModifiesInTheirMode) {
    Sql("insert into "
        "T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,F_KQCheck) "
        "values(4,'010','2026-05-01','18:00','2026-05-01','21:30',0,'盘点','王经理',1)");
    frmJBan list;
    list.show();
    EXPECT_EQ(list.windowTitle(), "加班登记表");
    ASSERT_EQ(list.Grid()->Cols(), 12);
    EXPECT_EQ(VisibleColumns(list.Grid()), 10);
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_REFRESH");
    EXPECT_EQ(list.Grid()->TextMatrix(1, 4), "是");
    EXPECT_EQ(list.Grid()->TextMatrix(1, 10), "财务部");

    testsupport::ModalDriver driver([](QWidget* w) {
        requireChild<QComboBox>(w, "cboDept")
            ->setCurrentIndex(requireChild<QComboBox>(w, "cboDept")->findText("生产部"));
        requireChild<QLineEdit>(w, "txtHour")->setText("1");
        requireChild<QPushButton>(w, "cmdSaveClose")->click();
    });
    testsupport::PressToolButton(&list, "BTN_ADDBYDEPT");
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(list.Grid()->Rows(), 5);
    EXPECT_EQ(list.Grid()->TextMatrix(4, 0), "003");
    EXPECT_EQ(list.Grid()->TextMatrix(4, 4), "否");
    EXPECT_EQ(list.Grid()->TextMatrix(4, 11), "7");
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "4");

    // The re-check row opens with the re-check chosen; switched to entered hours it is stored so.
    list.Grid()->SetRow(1);
    driver.Then([](QWidget* w) {
        EXPECT_TRUE(requireChild<QRadioButton>(w, "optCheck")->isChecked());
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtTime_2")->text(), "21");
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtTime_3")->text(), "30");
        requireChild<QRadioButton>(w, "optHour")->click();
        requireChild<QLineEdit>(w, "txtHour")->setText("3");
        regtest::Key(requireChild<QLineEdit>(w, "txtHour"), Qt::Key_F2);
    });
    emit list.Grid()->DblClick();
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(list.Grid()->TextMatrix(1, 4), "否");
    EXPECT_EQ(list.Grid()->TextMatrix(1, 10), "财务部");  // the stored employee's department, read back
    EXPECT_EQ(Rows("select F_KQCheck,F_DateTo,F_TimeTo,F_JBHours from T_JB where F_ID=4"),
              QStringList{"0|||3"});
}

// Another workstation holds the write lock until Release(); while the program's save waits for it, the
// program's wait hook is told as usual and then `during` is called with the number of that call (1 once the
// wait window shows, then about every 40 ms).
class HeldWhileWaiting {
public:
    HeldWhileWaiting(const QString& path, std::function<void(int told)> during) : during_(std::move(during)) {
        b_.Open(path, testsupport::TestDbKey());
        b_.ExecuteNative("BEGIN IMMEDIATE");
        ShowLockWaits(true);
        program_ = ado::SetLockWaitHook({});
        ado::SetLockWaitHook({[this](qint64 ms) {
                                  program_.waiting(ms);
                                  during_(++told_);
                              },
                              program_.over});
    }
    ~HeldWhileWaiting() {
        ado::SetLockWaitHook(program_);
        ShowLockWaits(false);
        Release();
    }
    void Release() {
        if (b_.InTransaction()) b_.ExecuteNative("COMMIT");
    }
    bool Released() const { return !b_.InTransaction(); }
    int Told() const { return told_; }

private:
    std::function<void(int)> during_;
    ado::Connection b_;
    ado::LockWaitHook program_;
    int told_ = 0;
};

// Lets the window system's queue be delivered, as the event loop does once the program is idle again.
void DeliverQueuedInput() {
    for (int i = 0; i < 50 && (QWindowSystemInterface::windowSystemEventsQueued() > 0 || i < 3); ++i)
        QCoreApplication::processEvents();
}

// The user goes on typing and clicking while the department's save waits for another workstation: F3 again,
// "zz", F3 and a click on 保存新添, through the window system's own queue as a user's keys come. None of it
// acts, then or after the wait: the department is stored once and no box holds what was typed.
TEST_F(Overtime, KeysAndClicksWhileASaveWaitsForAnotherWorkstationAreDropped) {
    auto f = Open(true);
    EnterDepartment(f.get(), "生产部", "2");
    QWindow* window = f->windowHandle();
    ASSERT_NE(window, nullptr);
    auto* saveNew = requireChild<QPushButton>(f.get(), "cmdSaveNew");
    const QPointF click = saveNew->mapTo(f.get(), saveNew->rect().center());
    const QPointF global = saveNew->mapToGlobal(saveNew->rect().center());
    bool typed = false;
    int windowShown = 0;
    HeldWhileWaiting b(folder->DbPath(), [&](int told) {
        if (told == 1) {
            windowShown = frmMsg::IsLoaded() && frmMsg::Load()->isVisible();
            using W = QWindowSystemInterface;
            auto key = [&](int k, const QString& text) {
                W::handleKeyEvent<W::AsynchronousDelivery>(window, QEvent::KeyPress, k, Qt::NoModifier, text);
                W::handleKeyEvent<W::AsynchronousDelivery>(window, QEvent::KeyRelease, k, Qt::NoModifier,
                                                           text);
            };
            key(Qt::Key_F3, QString());
            key(Qt::Key_Z, "z");
            key(Qt::Key_Z, "z");
            key(Qt::Key_F3, QString());
            W::handleMouseEvent<W::AsynchronousDelivery>(window, click, global, Qt::LeftButton,
                                                         Qt::LeftButton, QEvent::MouseButtonPress);
            W::handleMouseEvent<W::AsynchronousDelivery>(window, click, global, Qt::NoButton, Qt::LeftButton,
                                                         QEvent::MouseButtonRelease);
            typed = true;
        }
        // A few repaints later the other workstation lets go.
        if (told == 5) b.Release();
    });
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F3);
    ASSERT_TRUE(typed) << "the save did not wait";
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(b.Released());
    DeliverQueuedInput();
    EXPECT_EQ(QWindowSystemInterface::windowSystemEventsQueued(), 0);
    EXPECT_EQ(boxes.Count(), 0) << Prompts().join("|").toStdString();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(frmMsg::IsLoaded());
    // Another connection sees each employee once, as typed before the wait.
    EXPECT_EQ(Rows("select F_EmpID,F_JBHours,F_Reason from T_JB order by F_EmpID"),
              (QStringList{"001|2|赶工", "002|2|赶工", "003|2|赶工"}));
    for (QLineEdit* box : f->findChildren<QLineEdit*>())
        EXPECT_FALSE(box->text().contains('z'))
            << box->objectName().toStdString() << ": " << box->text().toStdString();
    for (QComboBox* box : f->findChildren<QComboBox*>())
        EXPECT_FALSE(box->currentText().contains('z')) << box->objectName().toStdString();
    EXPECT_EQ(events.size(), 3u);
}

// Probe: while the save waits, queued work that tells something runs — the date box's commit after a click
// elsewhere with a date that is no date, and a handler that throws. A box opened there could never be
// answered (its keys and clicks are dropped with the rest): each is told once, after the wait, outside the
// save's transaction, and the save goes on.
TEST_F(Overtime, AMessageRaisedWhileASaveWaitsIsToldAfterTheWait) {
    auto f = Open(true);
    EnterDepartment(f.get(), "生产部", "2");
    auto* date = requireChild<ui::DateBox>(f.get(), "dtDate_0");
    const QDate before = date->date();
    struct Told {
        QString prompt;
        bool waitWindow, held, inTransaction;
    };
    std::vector<Told> told;
    bool released = false;
    HeldWhileWaiting* lock = nullptr;
    const ui::MsgBoxHandler recorder = ui::SetMsgBoxHandler(nullptr);
    ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
        told.push_back({call.prompt, frmMsg::IsLoaded(), lock && !lock->Released(), gConn->InTransaction()});
        return recorder(call);
    });
    HeldWhileWaiting b(folder->DbPath(), [&](int n) {
        if (n == 1) {
            // What the user typed into the date box, then a click elsewhere: its commit is queued.
            date->setText("2027-13-45");
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(date, &out);
            QMetaObject::invokeMethod(
                f.get(), [] { throw std::runtime_error("probe"); }, Qt::QueuedConnection);
        }
        if (n == 5) b.Release();
    });
    lock = &b;
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F3);
    released = b.Released();
    EXPECT_TRUE(released);
    EXPECT_TRUE(told.empty()) << "told inside the wait: " << told.front().prompt.toStdString();
    DeliverQueuedInput();
    ui::SetMsgBoxHandler(recorder);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].prompt.startsWith(QStringLiteral("“2027-13-45”不是正确的日期")))
        << told[0].prompt.toStdString();
    EXPECT_EQ(told[1].prompt, ui::UnhandledText("probe"));
    for (const Told& t : told) {
        EXPECT_FALSE(t.waitWindow);
        EXPECT_FALSE(t.held);
        EXPECT_FALSE(t.inTransaction);
    }
    EXPECT_EQ(date->date(), before);
    EXPECT_EQ(Rows("select count(*),count(distinct F_EmpID) from T_JB"), QStringList{"3|3"});
}

// The wait window's own Cancel keeps taking the user's click while the windows only repaint; a key for the
// window behind it goes nowhere.
TEST_F(Overtime, WhileTheProgramWaitsOnlyTheWaitWindowsCancelTakesAClick) {
    auto f = Open(true);
    QLineEdit* reason = Box(f.get(), "txtReason");
    reason->setFocus();
    const QString before = reason->text();
    WaitScreen wait(true, QStringLiteral("系统正在计算考勤，请耐心等待..."));
    auto* cancel = requireChild<QPushButton>(frmMsg::Load(), "cmdCancel");
    ASSERT_TRUE(cancel->isVisible());
    QWindow* waitWindow = frmMsg::Load()->windowHandle();
    const QPointF at = cancel->mapTo(frmMsg::Load(), cancel->rect().center());
    const QPointF global = cancel->mapToGlobal(cancel->rect().center());
    using W = QWindowSystemInterface;
    W::handleKeyEvent<W::AsynchronousDelivery>(f->windowHandle(), QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier,
                                               "z");
    W::handleMouseEvent<W::AsynchronousDelivery>(waitWindow, at, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
    W::handleMouseEvent<W::AsynchronousDelivery>(waitWindow, at, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
    for (int i = 0; i < 20 && W::windowSystemEventsQueued() > 0; ++i) ui::RepaintWindows();
    EXPECT_EQ(W::windowSystemEventsQueued(), 0);
    EXPECT_TRUE(wait.IsCancel());
    EXPECT_EQ(reason->text(), before);
}

}  // namespace

namespace {

// After a department's save the list shows every saved record as stored, read back by one query. When
// that read fails (another workstation takes the database right after the save), the user is told once,
// not once a record, and the rows show what was entered.
TEST_F(Overtime, ADepartmentsRowsAreReadBackByOneQueryAndAFailedReadIsToldOnce) {
    Sql("with recursive n(i) as (select 1 union all select i+1 from n where i<40) "
        "insert into T_Emp(F_EmpID,F_Name,F_Dept) select 'E'||substr('00'||i,-2), '员工'||i, '生产部' from "
        "n");
    for (const bool readFails : {false, true}) {
        SCOPED_TRACE(readFails ? "the read fails" : "the read succeeds");
        Sql("delete from T_JB");
        frmJBan list;
        list.show();
        struct Watch {
            ado::Connection* other;
            bool takeAfterCommit;
            bool taken = false;
            int reads = 0;  // statements of the program that read the overtime records back
        } watch{&conn, readFails};
        gConn->SetBusyTimeout(200);
        sqlite3_trace_v2(
            gConn->Handle(), SQLITE_TRACE_PROFILE | SQLITE_TRACE_STMT,
            [](unsigned type, void* ctx, void* stmt, void*) {
                auto* w = static_cast<Watch*>(ctx);
                auto* s = static_cast<sqlite3_stmt*>(stmt);
                const char* sql = sqlite3_sql(s);
                if (!sql) return 0;
                const QByteArray text = QByteArray(sql).trimmed().toUpper();
                if (type == SQLITE_TRACE_STMT && text.contains("FROM Q_JB")) ++w->reads;
                if (type == SQLITE_TRACE_PROFILE && text == "COMMIT" && w->takeAfterCommit && !w->taken &&
                    sqlite3_get_autocommit(sqlite3_db_handle(s))) {
                    w->taken = true;
                    w->other->ExecuteNative("BEGIN EXCLUSIVE");
                }
                return 0;
            },
            &watch);
        testsupport::ModalDriver driver([](QWidget* w) {
            EnterDepartment(w, "生产部", "2");
            requireChild<QPushButton>(w, "cmdSaveClose")->click();
        });
        boxes.Clear();
        testsupport::PressToolButton(&list, "BTN_ADDBYDEPT");
        sqlite3_trace_v2(gConn->Handle(), 0, nullptr, nullptr);
        gConn->SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
        if (conn.InTransaction()) conn.ExecuteNative("ROLLBACK");
        ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();

        EXPECT_EQ(watch.taken, readFails);
        EXPECT_EQ(Rows("select count(*) from T_JB"), QStringList{"43"});
        EXPECT_EQ(watch.reads, 1);
        EXPECT_EQ(list.Grid()->Rows() - list.Grid()->FixedRows(), 43);
        EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "43");
        if (readFails) {
            ASSERT_EQ(boxes.Count(), 1) << Prompts().join("\n---\n").toStdString();
            EXPECT_EQ(boxes.Last().prompt, "读取数据未成功！\r\n\r\n" + ado::BusyText());
        } else {
            EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n---\n").toStdString();
        }
        // Each row names its employee with his stored department, as stored or as entered.
        QStringList shown;
        for (int r = list.Grid()->FixedRows(); r < list.Grid()->Rows(); ++r)
            shown << list.Grid()->TextMatrix(r, 0) + "|" + list.Grid()->TextMatrix(r, 7) + "|" +
                         list.Grid()->TextMatrix(r, 10);
        shown.sort();
        EXPECT_EQ(shown.size(), 43);
        EXPECT_EQ(shown.value(0), "001|2|生产部");
        EXPECT_EQ(shown.value(42), "E40|2|生产部");
    }
}

}  // namespace
