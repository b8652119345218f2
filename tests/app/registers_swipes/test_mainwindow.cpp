// The main window's menu items and toolbar buttons open the swipe registers.
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include "SwipeTest.h"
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
        main.RunMenuCommand(QString::fromLatin1(c.item));
        QWidget* w = forms::Existing(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->size(), area);
        main.RunMenuCommand(QString::fromLatin1(c.item));
        EXPECT_EQ(forms::Existing(QString::fromLatin1(c.window)), w);
    }
    // The toolbar's button runs its menu item: the same list.
    QWidget* swipes = forms::Existing("frmShua");
    main.ToolbarClick("BTN_SHUA");
    EXPECT_EQ(forms::Existing("frmShua"), swipes);
    // The list's close button unloads it.
    requireChild<QAction>(swipes, "BTN_CLOSE")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::Existing("frmShua"), nullptr);

    // The manual entry is modal and unloads when it closes.
    bool shown = false;
    testsupport::ModalDriver user([&](QWidget* w) {
        ASSERT_NE(qobject_cast<frmShou*>(w), nullptr) << w->metaObject()->className();
        shown = true;
        requireChild<QPushButton>(w, "cmdClose")->click();
    });
    main.ToolbarClick("BTN_SHOU");
    ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    EXPECT_TRUE(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::Existing("frmShou"), nullptr);
    EXPECT_EQ(boxes.Count(), 0);
}

}  // namespace
