// After a save-and-new or a repeated action started by a key, the focus stays in the box it was pressed
// in, and no focus-in selects its text: the window selects it, so the next number typed replaces the one
// just used, exactly as after a click on the button. Employees numbered 1, 2 and 12, as many companies
// number their staff, show it: "1", then "2" typed after it, must never become 12.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CalcFormsTest.h"
#include "calc/frmMCard.h"
#include "registers/frmShou.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

class NextEntry : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Emp("1", "甲一", "生产部", 1);
        Emp("2", "乙二", "生产部", 1);
        Emp("12", "丙十二", "生产部", 1);
        Emp("E08", "丁八", "生产部", 1);
        Exec("update T_Emp set F_CardID='C'||F_EmpID");
    }
    static void Show(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // What the user types goes to whatever has the focus.
    static void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }
};

TEST_F(NextEntry, ManualSwipesSavedAndNewByKeyOrButtonAreForTheNumbersTyped) {
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "保存新添 clicked" : "F3");
        Exec("delete from T_Trans");
        frmShou w;
        Show(&w);
        auto* id = requireChild<QLineEdit>(&w, "txtEmpID");
        // The window opens in the number box: a number typed at once lands there.
        EXPECT_EQ(QApplication::focusWidget(), id);
        auto saveNew = [&] {
            if (click)
                QTest::mouseClick(requireChild<QPushButton>(&w, "cmdSaveNew"), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            QApplication::processEvents();
        };
        // (Clicked into as well, so that what follows holds however the window opened.)
        QTest::mouseClick(id, Qt::LeftButton);
        boxes.Clear();
        Type("1");
        saveNew();
        EXPECT_EQ(QApplication::focusWidget(), id);
        Type("2");
        saveNew();
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows("select F_EmpID||'|'||F_CardID from T_Trans order by F_ID"),
                  (QStringList{"1|C1", "2|C2"}));
    }
}

TEST_F(NextEntry, TheCardBuiltByAltEThenTheNextNumberTypedIsThatEmployeesCard) {
    KQ("1", "2004-03-01", "上班", {"08:01"});
    KQ("2", "2004-03-01", "上班", {"08:02"});
    KQ("12", "2004-03-01", "上班", {"08:12"});
    frmMCard w;
    Show(&w);
    for (const auto& [box, text] : {std::pair{"txtYear", "2004"}, {"txtMonth", "3"}}) {
        auto* b = requireChild<QLineEdit>(&w, box);
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b, text);
    }
    auto* id = requireChild<QLineEdit>(&w, "txtEmpID");
    QTest::mouseClick(id, Qt::LeftButton);
    grid::FlexGrid* g = w.Grid();
    auto firstIn = [g] { return g->Rows() > 1 ? g->TextMatrix(1, 1) : QString(); };
    auto build = [&] {
        const QString before = firstIn();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        // The mnemonic clicks the button a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstIn() != before || boxes.Count() > 0; }, 5000));
    };
    boxes.Clear();
    Type("1");
    build();
    EXPECT_EQ(firstIn(), "08:01");
    EXPECT_EQ(QApplication::focusWidget(), id);
    Type("2");
    build();
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(id->text(), "2");
    EXPECT_EQ(firstIn(), "08:02");
    EXPECT_EQ(requireChild<QLineEdit>(&w, "txtEmpName")->text(), "乙二");
}

// A number copied from a sheet together with the next cell (his name) holds a tab within it. The paste is
// refused whole, naming the box for what the text holds, never told as an employee that does not exist; the
// box keeps what it held and nothing is stored for it, so the number typed next is his.
TEST_F(NextEntry, ANumberPastedWithTheCellBesideItIsNamedNotToldMissing) {
    frmShou w;
    Show(&w);
    auto* id = requireChild<QLineEdit>(&w, "txtEmpID");
    QTest::mouseClick(id, Qt::LeftButton);
    QApplication::clipboard()->setText(QStringLiteral("E08\t丁八"));
    boxes.Clear();
    QTest::keyClick(id, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Prompts(), QStringList{"员工编号不能含有制表符、换行符等控制字符，粘贴的内容没有放入。"});
    EXPECT_EQ(id->text(), QString());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), id);
    EXPECT_EQ(Rows("select F_EmpID from T_Trans"), QStringList{});
    QTest::keyClicks(id, "E08");
    QTest::keyClick(id, Qt::Key_F2);
    EXPECT_EQ(Rows("select F_EmpID||'|'||F_Name from T_Trans"), QStringList{"E08|丁八"});
}

}  // namespace
}  // namespace calcforms
