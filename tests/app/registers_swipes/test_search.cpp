// The lists' searches through the query builder, driven as the user drives the modal dialog.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SwipeTest.h"
#include "registers/frmLog.h"
#include "registers/frmLost.h"
#include "registers/frmShua.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// Fixture whose Find presses a list's find button and lets a ModalDriver play the user of the
// query builder that then opens modally.
class Search : public SwipeTest {
protected:
    // The builder's user: types text into the first field's box (when given) and executes.
    static testsupport::ModalDriver::Action Execute(const QString& text) {
        // The text is captured by value because the action runs later, when the builder opens,
        // after Execute has returned.
        return [text](QWidget* w) {
            // The builder is activated and awaited first, so the key events go to it and not to
            // the list behind it.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            if (!text.isEmpty()) {
                auto* box = requireChild<QLineEdit>(w, "txtChar");
                QTest::mouseClick(box, Qt::LeftButton);
                // Each character goes as its own key event carrying the text with no key code,
                // which lets Chinese or any other text in as typed.
                for (QChar c : text)
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            // With an empty text nothing is typed and the builder executes without a condition.
            QTest::mouseClick(requireChild<QPushButton>(w, "cmdExecute"), Qt::LeftButton);
        };
    }
    template <class Form>
    void Find(Form& form, const QString& text) {
        testsupport::ModalDriver user(Execute(text));
        testsupport::PressToolButton(&form, "BTN_FIND");
        // Done false means the builder never opened or its action didn't finish.
        EXPECT_TRUE(user.Done());
        EXPECT_TRUE(user.Failure().isEmpty()) << user.Failure().toStdString();
    }
};

TEST_F(Search, AcceptedSwipesOfOneEmployeeThenNoConditionBlanksTheList) {
    AddTrans("2026-03-01", "08:00", "001");
    AddTrans("2026-03-01", "09:00", "002");
    AddTrans("2026-03-02", "08:00", "002");
    frmShua list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    auto* count = requireChild<QLabel>(&list, "lblCount");
    auto* msg = requireChild<QLabel>(&list, "lblMsg");

    // "002" matches two of the three swipes, and the message line names the condition used.
    Find(list, "002");
    EXPECT_EQ(msg->text(), QStringLiteral("查询条件 {[员工编号]类似 002...}"));
    EXPECT_EQ(count->text(), "2");
    // Column 3 is where the employee ids of the found rows show.
    EXPECT_EQ(GridColumn(g, 3), (QStringList{"002", "002"}));

    // With no condition the accepted list is blanked: count 0, one empty data row under the
    // header, and the 11 columns kept.
    Find(list, QString());
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_TRUE(g->TextMatrix(1, 9).isEmpty());
    EXPECT_EQ(g->Cols(), 11);
}

TEST_F(Search, RejectedSwipesStayListedWhenTheBuilderHasNoCondition) {
    // One rejected swipe, listed by the refresh answered Yes below.
    Db().Execute("insert into T_TransLost(F_ErrMsg,F_CardID) values('卡号不正常','ZZ')");
    frmLost list;
    list.show();
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_REFRESH");
    // Unlike the accepted list, the rejected list keeps its one row when the builder has no
    // condition.
    Find(list, QString());
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "1");
    EXPECT_EQ(requireChild<grid::FlexGrid>(&list, "msfGrid")->TextMatrix(1, 1), "卡号不正常");
}

TEST_F(Search, LogWithoutConditionIsBlank) {
    // One log row; the refresh shows it, then a search without a condition blanks the list.
    AddLog("2026-03-01", "08:00:00", 3, "开始从-一号(1)提取刷卡记录");
    frmLog list;
    list.show();
    boxes.Answer(ui::vbYes);
    list.DoRefresh();
    ASSERT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "1");
    Find(list, QString());
    EXPECT_EQ(requireChild<QLabel>(&list, "lblCount")->text(), "0");
    EXPECT_TRUE(requireChild<grid::FlexGrid>(&list, "msfGrid")->TextMatrix(1, 5).isEmpty());
}

}  // namespace
