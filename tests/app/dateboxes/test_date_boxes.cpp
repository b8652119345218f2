// The date boxes of a register editor, the manual-swipe dialog and the daily calculation dialog, typed into
// through their keys as a user types: a whole date over the selection, digits after a click, the arrows.
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "app/calcforms/CalcFormsTest.h"
#include "calc/frmCalLi.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

const QDate kKept(2026, 2, 2);

struct Form {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
    const char* box;
};

std::unique_ptr<QWidget> LeaveEditor() {
    auto f = std::make_unique<frmJiaQE>();
    f->LeaveKind = QK_CC;
    f->OwnerCaption = QStringLiteral("出差登记表");
    return f;
}

const Form kForms[] = {
    {"leave editor", LeaveEditor, "dtDate_0"},
    {"manual swipes", [] { return std::unique_ptr<QWidget>(new frmShou); }, "dtDate"},
    {"daily calculation", [] { return std::unique_ptr<QWidget>(new frmCalLi); }, "dtDateFr"},
};

class DateBoxes : public calcforms::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Exec("update T_Emp set F_CardID='A001' where F_EmpID='001'");
    }
    // Opens the form with its box at kKept and the focus in the box, as a Tab would put it there.
    ui::DateBox* Open(const Form& form) {
        window = form.open();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* box = requireChild<ui::DateBox>(window.get(), QString::fromLatin1(form.box));
        box->setDate(kKept);
        box->setFocus(Qt::TabFocusReason);
        boxes.Clear();
        return box;
    }
    static void SelectAllAndType(ui::DateBox* box, const QString& keys) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, keys);
    }
    // Clicks just inside the box's left edge: the caret goes before the year.
    static void ClickAtStart(ui::DateBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(3, box->height() / 2));
    }

    std::unique_ptr<QWidget> window;
};

// Ctrl+A and a whole date typed in each accepted form, then Enter (the form moves on to the next control):
// the box holds that date. What is no date is told, and the box keeps its date.
TEST_F(DateBoxes, AWholeDateTypedOverTheSelectionIsTheDateKept) {
    struct Case {
        const char* typed;
        QDate expected;
        bool told;
    };
    const Case cases[] = {
        {"2027-10-01", QDate(2027, 10, 1), false},
        {"20271031", QDate(2027, 10, 31), false},
        {"2027/10/31", QDate(2027, 10, 31), false},
        {"2025-01-15", QDate(2025, 1, 15), false},
        {"2027-3-5", QDate(2027, 3, 5), false},
        {"2027-13-45", kKept, true},
        {"20270230", kKept, true},
        {"2027", kKept, true},
        {"0001-01-01", kKept, true},
    };
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + " " + c.typed);
            ui::DateBox* box = Open(form);
            SelectAllAndType(box, QString::fromLatin1(c.typed));
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(box->date(), c.expected);
            EXPECT_EQ(box->text(), c.expected.toString("yyyy-MM-dd"));
            EXPECT_NE(window->focusWidget(), box);
            if (c.told) {
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_TRUE(boxes.Last().prompt.contains(QStringLiteral("日期仍为2026-02-02。")))
                    << boxes.Last().prompt.toStdString();
                EXPECT_EQ(boxes.Last().title, QStringLiteral("系统提示"));
            } else {
                EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
            }
        }
    }
}

// Digits typed after a click take the places of the digits after the caret, across the separators; a
// separator moves on to the next part; Up and Down step the part under the caret.
TEST_F(DateBoxes, DigitsTypedAfterAClickReplaceThePartsTheyAreTypedInto) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        ui::DateBox* box = Open(form);
        ClickAtStart(box);
        QTest::keyClicks(box, "2027");
        box->clearFocus();
        EXPECT_EQ(box->date(), QDate(2027, 2, 2));

        box->setFocus(Qt::TabFocusReason);
        ClickAtStart(box);
        QTest::keyClicks(box, "20281130");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->date(), QDate(2028, 11, 30));

        box->setFocus(Qt::TabFocusReason);
        ClickAtStart(box);
        QTest::keyClicks(box, "-12");  // on to the month; the caret then stands in the day
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(box->date(), QDate(2028, 12, 31));
        QTest::keyClick(box, Qt::Key_Up);  // the day steps into the next year
        EXPECT_EQ(box->date(), QDate(2029, 1, 1));
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->date(), QDate(2028, 1, 1));
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Down);  // the month
        EXPECT_EQ(box->date(), QDate(2027, 12, 1));
        QTest::keyClicks(box, "x");  // not part of a date: refused as typed
        EXPECT_EQ(box->text(), "2027-12-01");
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
    }
}

// A typed date is what is saved, also when the save key is pressed in the box itself; a text that is no date
// stops the save, is told once, and nothing is written.
TEST_F(DateBoxes, TheSaveKeyInTheBoxSavesTheTypedDateOrIsStoppedByText) {
    {
        ui::DateBox* box = Open(kForms[0]);
        requireChild<QLineEdit>(window.get(), "txtEmpID")->setText("001");
        requireChild<ui::DateBox>(window.get(), "dtDate_1")->setDate(QDate(2028, 1, 1));
        requireChild<QLineEdit>(window.get(), "txtHour")->setText("8");
        requireChild<QLineEdit>(window.get(), "txtReason")->setText("出差");
        requireChild<QComboBox>(window.get(), "cboRatify")->setEditText("王五");
        SelectAllAndType(box, "2027-13-45");
        QTest::keyClick(box, Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.startsWith(QStringLiteral("“2027-13-45”不是正确的日期")));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->focusWidget(), box);
        EXPECT_EQ(Scalar("select count(*) from T_CC").toInt(), 0);

        SelectAllAndType(box, "20271001");
        QTest::keyClick(box, Qt::Key_F2);
        EXPECT_EQ(boxes.Count(), 1) << Prompts().join('\n').toStdString();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(Rows("select F_EmpID,F_DateFr,F_DateTo from T_CC"),
                  QStringList{"001|2027-10-01|2028-01-01"});
    }
    {
        ui::DateBox* box = Open(kForms[1]);
        auto* id = requireChild<QLineEdit>(window.get(), "txtEmpID");
        id->setFocus();
        QTest::keyClicks(id, "001");
        box->setFocus(Qt::TabFocusReason);
        SelectAllAndType(box, "2027/10/31");
        QTest::keyClick(box, Qt::Key_F2);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
        EXPECT_EQ(Rows("select F_EmpID,F_Date,F_Time from T_Trans"), QStringList{"001|2027-10-31|08:00"});
    }
    {
        // The calculation does not start on a text that is no date.
        KQ("001", "2026-02-02", "上班");
        ui::DateBox* box = Open(kForms[2]);
        SelectAllAndType(box, "2026-02-31");
        QTest::keyClick(box, Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(box->date(), kKept);
        EXPECT_EQ(Rows("select F_Date from T_KQ"), QStringList{"2026-02-02"});
    }
}

}  // namespace
