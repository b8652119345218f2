// The one rule every window's keys follow: a key clicks its button or menu item only while the user could.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "ui/KeyButton.h"

namespace {

// A window with a frame holding a button, never shown on the screen (as a dialog before its show), and a
// pop-up menu with an item.
struct Window {
    QWidget window;
    QWidget* frame = new QWidget(&window);
    QPushButton* button = new QPushButton(QStringLiteral("保存新添"), frame);
    QMenu* menu = new QMenu(&window);
    QAction* item = menu->addAction(QStringLiteral("删除(&D)"));
    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(frame);
        new QVBoxLayout(frame);
        frame->layout()->addWidget(button);
    }
};

TEST(KeyButton, AKeyClicksItsControlOnlyWhileItCouldBeClicked) {
    const struct Case {
        const char* name;
        std::function<void(Window&)> state;
        bool onScreen;
        bool clicks;
    } cases[] = {
        {"enabled", [](Window&) {}, false, true},
        {"enabled, on the screen", [](Window&) {}, true, true},
        {"greyed", [](Window& w) { w.button->setEnabled(false); }, true, false},
        {"its frame greyed", [](Window& w) { w.frame->setEnabled(false); }, true, false},
        {"the whole window greyed", [](Window& w) { w.window.setEnabled(false); }, false, false},
        {"hidden", [](Window& w) { w.button->hide(); }, false, false},
        {"hidden, on the screen", [](Window& w) { w.button->hide(); }, true, false},
        {"its frame hidden", [](Window& w) { w.frame->hide(); }, true, false},
        {"greyed, then enabled again",
         [](Window& w) {
             w.button->setEnabled(false);
             w.button->setEnabled(true);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        c.state(w);
        if (c.onScreen) w.window.show();
        QSignalSpy clicked(w.button, &QPushButton::clicked);
        EXPECT_EQ(ui::Clickable(w.button), c.clicks);
        EXPECT_EQ(ui::ClickByKey(w.button), c.clicks);
        EXPECT_EQ(clicked.count(), c.clicks ? 1 : 0);
    }
}

TEST(KeyButton, AKeyTriggersItsMenuItemOnlyWhileItIsEnabledAndVisible) {
    const struct Case {
        const char* name;
        std::function<void(QAction*)> state;
        bool triggers;
    } cases[] = {
        {"enabled", [](QAction*) {}, true},
        {"greyed", [](QAction* a) { a->setEnabled(false); }, false},
        {"hidden", [](QAction* a) { a->setVisible(false); }, false},
        {"greyed and hidden",
         [](QAction* a) {
             a->setEnabled(false);
             a->setVisible(false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        c.state(w.item);
        QSignalSpy triggered(w.item, &QAction::triggered);
        EXPECT_EQ(ui::ClickByKey(w.item), c.triggers);
        EXPECT_EQ(triggered.count(), c.triggers ? 1 : 0);
    }
    // A toolbar's hidden button (a list's button it has no use for) is no button to press either.
    QToolBar bar;
    QAction* hidden = bar.addAction(QStringLiteral("BTN_FIND"));
    hidden->setVisible(false);
    QSignalSpy triggered(hidden, &QAction::triggered);
    EXPECT_FALSE(ui::ClickByKey(hidden));
    EXPECT_EQ(triggered.count(), 0);
}

TEST(KeyButton, NoControlIsNothingToClick) {
    EXPECT_FALSE(ui::Clickable(nullptr));
    EXPECT_FALSE(ui::ClickByKey(nullptr));
    // A widget that is no button cannot be clicked by a key.
    QWidget box;
    EXPECT_FALSE(ui::ClickByKey(&box));
}

}  // namespace
