// The main window's menu items and toolbar buttons open the swipe registers.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>

#include "SwipeTest.h"
#include "grid/FlexGrid.h"
#include "registers/frmLog.h"
#include "registers/frmLost.h"
#include "registers/frmShou.h"
#include "registers/frmShua.h"
#include "shell/frmMain.h"
#include "shell/modForms.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/Controls.h"

using testsupport::requireChild;

namespace {

class SwipeMenus : public SwipeTest {};

TEST_F(SwipeMenus, MenuItemsAndButtonsOpenTheRegisters) {
    forms::RegisterAllWindows();
    frmMain main;
    const QSize area(ui::TwipsToPixels(12000), ui::TwipsToPixels(7530));

    // The lists open once each in the work area, without a question.
    struct Case {
        const char* item;
        const char* window;
    };
    for (const Case& c :
         {Case{"mnuShuaZC", "frmShua"}, Case{"mnuShuaYC", "frmLost"}, Case{"mnuKQLog", "frmLog"}}) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(main.MenuItem(QString::fromLatin1(c.item))->isEnabled());
        requireChild<QAction>(&main, c.item)->trigger();
        QWidget* w = forms::Existing(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->size(), area);
        requireChild<QAction>(&main, c.item)->trigger();
        EXPECT_EQ(forms::Existing(QString::fromLatin1(c.window)), w);
    }
    // The toolbar's button runs its menu item: the same list.
    QWidget* swipes = forms::Existing("frmShua");
    testsupport::PressToolButton(&main, "BTN_SHUA");
    EXPECT_EQ(forms::Existing("frmShua"), swipes);
    // The list's close button unloads it.
    testsupport::PressToolButton(swipes, "BTN_CLOSE");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::Existing("frmShua"), nullptr);

    // The manual entry is modal and unloads when it closes.
    bool shown = false;
    testsupport::ModalDriver user([&](QWidget* w) {
        ASSERT_NE(qobject_cast<frmShou*>(w), nullptr) << w->metaObject()->className();
        shown = true;
        requireChild<QPushButton>(w, "cmdClose")->click();
    });
    testsupport::PressToolButton(&main, "BTN_SHOU");
    ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    EXPECT_TRUE(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::Existing("frmShou"), nullptr);
    EXPECT_EQ(boxes.Count(), 0);
}

// The leave, overtime and field-work lists open in the work area, where the swipe lists open, below the
// main window's menus.
TEST_F(SwipeMenus, RegisterListsOpenInTheWorkArea) {
    forms::RegisterAllWindows();
    frmMain main;
    requireChild<QAction>(&main, "mnuShuaZC")->trigger();
    const QRect area = forms::Existing("frmShua")->geometry();
    for (const char* item : {"mnuAppCC", "mnuAppWQ", "mnuAppJB", "mnuAppXJ", "mnuAppBJ", "mnuAppSJ"}) {
        SCOPED_TRACE(item);
        requireChild<QAction>(&main, item)->trigger();
        QWidget* list = nullptr;
        for (const char* name : {"frmJiaQi", "frmJBan", "frmWQin"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name)); w && w->isVisible()) list = w;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->geometry(), area);
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    main.OpenLeaveList(QK_BJ);
    ASSERT_NE(forms::Existing("frmJiaQi"), nullptr);
    EXPECT_EQ(forms::Existing("frmJiaQi")->geometry(), area);
}

// Every register list follows its window's size: frames and grid grow and shrink with it.
TEST_F(SwipeMenus, ListsStretchWithTheirWindow) {
    forms::RegisterAllWindows();
    for (const char* name : {"frmShua", "frmLost", "frmLog", "frmJiaQi", "frmJBan", "frmWQin", "frmKQJ"}) {
        SCOPED_TRACE(name);
        QWidget* w = forms::Instance(QString::fromLatin1(name), nullptr);
        ASSERT_NE(w, nullptr);
        w->resize(800, 500);
        w->show();
        auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
        // How far the grid's right and bottom edges stay from the window's.
        auto margins = [&] {
            const QPoint corner = g->mapTo(w, QPoint(g->width(), g->height()));
            return QSize(w->width() - corner.x(), w->height() - corner.y());
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->size() == QSize(800, 500); }, 2000));
        const QSize small = margins();
        for (const QSize size : {QSize(1100, 700), QSize(700, 420)}) {
            w->resize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->size() == size; }, 2000));
            EXPECT_EQ(margins(), small) << size.width();
        }
        delete w;
    }
}

}  // namespace
