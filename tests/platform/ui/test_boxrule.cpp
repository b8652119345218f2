// The rule every line box follows whichever window holds it: what a paste or a drop puts in loses the blanks
// at its ends before the box's length cuts it, a text with a control character within is refused whole
// naming the box, and the blanks the user typed at the ends are gone before anything reads the box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "support/MenuPaste.h"
#include "support/MsgBoxRecorder.h"
#include "support/Widgets.h"
#include "ui/BoxRule.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"

namespace {

// A window as forms lay them out: a caption on the left of each box, a button, a toolbar button that takes
// no focus, and what each of them read from the box when clicked.
struct Window {
    QWidget window;
    QLabel* caption = new QLabel(QStringLiteral("上班1:"), &window);
    QLineEdit* box = new QLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    QLineEdit* password = new QLineEdit(&window);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), &window);
    QToolBar* bar = new QToolBar(&window);
    QAction* tool = bar->addAction(QStringLiteral("刷新"));
    QStringList read;
    struct Closing : QObject {
        Window* w;
        explicit Closing(Window* w) : w(w) {}
        bool eventFilter(QObject*, QEvent* e) override {
            const bool esc =
                e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
            if (esc || e->type() == QEvent::Close) w->read << w->box->text();
            return false;
        }
    } closing{this};

    Window() {
        auto* grid = new QGridLayout(&window);
        grid->addWidget(caption, 0, 0);
        grid->addWidget(box, 0, 1);
        grid->addWidget(other, 1, 1);
        grid->addWidget(password, 2, 1);
        grid->addWidget(save, 3, 1);
        grid->addWidget(bar, 4, 1);
        password->setEchoMode(QLineEdit::Password);
        ui::Connect(save, &QPushButton::clicked, save, [this] { read << box->text(); });
        ui::Connect(tool, &QAction::triggered, bar, [this] { read << box->text(); });
        // Esc and the close box ask whether to save what the boxes hold, as the editors do.
        window.installEventFilter(&closing);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

void SelectAll(QLineEdit* box) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
}

void DropOn(QLineEdit* box, const QString& text) {
    QMimeData data;
    data.setText(text);
    QDropEvent drop(QPointF(box->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

enum class Way { CtrlV, ShiftInsert, Menu, Drop };

void Put(QLineEdit* box, Way way, const QString& text) {
    switch (way) {
        case Way::CtrlV:
            QApplication::clipboard()->setText(text);
            SelectAll(box);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::ShiftInsert:
            QApplication::clipboard()->setText(text);
            SelectAll(box);
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Way::Menu:
            testsupport::PasteByMenu(box, text);
            break;
        case Way::Drop:
            // A drop lands where it is let go; the box is emptied first so the text is all it holds.
            box->clear();
            DropOn(box, text);
            break;
    }
}

TEST(BoxRule, WhatIsPutInLosesTheBlanksAtItsEndsBeforeTheBoxCutsIt) {
    const struct Case {
        QString text;
        int width;
        QString after;
    } cases[] = {
        {QStringLiteral("\u300030"), 2, QStringLiteral("30")},
        {QStringLiteral("30\t"), 2, QStringLiteral("30")},
        {QStringLiteral("\u00a07\u3000"), 2, QStringLiteral("7")},
        {QStringLiteral("2026\r\n"), 32767, QStringLiteral("2026")},
        {QStringLiteral(" 张 三 "), 32767, QStringLiteral("张 三")},
        {QStringLiteral("\u3000"), 32767, QString()},
        {QStringLiteral("\t\r\n"), 32767, QString()},
        {QStringLiteral("123"), 2, QStringLiteral("12")},
    };
    for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                QStringLiteral("way %1, “%2” into %3").arg(int(way)).arg(c.text).arg(c.width).toStdString());
            testsupport::MsgBoxRecorder told;
            Window w;
            w.box->setMaxLength(c.width);
            w.box->setText(QStringLiteral("9"));
            Put(w.box, way, c.text);
            EXPECT_EQ(w.box->text(), c.after);
            EXPECT_EQ(told.Count(), 0);
        }
    }
}

TEST(BoxRule, AControlCharacterWithinIsRefusedWholeNamingTheBoxAndTheBoxKeepsItsText) {
    for (const Way way : {Way::CtrlV, Way::Menu, Way::Drop}) {
        const QString texts[] = {QStringLiteral("春\t节"), QStringLiteral("a\r\nb"),
                                 QString::fromUtf16(u"ab\0cd", 5), QString::fromUtf16(u"ab\0", 3),
                                 QStringLiteral("x\u2028y")};
        for (const QString& text : texts) {
            SCOPED_TRACE(QStringLiteral("way %1, %2").arg(int(way)).arg(text.toHtmlEscaped()).toStdString());
            testsupport::MsgBoxRecorder told;
            Window w;
            w.box->setText(way == Way::Drop ? QString() : QStringLiteral("旧"));
            Put(w.box, way, text);
            EXPECT_EQ(w.box->text(), way == Way::Drop ? QString() : QStringLiteral("旧"));
            EXPECT_EQ(
                told.Prompts(),
                QStringList{QStringLiteral("上班1不能含有制表符、换行符等控制字符，粘贴的内容没有放入。")});
        }
    }
}

// Blanks typed at the ends (an input method's wide blank) are gone by the time a button, a key or a
// toolbar button reads the box, and when the box is left.
TEST(BoxRule, BlanksTypedAtTheEndsAreGoneBeforeAnythingReadsTheBox) {
    const struct Case {
        const char* how;
        std::function<void(Window&)> act;
        bool reads;
    } cases[] = {
        {"Tab", [](Window& w) { QTest::keyClick(w.box, Qt::Key_Tab); }, false},
        {"Enter", [](Window& w) { QTest::keyClick(w.box, Qt::Key_Return); }, false},
        {"a click on the button", [](Window& w) { QTest::mouseClick(w.save, Qt::LeftButton); }, true},
        {"a key bound to the button", [](Window& w) { ui::ClickByKey(w.save); }, true},
        {"a toolbar button, which takes no focus",
         [](Window& w) { QTest::mouseClick(w.bar->widgetForAction(w.tool), Qt::LeftButton); }, true},
        {"a menu chosen from the keyboard",
         [](Window& w) {
             QMenu menu;
             ui::Connect(menu.addAction(QStringLiteral("保存")), &QAction::triggered, &menu,
                         [&w] { w.read << w.box->text(); });
             menu.popup(w.window.mapToGlobal(QPoint(0, 0)));
             QTest::keyClick(&menu, Qt::Key_Down);
             QTest::keyClick(&menu, Qt::Key_Return);
         },
         true},
        {"Esc", [](Window& w) { QTest::keyClick(w.box, Qt::Key_Escape); }, true},
        {"the close box", [](Window& w) { w.window.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Window w;
        w.box->setFocus();
        testsupport::CommitText(w.box, QStringLiteral("\u3000张三\u3000"));
        ASSERT_EQ(w.box->text(), QStringLiteral("\u3000张三\u3000"));
        c.act(w);
        EXPECT_EQ(w.box->text(), QStringLiteral("张三"));
        EXPECT_TRUE(w.box->isModified());
        if (c.reads) {
            EXPECT_EQ(w.read, QStringList{QStringLiteral("张三")});
        }
    }
}

// What the user did not change keeps every character: a stored value shown in a box, left alone; a
// password, whose blanks are its own.
TEST(BoxRule, WhatTheUserDidNotTypeAndPasswordsKeepEveryCharacter) {
    Window w;
    w.box->setText(QStringLiteral("E07 "));
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_Tab);
    QTest::mouseClick(w.save, Qt::LeftButton);
    EXPECT_EQ(w.box->text(), QStringLiteral("E07 "));
    EXPECT_EQ(w.read, QStringList{QStringLiteral("E07 ")});

    QApplication::clipboard()->setText(QStringLiteral(" 密 码\t"));
    w.password->setFocus();
    QTest::keyClick(w.password, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.password, Qt::Key_Tab);
    EXPECT_EQ(w.password->text(), QStringLiteral(" 密 码\t"));
    EXPECT_FALSE(ui::FollowsBoxRule(w.password));
    EXPECT_EQ(ui::BoxText(w.password), QStringLiteral(" 密 码\t"));
}

TEST(BoxRule, ABoxIsNamedByItsOwnNameItsBuddyOrTheLabelBesideOrAboveIt) {
    Window w;
    EXPECT_EQ(ui::BoxCaption(w.box), QStringLiteral("上班1"));
    auto* above = new QLabel(QStringLiteral("请假事由："), &w.window);
    above->setGeometry(w.other->x(), w.other->y() - 20, 80, 16);
    EXPECT_EQ(ui::BoxCaption(w.other), QStringLiteral("请假事由"));
    auto* buddy = new QLabel(QStringLiteral("员工编号(&E):"), &w.window);
    buddy->setBuddy(w.other);
    EXPECT_EQ(ui::BoxCaption(w.other), QStringLiteral("员工编号"));
    w.other->setAccessibleName(QStringLiteral("上班1的分钟"));
    EXPECT_EQ(ui::BoxCaption(w.other), QStringLiteral("上班1的分钟"));
}

}  // namespace
