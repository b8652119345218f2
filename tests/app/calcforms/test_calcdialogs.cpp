// The two calculation dialogs: date shortcuts, scope controls, employee lookup, refused starts, and a run
// that opens its list on the period and scope it calculated.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "CalcFormsTest.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "calc/modCalcWindows.h"
#include "shell/modForms.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

// Registers the calculation windows so forms::Instance can create them by name. TearDown deletes
// whichever of the four windows still exist, including the lists a run opened on its own.
class CalcDialogs : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        RegisterCalcWindows();
    }
    void TearDown() override {
        for (const char* name : {"frmKQ", "frmMTJ", "frmCalLi", "frmCalSu"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        FormTest::TearDown();
    }
    template <class T>
    T* Child(QWidget* w, const char* name) {
        return requireChild<T>(w, QString::fromLatin1(name));
    }
};

// Weeks run Monday to Sunday and "week" gives the one before today's. 2004-01-15 is a Thursday in
// the week of Monday 01-12, so the result is 01-05 to 01-11, and Sunday 01-18 and Monday 01-12
// give the same week. "month" on 2004-03-10 gives February, ending on the 29th in a leap year.
TEST_F(CalcDialogs, DateShortcutsGiveThePeriodsOfTheirDay) {
    frmCalLi dialog;
    struct Case {
        QString which, today, from, to;
    };
    const Case table[] = {
        {"month", "2004-01-15", "2003-12-01", "2003-12-31"},
        {"week", "2004-01-15", "2004-01-05", "2004-01-11"},
        {"month", "2004-03-10", "2004-02-01", "2004-02-29"},
        {"week", "2004-01-18", "2004-01-05", "2004-01-11"},
        {"week", "2004-01-12", "2004-01-05", "2004-01-11"},
        {"yesterday", "2004-03-01", "2004-02-29", "2004-02-29"},
        {"today", "2004-03-01", "2004-03-01", "2004-03-01"},
    };
    // The same dialog is reused, and each case overwrites both date boxes.
    for (const Case& c : table) {
        dialog.SetShortcutDates(c.which, QDate::fromString(c.today, Qt::ISODate));
        EXPECT_EQ(Child<ui::DateBox>(&dialog, "dtDateFr")->date().toString(Qt::ISODate), c.from)
            << c.which.toStdString() << " " << c.today.toStdString();
        EXPECT_EQ(Child<ui::DateBox>(&dialog, "dtDateTo")->date().toString(Qt::ISODate), c.to);
    }
}

TEST_F(CalcDialogs, ScopeOptionsEnableTheirControlsAndTheIdBoxLooksUp) {
    frmCalSu dialog;
    dialog.show();
    dialog.activateWindow();
    // Waits for activation because the focus moves below leave the id box only in the active
    // window, and leaving the box is what triggers the lookup.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* dept = Child<QComboBox>(&dialog, "cboDept");
    auto* id = Child<QLineEdit>(&dialog, "txtEmpID");
    auto* name = Child<QLineEdit>(&dialog, "txtEmpName");
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "optByAll")->isChecked());
    EXPECT_FALSE(dept->isEnabled());
    EXPECT_FALSE(id->isEnabled());
    // The two departments loaded in SetUp.
    EXPECT_EQ(dept->count(), 2);
    EXPECT_EQ(Child<QLineEdit>(&dialog, "txtYear")->text(), QString::number(QDate::currentDate().year()));

    Child<QRadioButton>(&dialog, "optByDept")->click();
    EXPECT_TRUE(dept->isEnabled());
    EXPECT_FALSE(id->isEnabled());
    Child<QRadioButton>(&dialog, "optByEmp")->click();
    EXPECT_FALSE(dept->isEnabled());
    EXPECT_TRUE(id->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&dialog, "cmdSel")->isEnabled());

    // Leaving the box looks the id up; an id not on file stays for the user to correct, with no name
    // shown for it and no message until a run would use it.
    id->setFocus();
    id->setText("002");
    // Moving the focus away from the id box looks up 002, fills the name and keeps the id in the
    // name box's Tag property.
    Child<QLineEdit>(&dialog, "txtMonth")->setFocus();
    EXPECT_EQ(name->text(), "李四");
    EXPECT_EQ(name->property("Tag").toString(), "002");
    id->setFocus();
    id->setText("999");
    Child<QLineEdit>(&dialog, "txtMonth")->setFocus();
    EXPECT_EQ(id->text(), "999");
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(boxes.Count(), 0);
}

// F2 starts a run. In each case the start is refused with one message and the focus goes to the
// offending box: year 1900, month 13, or by employee with no id.
TEST_F(CalcDialogs, RefusedStartKeepsTheDialogAndPointsAtTheBox) {
    frmCalSu dialog;
    dialog.show();
    struct Case {
        const char* option;
        QString year, month;
        const char* focus;
        QString message;
    };
    const Case cases[] = {{"optByAll", "1900", "5", "txtYear", "请输入正确的统计年份"},
                          {"optByAll", "2004", "13", "txtMonth", "请输入正确的统计月份"},
                          {"optByEmp", "2004", "5", "txtEmpID", "若想按单个员工统计，请输入员工ID。"}};
    for (const Case& c : cases) {
        Child<QRadioButton>(&dialog, c.option)->click();
        Child<QLineEdit>(&dialog, "txtYear")->setText(c.year);
        Child<QLineEdit>(&dialog, "txtMonth")->setText(c.month);
        // Cleared per case so the count of 1 is this case's message alone.
        boxes.Clear();
        QTest::keyClick(&dialog, Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), Child<QWidget>(&dialog, c.focus));
    }
    // None of the refused monthly starts wrote a row.
    EXPECT_EQ(Scalar("select count(*) from T_MTJ").toInt(), 0);

    frmCalLi daily;
    daily.show();
    // The start date is after the end date, so this start is refused as well.
    Child<ui::DateBox>(&daily, "dtDateFr")->setDate(QDate(2004, 3, 2));
    Child<ui::DateBox>(&daily, "dtDateTo")->setDate(QDate(2004, 3, 1));
    boxes.Clear();
    QTest::keyClick(&daily, Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(daily.isVisible());
    EXPECT_EQ(daily.focusWidget(), Child<ui::DateBox>(&daily, "dtDateFr"));
    // The refused daily start wrote no daily rows.
    EXPECT_EQ(Scalar("select count(*) from T_KQ").toInt(), 0);
}

TEST_F(CalcDialogs, MonthlyRunOpensTheListOnItsMonthAndDepartment) {
    // In May, 001 has one working day and one absence, and 003 works in the other department; 002
    // has no daily rows.
    KQ("001", "2004-05-03", "上班");
    KQ("001", "2004-05-04", "旷工");
    KQ("003", "2004-05-03", "上班");
    MTJ("002", 2004, 4);  // another month stays out of the list
    QPointer<frmCalSu> dialog = qobject_cast<frmCalSu*>(forms::Instance("frmCalSu", nullptr));
    ASSERT_TRUE(dialog);
    dialog->show();
    Child<QRadioButton>(dialog, "optByDept")->click();
    Child<QComboBox>(dialog, "cboDept")->setCurrentText("生产部");
    Child<QLineEdit>(dialog, "txtYear")->setText("2004");
    Child<QLineEdit>(dialog, "txtMonth")->setText("05");
    // The run closes the dialog through a deferred delete; flushing DeferredDelete destroys it, so
    // the QPointer becomes null.
    Child<QPushButton>(dialog, "cmdSaveClose")->click();
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);

    // May has 31 days. 001 gets 1 working day, 1 absence day and 29 other days; 002, with no
    // records, gets 31 other days; 003 is outside the department and gets no row.
    EXPECT_EQ(
        Rows("select F_EmpID,F_WK_Days,F_KG_Days,F_QT_Days from T_MTJ where F_Month=5 order by F_EmpID"),
        QStringList({"001|1|1|29", "002|0|0|31"}));
    auto* list = qobject_cast<frmMTJ*>(forms::Existing("frmMTJ"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    grid::FlexGrid* g = list->Grid();
    // The header row plus 001 and 002; 002's April row stays out.
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 3), "001");
    EXPECT_EQ(g->TextMatrix(2, 3), "002");
    EXPECT_EQ(g->TextMatrix(2, 5), "");  // zero shows blank
    EXPECT_EQ(Child<QLabel>(list, "lblCount")->text(), "2");
}

// Run for employee 001 over 03-01 to 03-02: the list shows only his two days, leaving out his
// 03-05 row and 002's row.
TEST_F(CalcDialogs, DailyRunOpensTheListOnItsPeriodAndEmployee) {
    KQ("001", "2004-03-01", "上班");
    KQ("001", "2004-03-02", "上班");
    KQ("001", "2004-03-05", "上班");
    KQ("002", "2004-03-01", "上班");
    QPointer<frmCalLi> dialog = qobject_cast<frmCalLi*>(forms::Instance("frmCalLi", nullptr));
    ASSERT_TRUE(dialog);
    dialog->show();
    Child<ui::DateBox>(dialog, "dtDateFr")->setDate(QDate(2004, 3, 1));
    Child<ui::DateBox>(dialog, "dtDateTo")->setDate(QDate(2004, 3, 2));
    Child<QRadioButton>(dialog, "optByEmp")->click();
    Child<QLineEdit>(dialog, "txtEmpID")->setText("001");
    testsupport::SaveScreenshot(dialog, "frmCalLi");
    QTest::keyClick(dialog, Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    auto* list = qobject_cast<frmKQ*>(forms::Existing("frmKQ"));
    ASSERT_TRUE(list);
    grid::FlexGrid* g = list->Grid();
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 4), "2004-03-01");
    EXPECT_EQ(g->TextMatrix(2, 4), "2004-03-02");
    EXPECT_EQ(g->TextMatrix(2, 1), "001");
}

// A number no employee has, typed and the run started at once (F2) or by the button (the click leaves the
// box first): told as such, kept in the box with the focus on it, and nothing is run or written.
TEST_F(CalcDialogs, AnUnknownEmployeeIdIsToldAndKeptAndNothingRuns) {
    KQ("001", "2004-03-01", "上班");
    MTJ("001", 2004, 3);
    struct Case {
        const char* dialog;
        const char* list;
        bool button;
    };
    // Each dialog, started once by F2 and once by its button.
    const Case cases[] = {{"frmCalLi", "frmKQ", false},
                          {"frmCalLi", "frmKQ", true},
                          {"frmCalSu", "frmMTJ", false},
                          {"frmCalSu", "frmMTJ", true}};
    // Snapshots taken on the test's connection before any case, compared after each one.
    const QStringList daily = Rows("select * from T_KQ order by F_ID");
    const QStringList monthly = Rows("select * from T_MTJ order by F_ID");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + (c.button ? " 开始计算" : " F2"));
        QPointer<QWidget> dialog = forms::Instance(QString::fromLatin1(c.dialog), nullptr);
        ASSERT_TRUE(dialog);
        dialog->show();
        // Activated so the click on the option can hand the focus to the id box, as checked below.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        if (QString::fromLatin1(c.dialog) == "frmCalSu") {
            Child<QLineEdit>(dialog, "txtYear")->setText("2004");
            Child<QLineEdit>(dialog, "txtMonth")->setText("3");
        } else {
            Child<ui::DateBox>(dialog, "dtDateFr")->setDate(QDate(2004, 3, 1));
            Child<ui::DateBox>(dialog, "dtDateTo")->setDate(QDate(2004, 3, 2));
        }
        QTest::mouseClick(Child<QRadioButton>(dialog, "optByEmp"), Qt::LeftButton);
        auto* id = Child<QLineEdit>(dialog, "txtEmpID");
        ASSERT_EQ(dialog->focusWidget(), id);
        // In the button cases the mouse click takes the focus first, so the box is left before the
        // run starts.
        QTest::keyClicks(id, "E99");
        boxes.Clear();
        if (c.button)
            QTest::mouseClick(Child<QPushButton>(dialog, "cmdSaveClose"), Qt::LeftButton);
        else
            QTest::keyClick(id, Qt::Key_F2);
        // Exactly one message, the same whichever way the run was started.
        EXPECT_EQ(Prompts(), QStringList{"该员工不存在"});
        EXPECT_EQ(id->text(), "E99");
        EXPECT_EQ(Child<QLineEdit>(dialog, "txtEmpName")->text(), "");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), id);
        EXPECT_EQ(forms::Existing(QString::fromLatin1(c.list)), nullptr);
        // Deleted here because the refused run left the dialog open.
        delete dialog.data();
        // Read on the test's own connection: nothing written, nothing deleted.
        EXPECT_EQ(Rows("select * from T_KQ order by F_ID"), daily);
        EXPECT_EQ(Rows("select * from T_MTJ order by F_ID"), monthly);
    }
}

// The list a run opens replaces what its window showed: it opens at its first row, not scrolled to where the
// replaced list was.
TEST_F(CalcDialogs, TheListARunOpensShowsItsFirstRow) {
    // Adds E04 to E60 (the padding turns 4 into "04"), which makes 60 employees. With March's
    // roster, a daily run on 03-01 writes a row for each, so each list has at least 61 rows
    // including the header.
    for (int i = 4; i <= 60; ++i)
        Emp(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), "某", "生产部", 1);
    MarchRoster();
    struct Case {
        const char* dialog;
        const char* list;
    };
    for (const Case& c : {Case{"frmCalLi", "frmKQ"}, Case{"frmCalSu", "frmMTJ"}}) {
        SCOPED_TRACE(c.dialog);
        const bool monthly = QString::fromLatin1(c.dialog) == "frmCalSu";
        // The second pass checks that a new run's list does not keep the scroll position the user
        // left in the first pass.
        for (int pass = 0; pass < 2; ++pass) {
            QPointer<QWidget> dialog = forms::Instance(QString::fromLatin1(c.dialog), nullptr);
            ASSERT_TRUE(dialog);
            dialog->show();
            if (monthly) {
                Child<QLineEdit>(dialog, "txtYear")->setText("2004");
                Child<QLineEdit>(dialog, "txtMonth")->setText("3");
            } else {
                Child<ui::DateBox>(dialog, "dtDateFr")->setDate(QDate(2004, 3, 1));
                Child<ui::DateBox>(dialog, "dtDateTo")->setDate(QDate(2004, 3, 1));
            }
            boxes.Clear();
            QTest::keyClick(dialog, Qt::Key_F2);
            ASSERT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
            // The QPointer is still set until the deferred delete is processed, so the dialog may
            // need deleting here.
            if (dialog) delete dialog.data();
            QWidget* list = forms::Existing(QString::fromLatin1(c.list));
            ASSERT_TRUE(list);
            // Smaller than the grid's content, so both scroll bars have a range to test.
            list->resize(800, 300);
            QApplication::processEvents();
            auto* g = list->findChild<grid::FlexGrid*>();
            ASSERT_NE(g, nullptr);
            ASSERT_GE(g->Rows(), 61);
            EXPECT_EQ(g->TopRow(), 1) << "pass " << pass;
            // ...and at its first column, where the department, the number and the date stand.
            EXPECT_EQ(g->horizontalScrollBar()->value(), 0) << "pass " << pass;
            // The user scrolls to the end and to the right before the next run.
            g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
            g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
            QApplication::processEvents();
            // Confirms the scroll took effect, so the next pass's checks of row 1 and column 0
            // come from the run itself.
            ASSERT_GT(g->TopRow(), 20);
            ASSERT_GT(g->horizontalScrollBar()->value(), 0);
        }
    }
}

// An id that cannot be looked up (another workstation holds the database past the wait) is told as the run's
// failure with the reason and kept, and no run starts on it.
TEST_F(CalcDialogs, AnIdThatCannotBeLookedUpIsToldAndKeptAndNoRunStarts) {
    const struct {
        const char* name;
        QString failed;
    } dialogs[] = {{"frmCalLi", "计算考勤记录未成功！"}, {"frmCalSu", "计算月统计报表未成功！"}};
    for (const auto& [name, failed] : dialogs) {
        SCOPED_TRACE(name);
        QPointer<QWidget> dialog = forms::Instance(QString::fromLatin1(name), nullptr);
        ASSERT_TRUE(dialog);
        dialog->show();
        QTest::mouseClick(Child<QRadioButton>(dialog, "optByEmp"), Qt::LeftButton);
        auto* id = Child<QLineEdit>(dialog, "txtEmpID");
        QTest::keyClicks(id, "002");
        // The program's connection waits only 100 ms. Meanwhile the test's connection holds an
        // exclusive lock until COMMIT, so the lookup triggered by F2 fails.
        gConn->SetBusyTimeout(100);
        conn.ExecuteNative("BEGIN EXCLUSIVE");
        boxes.Clear();
        QTest::keyClick(id, Qt::Key_F2);
        conn.ExecuteNative("COMMIT");
        // The message is the dialog's own failure text followed by the reason that the database is
        // busy.
        EXPECT_EQ(Prompts(), QStringList{failed + "数据库正被其他工作站使用，请稍后再试。"});
        EXPECT_EQ(id->text(), "002");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), id);
        EXPECT_EQ(forms::Existing("frmKQ"), nullptr);
        EXPECT_EQ(forms::Existing("frmMTJ"), nullptr);
        delete dialog.data();
    }
}

// A department stored with blanks at its ends (an older database, an import; a full-width one another program
// kept) is computed by department: the dialog's check finds it as the run does, the run takes its employees
// whichever way their rows spell it, and the list opened afterwards shows what the run wrote. The monthly run
// writes a row per employee.
TEST_F(CalcDialogs, ADepartmentStoredWithBlanksAtItsEndsIsComputedByDepartment) {
    // Departments with a trailing blank, a leading blank and, below, a trailing full-width blank
    // (U+3000). E1/E2 and E4/E5 spell the same department with and without the blank.
    Exec(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(3,'尾空格部 ')"));
    Exec(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(4,' 首空格部')"));
    Emp("E1", "甲", "尾空格部 ", 1);
    Emp("E2", "乙", "尾空格部", 1);
    Emp("E3", "丙", " 首空格部", 1);
    Exec(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(5,'宽空格部\u3000')"));
    Emp("E4", "丁", QStringLiteral("宽空格部\u3000"), 1);
    Emp("E5", "戊", "宽空格部", 1);
    // Reloaded after the new departments so the combo lists them.
    LoadItemArray(C_ITEM_DEPT, gDeptList);
    struct Case {
        const char* dialog;
        const char* list;
        QString dept;
        QStringList computed;  // T_MTJ rows of the month, by number (monthly only)
    };
    const Case cases[] = {
        {"frmCalSu", "frmMTJ", "尾空格部", {"E1", "E2"}},
        {"frmCalSu", "frmMTJ", "首空格部", {"E3"}},
        {"frmCalSu", "frmMTJ", "宽空格部", {"E4", "E5"}},
        {"frmCalLi", "frmKQ", "尾空格部", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog + (" " + c.dept.toStdString()));
        // Emptied for each case so the rows compared come from this run alone.
        Exec("delete from T_MTJ");
        QPointer<QWidget> dialog = forms::Instance(QString::fromLatin1(c.dialog), nullptr);
        ASSERT_TRUE(dialog);
        dialog->show();
        QTest::mouseClick(Child<QRadioButton>(dialog, "optByDept"), Qt::LeftButton);
        auto* dept = Child<QComboBox>(dialog, "cboDept");
        int index = -1;
        for (int i = 0; i < dept->count(); ++i)
            if (dept->itemText(i).trimmed() == c.dept) index = i;
        ASSERT_GE(index, 0) << dept->count();
        dept->setCurrentIndex(index);
        if (QString::fromLatin1(c.dialog) == "frmCalSu") {
            Child<QLineEdit>(dialog, "txtYear")->setText("2004");
            Child<QLineEdit>(dialog, "txtMonth")->setText("05");
        } else {
            Child<ui::DateBox>(dialog, "dtDateFr")->setDate(QDate(2004, 3, 1));
            Child<ui::DateBox>(dialog, "dtDateTo")->setDate(QDate(2004, 3, 2));
        }
        boxes.Clear();
        QTest::mouseClick(Child<QPushButton>(dialog, "cmdSaveClose"), Qt::LeftButton);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog);
        if (dialog) delete dialog.data();
        auto* list = forms::Existing(QString::fromLatin1(c.list));
        ASSERT_TRUE(list) << "the run ended without its list";
        if (QString::fromLatin1(c.dialog) == "frmCalSu") {
            // Both spellings of the department are computed, so E1 and E2 each get a row.
            EXPECT_EQ(Rows("select F_EmpID from T_MTJ where F_Year=2004 and F_Month=5 order by F_EmpID"),
                      c.computed);
            grid::FlexGrid* g = qobject_cast<frmMTJ*>(list)->Grid();
            QStringList shown;
            for (int r = g->FixedRows(); r < g->Rows(); ++r) shown << g->TextMatrix(r, 3);
            shown.sort();  // the list orders by the department as each row spells it
            EXPECT_EQ(shown, c.computed);
        }
        // Deleted so the next case's run opens a fresh list.
        delete list;
    }
}

}  // namespace
}  // namespace calcforms
