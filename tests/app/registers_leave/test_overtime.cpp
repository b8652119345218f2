// Overtime entry and register list against a real database.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "RegTest.h"
#include "registers/frmJBan.h"
#include "registers/frmJBanE.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"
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
        requireChild<QDateEdit>(f, "dtDate_0")->setDate(QDate::fromString(from, Qt::ISODate));
        requireChild<QDateEdit>(f, "dtDate_1")->setDate(QDate::fromString(to, Qt::ISODate));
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
    EXPECT_FALSE(requireChild<QDateEdit>(f.get(), "dtDate_1")->isEnabled());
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
    EXPECT_TRUE(requireChild<QDateEdit>(f.get(), "dtDate_1")->isEnabled());
    Box(f.get(), "txtEmpID")->setText("002");
    Box(f.get(), "txtHour")->setText("0");
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F3);
    // After save-and-new the re-check boxes stay usable while the re-check is chosen.
    EXPECT_TRUE(requireChild<QDateEdit>(f.get(), "dtDate_1")->isEnabled());
    EXPECT_EQ(Table(), (QStringList{"1|001|2026-05-01|08:00|||3|赶工|王经理|0",
                                    "2|002|2026-05-01|08:00|2026-05-03|17:00|0|赶工|王经理|1"}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].texts,
              (QStringList{"002", "", "", "2026-05-01", "08:00", "2026-05-03", "17:00", "赶工", "王经理"}));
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
        {"hours beyond the column", [](QWidget* f) { Box(f, "txtHour")->setText("99999"); },
         "保存未成功！\r\n\r\n溢出"},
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

TEST_F(Overtime, DepartmentModeAddsOneRecordPerEmployeeAndGoesOnAfterARefusal) {
    // The store refuses the second employee's record; the others are still added.
    Sql("create trigger refuse_002 before insert on T_JB when new.F_EmpID='002' begin "
        "select raise(abort,'1'); end");
    auto f = Open(true);
    EXPECT_FALSE(requireChild<QWidget>(f.get(), "fraPerson")->isVisible());
    auto* dept = requireChild<QComboBox>(f.get(), "cboDept");
    ASSERT_EQ(dept->count(), 2);
    dept->setCurrentIndex(dept->findText("生产部"));
    Box(f.get(), "txtHour")->setText("2");
    regtest::Key(Box(f.get(), "txtReason"), Qt::Key_F2);
    EXPECT_FALSE(f->isVisible());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("保存未成功！\r\n\r\n"));
    // The refused record's number was given and is not given again.
    EXPECT_EQ(Rows("select F_ID,F_EmpID from T_JB order by F_ID"), (QStringList{"1|001", "3|003"}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].texts.mid(0, 3), (QStringList{"003", "王五", "生产部"}));

    // No department chosen.
    boxes.Clear();
    auto g = Open(true);
    requireChild<QComboBox>(g.get(), "cboDept")->setCurrentIndex(-1);
    Box(g.get(), "txtHour")->setText("2");
    EXPECT_FALSE(g->SaveRecord());
    EXPECT_EQ(boxes.Last().prompt, "请选择部门名称！");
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

}  // namespace
