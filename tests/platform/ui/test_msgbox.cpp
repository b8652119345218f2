/*
 * Tests pin down how MsgBox turns a button set into an answer. DefaultAnswer reads the default
 * button from the flag bits, a MsgBoxRecorder takes each box in place of the screen and answers
 * from its queue, and a ModalDriver acts on the real modal window once it is shown. Recorders
 * nest: while an inner one lives it takes the boxes, and once it goes the outer one takes them
 * again. The real-box tests check the title, the icon, line ends, Escape, and a scrolling window
 * for a text too tall for the screen.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "ui/MsgBox.h"

using namespace ui;

// Each case mixes a button group with icon and default-button bits. The answer is the button at
// the default position, so vbDefaultButton2 on vbYesNo gives vbNo, and vbDefaultButton3 on a
// two-button set falls back to the first button.
TEST(MsgBox, DefaultAnswerFollowsButtonsAndDefaultButton) {
    struct Case {
        int buttons;
        int answer;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel | vbQuestion, vbOK},
        {vbOKCancel | vbDefaultButton2, vbCancel},
        {vbYesNo | vbQuestion, vbYes},
        {vbYesNo | vbDefaultButton2, vbNo},
        {vbYesNoCancel | vbDefaultButton3, vbCancel},
        {vbAbortRetryIgnore, vbAbort},
        {vbRetryCancel | vbExclamation, vbRetry},
        {vbYesNo | vbDefaultButton3, vbYes},  // no third button: the first one
    };
    // The streamed button value names the failing case, since the loop has no trace of its own.
    for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << "buttons " << c.buttons;
}

TEST(MsgBox, RecorderRecordsEveryBoxAndAnswersInOrder) {
    testsupport::MsgBoxRecorder rec;
    // Only one answer is queued. The first box takes it, the second finds the queue empty and gets
    // the default of its own set (vbYes), and the OK-only third gets vbOK.
    rec.Answer(vbNo);
    EXPECT_EQ(MsgBox("删除?", vbYesNo | vbQuestion, "删除提示"), vbNo);
    EXPECT_EQ(MsgBox("再删?", vbYesNo | vbQuestion, "删除提示"), vbYes);  // queue empty: default button
    EXPECT_EQ(MsgBox("好了"), vbOK);
    ASSERT_EQ(rec.Count(), 3);
    EXPECT_EQ(rec.Calls()[0].prompt, QStringLiteral("删除?"));
    EXPECT_EQ(rec.Calls()[0].buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(rec.Calls()[0].title, QStringLiteral("删除提示"));
    // A box without a title shows the program's default title.
    EXPECT_EQ(rec.Last().title, DefaultTitle());
    // A title check that passed only because both titles were empty would prove nothing, so an
    // empty default title is refused here.
    EXPECT_FALSE(DefaultTitle().isEmpty());
}

// The inner recorder takes the first box while it lives. After its scope ends, the outer recorder
// holds only "outer", so a box taken by the inner one never reaches the outer one.
TEST(MsgBox, RecordersNestAndRestoreTheHandlerBefore) {
    testsupport::MsgBoxRecorder outer;
    {
        testsupport::MsgBoxRecorder inner;
        MsgBox("inner");
        EXPECT_EQ(inner.Count(), 1);
    }
    MsgBox("outer");
    ASSERT_EQ(outer.Count(), 1);
    EXPECT_EQ(outer.Last().prompt, QStringLiteral("outer"));
}

namespace {
// Returns the box's button for that standard role, or null where the box has no such button.
QAbstractButton* ButtonWithRole(QMessageBox* box, QMessageBox::StandardButton which) {
    return box->button(which);
}
}  // namespace

// The real box: shown modally, driven by the test harness.
TEST(MsgBox, RealBoxReturnsTheClickedButtonAndShowsTitleIconAndText) {
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    // The driver calls this with the shown window. Its findings are copied out because they are
    // checked only after MsgBox returns, and the ASSERT inside the lambda returns only from the
    // lambda.
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        ButtonWithRole(box, QMessageBox::No)->click();
    });
    // The "\r\n" pairs in the prompt must reach the box as plain "\n", as the check on the text
    // below requires.
    const int answer = MsgBox("第一行\r\n\r\n第二行", vbYesNo | vbQuestion, "删除提示");
    EXPECT_EQ(answer, vbNo);
    EXPECT_EQ(seenTitle, QStringLiteral("删除提示"));
    EXPECT_EQ(seenText, QStringLiteral("第一行\n\n第二行"));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_TRUE(driver.Done());
}

// Escape answers Cancel where the set has one. An OK-only box has no Cancel, so Escape answers
// vbOK.
TEST(MsgBox, RealBoxClosedWithEscapeAnswersCancelWhereThereIsOne) {
    struct Case {
        int buttons;
        int answer;
    } cases[] = {{vbYesNoCancel, vbCancel}, {vbOKCancel, vbCancel}, {vbOKOnly, vbOK}};
    for (const Case& c : cases) {
        // Each case gets a fresh driver. sendEvent delivers the key to the window at once, inside
        // the modal loop.
        testsupport::ModalDriver driver([](QWidget* w) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
        });
        EXPECT_EQ(MsgBox("x", c.buttons), c.answer) << "buttons " << c.buttons;
        EXPECT_TRUE(driver.Done());
    }
}

// A text longer than the screen (a long list of employees with reasons, or one endless line): the box fits
// the screen's available geometry with every button on the screen, the whole text can be scrolled to, and
// it answers as the plain box does (a click, Enter for the default button, Esc).
TEST(MsgBox, ATextLongerThanTheScreenScrollsInABoxThatFitsTheScreen) {
    // One heading and 120 numbered lines, joined with "\r\n", make a text far taller than any
    // screen. The second text is one line of 1500 repeats, so only wrapping makes it tall.
    QStringList lines{QStringLiteral("以下120名员工未计算，他们原有的记录保持不变，不是本次计算的结果：")};
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("E%1 张三：部门“行政部”不存在，找不到该员工的排班").arg(i, 4, 10, QChar('0'));
    const QString list = lines.join(QStringLiteral("\r\n"));
    const QString endless = QStringLiteral("一行很长的说明文字，").repeated(1500);
    using B = QDialogButtonBox;
    struct Case {
        const char* what;
        QString text;
        int buttons;
        B::StandardButton click;  // NoButton: a key instead
        int key;
        int answer;
    };
    const Case cases[] = {
        {"OK clicked", list, vbOKOnly | vbExclamation, B::Ok, 0, vbOK},
        {"No clicked", list, vbYesNo | vbQuestion, B::No, 0, vbNo},
        {"Enter on the second default", list, vbYesNo | vbDefaultButton2, B::NoButton, Qt::Key_Return, vbNo},
        {"Esc", endless, vbOKCancel, B::NoButton, Qt::Key_Escape, vbCancel},
        {"Esc without Cancel", endless, vbOKOnly, B::NoButton, Qt::Key_Escape, vbOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        testsupport::ModalDriver driver([&](QWidget* w) {
            // A text this long must come in a window other than QMessageBox; the streamed message
            // says why.
            ASSERT_EQ(qobject_cast<QMessageBox*>(w), nullptr) << "a plain box would run off the screen";
            const QRect screen = w->screen()->availableGeometry();
            // frameGeometry includes the title bar, so the whole window has to lie inside the
            // screen's available area.
            EXPECT_TRUE(screen.contains(w->frameGeometry()))
                << w->frameGeometry().height() << " px in " << screen.height();
            auto* area = w->findChild<QPlainTextEdit*>("txtMessage");
            ASSERT_NE(area, nullptr);
            EXPECT_TRUE(area->isReadOnly());
            // The shown text is the prompt with each "\r\n" turned into "\n".
            EXPECT_EQ(area->toPlainText(), QString(c.text).replace("\r\n", "\n"));
            // A scroll range above zero shows that the text is taller than its view.
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the text scrolls";
            // Scrolled to its end, the last of the text shows.
            area->moveCursor(QTextCursor::End);
            area->ensureCursorVisible();
            // After moving the cursor to the end and scrolling to it, the cursor's rectangle must
            // lie inside the viewport.
            EXPECT_TRUE(area->viewport()->rect().contains(area->cursorRect()));
            auto* row = w->findChild<QDialogButtonBox*>();
            ASSERT_NE(row, nullptr);
            const QList<QAbstractButton*> buttons = row->buttons();
            // The low three bits hold the button group. Only the vbOKOnly cases show a single
            // button; every other case here shows two.
            EXPECT_EQ(buttons.size(), (c.buttons & 7) == vbOKOnly ? 1 : 2);
            for (QAbstractButton* b : buttons) {
                EXPECT_TRUE(b->isVisible());
                EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                    << b->text().toStdString();
            }
            // This is set before the click or key, so the check after MsgBox returns proves that
            // every check above ran.
            checked = true;
            if (c.click != B::NoButton)
                QTest::mouseClick(row->button(c.click), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                                static_cast<Qt::Key>(c.key));
        });
        EXPECT_EQ(MsgBox(c.text, c.buttons, QStringLiteral("计算和生成考勤明细报表")), c.answer);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(driver.Done());
    }
}

// The counter counts each Beep made while it lives.
TEST(Beep, CounterCountsRefusals) {
    testsupport::BeepCounter beeps;
    Beep();
    Beep();
    EXPECT_EQ(beeps.Count(), 2);
}
