// The main window's menu items open the roster windows and the shift-type list for a user with their right.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "RosterTest.h"
#include "reference/frmIList.h"
#include "roster/frmPDept.h"
#include "roster/frmPlan.h"
#include "shell/frmMain.h"
#include "shell/modForms.h"
#include "shell/modRight.h"
#include "support/ModalDriver.h"

using testsupport::requireChild;

namespace {

class MainMenuTest : public RosterTest {
protected:
    // As a user does: a click on the top menu, then on the item in the menu that drops down. A disabled item
    // leaves the menu open; Esc closes it.
    static void Choose(frmMain& main, const char* top, const char* item) {
        QMenuBar* bar = main.menuBar();
        QMenu* menu = requireChild<QMenu>(&main, top);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) << top;
        QAction* a = requireChild<QAction>(&main, item);
        ASSERT_TRUE(a->isVisible()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
    }
};

TEST_F(MainMenuTest, ShiftTypesPlanListAndPlanAssignmentOpenOnlyWithTheirRights) {
    forms::RegisterAllWindows();
    gUserName = QStringLiteral("clerk");
    struct Case {
        const char* top;
        const char* item;
        int32_t right;
    } cases[] = {{"mnuInfo", "mnuInfoBCType", RIGHT_SHIFT},
                 {"mnuApp", "mnuAppPBSet", RIGHT_PLAN},
                 {"mnuApp", "mnuAppPlan", RIGHT_PLAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Every right but the item's own: the item shows, but nothing opens.
        gUserRight = static_cast<int32_t>((1u << kRightCount) - 1) & ~c.right;
        {
            frmMain main;
            main.show();
            QApplication::setActiveWindow(&main);
            EXPECT_FALSE(main.MenuItem(c.item)->isEnabled());
            Choose(main, c.top, c.item);
            for (const char* window : {"frmIList", "frmPlan", "frmPDept"})
                EXPECT_EQ(forms::Existing(window), nullptr) << window;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        gUserRight = c.right;
        frmMain main;
        main.show();
        QApplication::setActiveWindow(&main);
        if (QString(c.item) == "mnuAppPBSet") {
            // The plan list opens on the work area, not modal.
            Choose(main, c.top, c.item);
            auto* list = qobject_cast<frmPlan*>(forms::Existing("frmPlan"));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isVisible());
            EXPECT_FALSE(list->isModal());
            EXPECT_EQ(list->windowTitle(), "排班管理");
            list->close();
        } else {
            QString opened;
            testsupport::ModalDriver user([&](QWidget* w) {
                opened = w->objectName() + "|" + w->windowTitle();
                requireChild<QPushButton>(w, QStringLiteral("cmdClose"))->click();
            });
            Choose(main, c.top, c.item);
            ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
            EXPECT_EQ(opened, c.right == RIGHT_SHIFT ? "frmIList|班次类型-编辑" : "frmPDept|按部门排班");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(boxes.Count(), 0);
}

}  // namespace
