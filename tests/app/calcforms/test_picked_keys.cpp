// The calculation dialogs and the personal card act on the employee picked, also beside another whose
// number differs only by blanks at its ends; a run by a department name two departments share (trimmed,
// Latin case aside) is refused, and a run over everyone gives each employee his own department's roster.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "CalcFormsTest.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmKQ.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJ.h"
#include "calc/modCalcWindows.h"
#include "grid/FlexGrid.h"
#include "shell/frmEmpL.h"
#include "shell/modForms.h"
#include "support/EmployeePicker.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

void Pick(QWidget* window, const QString& name) {
    testsupport::PickEmployee(window, name);
}

class PickedKeys : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        RegisterCalcWindows();
        frmEmpL::Unload();
        Emp("E06", "郑一", "生产部", 1);
        Emp("E06 ", "孙八", "生产部", 1);
        Emp(" E07", "钱七", "财务部", 1);
        Exec("insert into T_Shift(F_Name) values('白班')");
        Exec("insert into T_Shift(F_Name) values('晚班')");
    }
    void TearDown() override {
        frmEmpL::Unload();
        for (const char* name : {"frmKQ", "frmMTJ", "frmCalLi", "frmCalSu"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        FormTest::TearDown();
    }
    // Starts a dialog's run by F2 and closes the list it opens.
    QStringList Run(QWidget* dialog) {
        boxes.Clear();
        QTest::keyClick(dialog, Qt::Key_F2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char* name : {"frmKQ", "frmMTJ"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        return Prompts();
    }
    QStringList Numbers(const QString& table) {
        QStringList rows = Rows(QStringLiteral("select distinct '['||F_EmpID||']' from %1").arg(table));
        rows.sort();
        return rows;
    }
};

TEST_F(PickedKeys, TheDailyAndMonthlyRunsByEmployeeComputeThePickedEmployee) {
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,F_D1,F_D2) "
        "values(1,'200403','1','白班','白班')");
    // A number with a blank at an end cannot be compared as stored (his registers, filed without it, would
    // not be found): the picked employee is named and nothing is written, never another's rows.
    struct Case {
        const char* who;
        QString stored;
        const char* named;  // the number the run names, as stored
    };
    for (const Case& c :
         {Case{"孙八", "[E06 ]", "E06 "}, Case{"钱七", "[ E07]", " E07"}, Case{"郑一", "[E06]", nullptr}}) {
        SCOPED_TRACE(c.who);
        Exec("delete from T_KQ");
        Exec("delete from T_MTJ");
        QPointer<QWidget> daily = forms::Instance("frmCalLi", nullptr);
        ASSERT_TRUE(daily);
        daily->show();
        requireChild<ui::DateBox>(daily, "dtDateFr")->setDate(QDate(2004, 3, 1));
        requireChild<ui::DateBox>(daily, "dtDateTo")->setDate(QDate(2004, 3, 2));
        QTest::mouseClick(requireChild<QRadioButton>(daily, "optByEmp"), Qt::LeftButton);
        Pick(daily, QString::fromUtf8(c.who));
        const QString named =
            c.named ? QStringLiteral("员工编号“%1”首尾有空格").arg(QString::fromLatin1(c.named)) : QString();
        auto told = [&](const QStringList& prompts) {
            if (!c.named) return prompts.isEmpty();
            return prompts.size() == 1 && prompts.front().contains(named) &&
                   prompts.front().contains(QString::fromUtf8(c.who));
        };
        const QStringList dailyPrompts = Run(daily);
        EXPECT_TRUE(told(dailyPrompts)) << dailyPrompts.join('\n').toStdString();
        EXPECT_EQ(Numbers("T_KQ"), c.named ? QStringList{} : QStringList{c.stored});
        EXPECT_EQ(Rows("select count(*) from T_KQ"), QStringList{c.named ? "0" : "2"});
        if (daily) delete daily.data();

        QPointer<QWidget> monthly = forms::Instance("frmCalSu", nullptr);
        ASSERT_TRUE(monthly);
        monthly->show();
        requireChild<QLineEdit>(monthly, "txtYear")->setText("2004");
        requireChild<QLineEdit>(monthly, "txtMonth")->setText("3");
        QTest::mouseClick(requireChild<QRadioButton>(monthly, "optByEmp"), Qt::LeftButton);
        Pick(monthly, QString::fromUtf8(c.who));
        const QStringList monthlyPrompts = Run(monthly);
        EXPECT_TRUE(told(monthlyPrompts)) << monthlyPrompts.join('\n').toStdString();
        EXPECT_EQ(Numbers("T_MTJ"), c.named ? QStringList{} : QStringList{c.stored});
        if (monthly) delete monthly.data();
    }
}

TEST_F(PickedKeys, TheCardShowsThePickedEmployeesMonth) {
    KQ("E06", "2004-03-03", "上班", {"07:59"});
    KQ("E06 ", "2004-03-03", "上班", {"09:01"});
    KQ(" E07", "2004-03-03", "上班", {"10:02"});
    struct Case {
        const char* who;
        QString in;
    };
    for (const Case& c : {Case{"孙八", "09:01"}, Case{"钱七", "10:02"}, Case{"郑一", "07:59"}}) {
        SCOPED_TRACE(c.who);
        frmMCard card;
        card.show();
        Pick(&card, QString::fromUtf8(c.who));
        requireChild<QLineEdit>(&card, "txtYear")->setText("2004");
        requireChild<QLineEdit>(&card, "txtMonth")->setText("3");
        QTest::mouseClick(requireChild<QPushButton>(&card, "cmdGetReport"), Qt::LeftButton);
        ASSERT_EQ(card.Grid()->Rows(), 32);
        EXPECT_EQ(card.Grid()->TextMatrix(3, 1), c.in);

        // The choice dialog opened on the card's employee hands him back as he is.
        card.Grid()->SetRows(1);
        testsupport::ModalDriver driver([](QWidget* w) {
            requireChild<QLineEdit>(w, "txtYear")->setText("2004");
            requireChild<QLineEdit>(w, "txtMonth")->setText("3");
            QTest::keyClick(requireChild<QLineEdit>(w, "txtEmpID"), Qt::Key_F2);
        });
        card.ToolBar()->findChild<QAction*>("BTN_ADD")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        ASSERT_EQ(card.Grid()->Rows(), 32);
        EXPECT_EQ(card.Grid()->TextMatrix(3, 1), c.in);
    }
}

// 'IT' and 'it ' are one name to the runs: a run by that name is refused, naming both departments, and
// computes nobody; a run over everyone gives each employee the roster of the department he names exactly.
TEST_F(PickedKeys, ARunByAnAmbiguousDepartmentIsRefusedAndEachEmployeeKeepsHisOwnDepartment) {
    Exec("insert into T_Dept(F_ID,F_Name) values(5,'IT')");
    Exec("insert into T_Dept(F_ID,F_Name) values(6,'it ')");
    Emp("E02", "周二", "IT", 1);
    Emp("E03", "吴三", "it ", 1);
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,F_D1) values(1,'200403','3',5,'白班')");
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,F_D1) values(2,'200403','3',6,'晚班')");
    const QString refusal =
        "部门“IT”、“it ”只差首尾空格或英文字母大小写，按名称无法分辨是哪一个。请先将其中一个改名！";
    for (const char* name : {"frmCalLi", "frmCalSu"}) {
        for (const char* dept : {"IT", "it"}) {
            SCOPED_TRACE(std::string(name) + " " + dept);
            QPointer<QWidget> dialog = forms::Instance(QString::fromLatin1(name), nullptr);
            ASSERT_TRUE(dialog);
            dialog->show();
            if (auto* from = dialog->findChild<ui::DateBox*>("dtDateFr")) {
                from->setDate(QDate(2004, 3, 1));
                requireChild<ui::DateBox>(dialog, "dtDateTo")->setDate(QDate(2004, 3, 1));
            } else {
                requireChild<QLineEdit>(dialog, "txtYear")->setText("2004");
                requireChild<QLineEdit>(dialog, "txtMonth")->setText("3");
            }
            QTest::mouseClick(requireChild<QRadioButton>(dialog, "optByDept"), Qt::LeftButton);
            auto* list = requireChild<QComboBox>(dialog, "cboDept");
            list->setCurrentIndex(list->findText(QString::fromLatin1(dept)));
            ASSERT_GE(list->currentIndex(), 0);
            EXPECT_EQ(Run(dialog), QStringList{refusal});
            if (dialog) delete dialog.data();
        }
    }
    EXPECT_EQ(Rows("select count(*) from T_KQ"), QStringList{"0"});
    EXPECT_EQ(Rows("select count(*) from T_MTJ"), QStringList{"0"});

    QPointer<QWidget> daily = forms::Instance("frmCalLi", nullptr);
    ASSERT_TRUE(daily);
    daily->show();
    requireChild<ui::DateBox>(daily, "dtDateFr")->setDate(QDate(2004, 3, 1));
    requireChild<ui::DateBox>(daily, "dtDateTo")->setDate(QDate(2004, 3, 1));
    // Only the two numbers with a blank at an end are named (they cannot be compared as stored).
    const QStringList prompts = Run(daily);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.front().contains("以下2名员工未计算") && prompts.front().contains("“ E07”") &&
                prompts.front().contains("“E06 ”"))
        << prompts.front().toStdString();
    EXPECT_EQ(Rows("select F_EmpID||'|'||F_Shift from T_KQ where F_EmpID in ('E02','E03') order by F_EmpID"),
              (QStringList{"E02|白班", "E03|晚班"}));
    if (daily) delete daily.data();
}

}  // namespace
}  // namespace calcforms
