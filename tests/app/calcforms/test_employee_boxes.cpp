// Every window with an employee-number box: an action started by a key does not leave the box, so it takes
// the number typed first, exactly as leaving the box does, and acts for that employee under his name,
// a full-width blank typed after the number through an input method trimmed as the employee editor trims
// it. A number no employee has is told in the window's own words, stays in the box with the focus on it, and
// nothing is built, run or stored for it.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "CalcFormsTest.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmMCard.h"
#include "calc/frmMake.h"
#include "calc/modCalcWindows.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "shell/modForms.h"
#include "support/ModalWatch.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

class EmployeeBoxes : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WindowsOverMarch();
        // What shows whose card it is: a day of each employee in March 2004.
        KQ("001", "2004-03-01", "上班", {"08:01"});
        KQ("002", "2004-03-01", "上班", {"09:02"});
    }
    void TearDown() override {
        for (const char* name : {"frmKQ", "frmMTJ", "frmCalLi", "frmCalSu"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        FormTest::TearDown();
    }
    static void TypeOver(QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // The window's period: its first date box (whichever its name) and its last, where it has one.
    static void Dates(QWidget* w, QDate from, QDate to) {
        for (const char* name : {"dtDate", "dtDate_0", "dtDateFr"})
            if (auto* d = w->findChild<ui::DateBox*>(name)) d->setDate(from);
        for (const char* name : {"dtDate_1", "dtDateTo"})
            if (auto* d = w->findChild<ui::DateBox*>(name)) d->setDate(to);
    }
};

// One window: how it opens and is readied for its action (all filled but the employee), the key that
// starts the action on the number box, the words for a number no employee has, and what the action did,
// read back from the database on the test's own connection or from the window (empty: nothing).
struct Window {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> ready;
    std::function<void(QLineEdit*)> act;
    QString notStored;
    std::function<QString(QWidget*)> done;
};

TEST_F(EmployeeBoxes, EveryActionTakesTheNumberTypedWithoutLeavingTheBox) {
    std::vector<std::unique_ptr<QWidget>> owned;
    std::vector<QPointer<QWidget>> opened;
    auto own = [&](QWidget* w) {
        owned.emplace_back(w);
        return w;
    };
    auto instance = [&](const char* name) {
        QWidget* w = forms::Instance(QString::fromLatin1(name), nullptr);
        opened.emplace_back(w);
        return w;
    };
    auto key = [](Qt::Key k) { return [k](QLineEdit* box) { QTest::keyClick(box, k); }; };
    auto byEmployee = [](QWidget* w) {
        QTest::mouseClick(requireChild<QRadioButton>(w, "optByEmp"), Qt::LeftButton);
    };
    auto stored = [this](const QString& sql) {
        return [this, sql](QWidget*) { return Rows(sql).join(','); };
    };
    auto times = [](QWidget* w) {
        for (const auto& [box, text] : {std::pair{"txtTime_0", "8"}, {"txtTime_2", "12"}, {"txtHour", "3"}})
            if (auto* b = w->findChild<QLineEdit*>(box); b && b->isEnabled()) TypeOver(b, text);
        requireChild<QComboBox>(w, "cboRatify")->setCurrentText("王经理");
    };
    const Window windows[] = {
        {"personal card, 统计 by Alt+E", [&] { return own(new frmMCard); },
         [](QWidget* w) {
             TypeOver(requireChild<QLineEdit>(w, "txtYear"), "2004");
             TypeOver(requireChild<QLineEdit>(w, "txtMonth"), "3");
         },
         [this](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_E, Qt::AltModifier);
             // The mnemonic clicks the button a moment later.
             const auto* card = static_cast<frmMCard*>(box->window());
             EXPECT_TRUE(
                 QTest::qWaitFor([&] { return card->Grid()->Rows() > 1 || boxes.Count() > 0; }, 5000));
         },
         "该员工不存在",
         [](QWidget* w) {
             const grid::FlexGrid* g = static_cast<frmMCard*>(w)->Grid();
             return g->Rows() > 1 ? g->TextMatrix(1, 1) : QString();
         }},
        {"card dialog, F2", [&] { return own(new frmMake); }, [](QWidget*) {}, key(Qt::Key_F2),
         "该[员工编号]不存在",
         [](QWidget* w) {
             const auto* d = static_cast<frmMake*>(w);
             return d->IsOK ? d->RetEmpID + "|" + d->RetEmpName : QString();
         }},
        {"daily run, F2", [&] { return instance("frmCalLi"); },
         [&](QWidget* w) {
             Dates(w, QDate(2004, 3, 1), QDate(2004, 3, 1));
             byEmployee(w);
         },
         key(Qt::Key_F2), "该员工不存在",
         stored("select F_EmpID from T_KQ where F_Date='2004-03-01' and F_In1='' order by F_EmpID")},
        {"monthly run, F2", [&] { return instance("frmCalSu"); },
         [&](QWidget* w) {
             TypeOver(requireChild<QLineEdit>(w, "txtYear"), "2004");
             TypeOver(requireChild<QLineEdit>(w, "txtMonth"), "3");
             byEmployee(w);
         },
         key(Qt::Key_F2), "该员工不存在", stored("select F_EmpID from T_MTJ")},
        {"leave, F2",
         [&] {
             auto* f = new frmJiaQE;
             f->LeaveKind = QK_SJ;
             return own(f);
         },
         [&](QWidget* w) {
             Dates(w, QDate(2004, 3, 2), QDate(2004, 3, 2));
             times(w);
         },
         key(Qt::Key_F2), "员工库中没有该员工！", stored("select F_EmpID from T_SJ")},
        {"overtime, F3", [&] { return own(new frmJBanE); },
         [&](QWidget* w) {
             Dates(w, QDate(2004, 3, 2), QDate(2004, 3, 2));
             times(w);
         },
         key(Qt::Key_F3), "员工库中没有该员工！", stored("select F_EmpID from T_JB")},
        {"field work, F2", [&] { return own(new frmWQinE); },
         [&](QWidget* w) {
             Dates(w, QDate(2004, 3, 2), QDate(2004, 3, 2));
             times(w);
         },
         key(Qt::Key_F2), "员工库中没有该员工！", stored("select F_EmpID from T_WQ")},
        {"manual swipe, F2", [&] { return own(new frmShou); }, [](QWidget*) {}, key(Qt::Key_F2),
         "员工库中没有该员工！", stored("select F_EmpID||'|'||F_Name||'|'||F_CardID from T_Trans")},
    };
    const std::map<QString, QString> expected = {
        {"personal card, 统计 by Alt+E", "09:02"},
        {"card dialog, F2", "002|李四"},
        {"daily run, F2", "002"},  // the run rewrote 002's day, whose swipes it did not find
        {"monthly run, F2", "002"},
        {"leave, F2", "002"},
        {"overtime, F3", "002"},
        {"field work, F2", "002"},
        {"manual swipe, F2", "002|李四|C002"}};

    for (const Window& c : windows) {
        SCOPED_TRACE(c.name);
        // 001 looked up by Tab, then 002 typed over it (with a full-width blank after it, the second time)
        // and the key at once.
        for (const bool wideBlank : {false, true}) {
            SCOPED_TRACE(wideBlank ? "002 and U+3000" : "002");
            for (const char* table : {"T_SJ", "T_JB", "T_WQ", "T_Trans"})
                Exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
            QWidget* w = c.open();
            ASSERT_NE(w, nullptr);
            const QPointer<QWidget> alive(w);
            w->show();
            QApplication::setActiveWindow(w);
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            c.ready(w);
            auto* id = requireChild<QLineEdit>(w, "txtEmpID");
            auto* name = requireChild<QLineEdit>(w, "txtEmpName");
            TypeOver(id, "001");
            QTest::keyClick(id, Qt::Key_Tab);
            ASSERT_EQ(name->text(), "张三");
            TypeOver(id, "002");
            if (wideBlank) testsupport::CommitText(id, QStringLiteral("\u3000"));
            ASSERT_EQ(QApplication::focusWidget(), id);
            boxes.Clear();
            c.act(id);
            EXPECT_EQ(Prompts(), QStringList{});
            EXPECT_EQ(c.done(alive ? alive.data() : nullptr), expected.at(c.name));
            // Where the box still holds the number (F3 starts a new entry), the name shown is his.
            if (alive && alive->isVisible() && !id->text().isEmpty()) {
                EXPECT_EQ(name->text(), "李四");
            }
            // A run closes its dialog and opens its list.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const char* list : {"frmKQ", "frmMTJ"})
                if (QWidget* l = forms::Existing(QString::fromLatin1(list))) delete l;
        }
        // A number no employee has: told, kept, focus on it, nothing more done.
        {
            QWidget* w = c.open();
            ASSERT_NE(w, nullptr);
            w->show();
            QApplication::setActiveWindow(w);
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            c.ready(w);
            auto* id = requireChild<QLineEdit>(w, "txtEmpID");
            TypeOver(id, "E99");
            const QString before = c.done(w);
            boxes.Clear();
            testsupport::ModalWatch watch;
            c.act(id);
            EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Count() > 0; }, 3000));
            EXPECT_EQ(Prompts(), QStringList{c.notStored});
            EXPECT_EQ(watch.opened, QStringList{});
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(id->text(), "E99");
            EXPECT_EQ(requireChild<QLineEdit>(w, "txtEmpName")->text(), "");
            EXPECT_EQ(QApplication::focusWidget(), id);
            EXPECT_EQ(c.done(w), before);
        }
    }
    for (QPointer<QWidget>& w : opened)
        if (w) delete w.data();
}

}  // namespace
}  // namespace calcforms
