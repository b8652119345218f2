// An employee picked in the employee picker is the one written, also beside another whose number differs
// only by blanks at its ends (an older database, an import); only what the user types is trimmed. A
// department-wide entry by a name two departments share (trimmed, Latin case aside) is refused.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

#include "EntryForms.h"
#include "grid/FlexGrid.h"
#include "registers/frmJBanE.h"
#include "registers/frmShou.h"
#include "roster/frmPDept.h"
#include "shell/frmEmpL.h"
#include "support/EmployeePicker.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

void Pick(QWidget* window, const QString& name) {
    testsupport::PickEmployee(window, name);
}

// Clicks into the box, selects all and types.
void Type(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

class PickedKeys : public regtest::EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        frmEmpL::Unload();
        AddEmployee("E06", "郑一", "一部");
        AddEmployee("E06 ", "孙八", "二部");
        AddEmployee(" E07", "钱七", "二部");
        Sql("update T_Emp set F_CardID='C'||trim(F_EmpID)||length(F_EmpID)");
    }
    void TearDown() override {
        frmEmpL::Unload();
        EntryTest::TearDown();
    }
    // The numbers stored, bracketed so that blanks show.
    QStringList Stored(const QString& table) {
        QStringList rows = Rows(QStringLiteral("select '['||F_EmpID||']' from %1").arg(table));
        rows.sort();
        return rows;
    }
};

// How the employee comes into the box, and whose number is then written.
struct Choice {
    const char* what;
    std::function<void(QWidget*)> choose;
    QString name;    // the name box afterwards
    QString stored;  // the number written, bracketed
};

const Choice kChoices[] = {
    {"孙八 picked", [](QWidget* f) { Pick(f, "孙八"); }, "孙八", "[E06 ]"},
    {"钱七 picked", [](QWidget* f) { Pick(f, "钱七"); }, "钱七", "[ E07]"},
    // Typed over a pick: typed again, so trimmed and looked up as typed.
    {"孙八 picked, E06 typed",
     [](QWidget* f) {
         Pick(f, "孙八");
         auto* box = requireChild<QLineEdit>(f, "txtEmpID");
         Type(box, "E06 ");
         QTest::keyClick(box, Qt::Key_Tab);
     },
     "郑一", "[E06]"},
};

TEST_F(PickedKeys, EachRegisterEditorWritesThePickedEmployee) {
    const std::pair<const regtest::EntryForm*, const char*> forms[] = {{&regtest::kEntryForms[0], "T_SJ"},
                                                                       {&regtest::kEntryForms[1], "T_JB"},
                                                                       {&regtest::kEntryForms[2], "T_WQ"}};
    for (const auto& [form, table] : forms) {
        for (const Choice& c : kChoices) {
            SCOPED_TRACE(std::string(form->name) + ": " + c.what);
            Sql(QStringLiteral("delete from %1").arg(table));
            boxes.Clear();
            std::unique_ptr<QDialog> f = Shown(form->open());
            c.choose(f.get());
            EXPECT_EQ(requireChild<QLineEdit>(f.get(), "txtEmpName")->text(), c.name);
            for (const char* date : {"dtDate", "dtDate_0"})
                if (auto* d = f->findChild<ui::DateBox*>(date)) d->setDate(QDate(2026, 5, 4));
            if (auto* d = f->findChild<ui::DateBox*>("dtDate_1")) d->setDate(QDate(2026, 5, 5));
            if (auto* h = f->findChild<QLineEdit*>("txtHour")) TypeInto(h, "2");
            TypeInto(requireChild<QLineEdit>(f.get(), "txtTime_0"), "08");
            TypeInto(requireChild<QLineEdit>(f.get(), "txtTime_2"), "17");
            QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
            EXPECT_EQ(Prompts(), QStringList{});
            EXPECT_EQ(Stored(table), QStringList{c.stored});
        }
    }
}

TEST_F(PickedKeys, AManualSwipeIsFiledUnderThePickedEmployee) {
    for (const Choice& c : kChoices) {
        SCOPED_TRACE(c.what);
        Sql("delete from T_Trans");
        boxes.Clear();
        frmShou form;
        form.show();
        c.choose(&form);
        EXPECT_EQ(requireChild<QLineEdit>(&form, "txtEmpName")->text(), c.name);
        QTest::mouseClick(requireChild<QPushButton>(&form, "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Stored("T_Trans"), QStringList{c.stored});
        // The card and name are the written employee's own.
        EXPECT_EQ(Rows("select F_CardID||'|'||F_Name from T_Trans"),
                  QStringList{Rows(QStringLiteral("select F_CardID||'|'||F_Name from T_Emp where "
                                                  "'['||F_EmpID||']'='%1'")
                                       .arg(c.stored))});
    }
}

// Departments 'IT' and 'it ', or 'IT' and 'it', are one name to the program: an entry for the whole
// department by that name (overtime, manual swipes, 按部门排班) is refused, naming both, and nothing is
// written; a department of its own name still takes its employees.
TEST_F(PickedKeys, ADepartmentWideEntryByAnAmbiguousNameIsRefused) {
    for (const char* twin : {"it ", "it"}) {
        Sql("delete from T_Dept");
        Sql("delete from T_Emp where F_EmpID in ('E02','E03')");
        Sql("delete from T_PBSet");
        Sql("insert into T_Dept(F_ID,F_Name) values(1,'IT')");
        Sql(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(2,'%1')").arg(QString::fromUtf8(twin)));
        Sql("insert into T_Dept(F_ID,F_Name) values(3,'二部')");
        Sql("insert into T_PBSet(F_Name,F_Type) values('P1','月')");
        AddEmployee("E02", "周二", "IT");
        AddEmployee("E03", "吴三", QString::fromUtf8(twin));
        Sql("update T_Emp set F_CardID='K'||F_EmpID where F_CardID is null or F_CardID=''");
        const QString refusal = QStringLiteral("部门“IT”、“%1”只差首尾空格或英文字母大小写，按名称无法分辨是哪一个。"
                                               "请先将其中一个改名！")
                                    .arg(QString::fromUtf8(twin));
        struct Entry {
            const char* what;
            std::function<std::unique_ptr<QDialog>()> open;
            const char* table;  // where the entry writes: the rows it wrote are listed by employee
            const char* clear;  // undoes them
        };
        const Entry entries[] = {
            {"overtime",
             [] {
                 auto f = std::make_unique<frmJBanE>();
                 f->IsByDept = true;
                 return std::unique_ptr<QDialog>(std::move(f));
             },
             "T_JB", "delete from T_JB"},
            {"manual swipe", [] { return std::unique_ptr<QDialog>(std::make_unique<frmShou>()); }, "T_Trans",
             "delete from T_Trans"},
            {"department plan", [] { return std::unique_ptr<QDialog>(std::make_unique<frmPDept>()); },
             "T_Emp where F_Shift='P1'", "update T_Emp set F_Shift=''"},
        };
        for (const Entry& e : entries) {
            // The lists show names trimmed.
            for (const QString& dept : {QStringLiteral("IT"), QStringLiteral("it"), QStringLiteral("二部")}) {
                SCOPED_TRACE(std::string(e.what) + " [" + dept.toStdString() + "]");
                Sql(QString::fromLatin1(e.clear));
                boxes.Clear();
                std::unique_ptr<QDialog> f = Shown(e.open());
                if (auto* byDept = f->findChild<QRadioButton*>("optByDept"))
                    QTest::mouseClick(byDept, Qt::LeftButton);
                auto* list = requireChild<QComboBox>(f.get(), "cboDept");
                int index = -1;
                for (int i = 0; i < list->count(); ++i)
                    if (list->itemText(i) == dept) index = i;
                ASSERT_GE(index, 0);
                list->setCurrentIndex(index);
                emit list->activated(index);
                if (auto* h = f->findChild<QLineEdit*>("txtHour")) Type(h, "2");
                if (auto* plan = f->findChild<QComboBox*>("cboPBSet")) plan->setCurrentIndex(plan->findText("P1"));
                for (const char* date : {"dtDate", "dtDate_0"})
                    if (auto* d = f->findChild<ui::DateBox*>(date)) d->setDate(QDate(2026, 5, 4));
                QTest::mouseClick(requireChild<QPushButton>(f.get(), "cmdSaveClose"), Qt::LeftButton);
                if (dept == "二部") {
                    EXPECT_EQ(Prompts(), QStringList{});
                    EXPECT_EQ(Stored(e.table), (QStringList{"[ E07]", "[E06 ]"}));
                } else {
                    EXPECT_EQ(Prompts(), QStringList{refusal});
                    EXPECT_EQ(Stored(e.table), QStringList{});
                }
            }
        }
    }
}

}  // namespace
