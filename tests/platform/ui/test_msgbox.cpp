#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "ui/MsgBox.h"

using namespace ui;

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
    for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << "buttons " << c.buttons;
}

TEST(MsgBox, RecorderRecordsEveryBoxAndAnswersInOrder) {
    testsupport::MsgBoxRecorder rec;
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
    EXPECT_FALSE(DefaultTitle().isEmpty());
}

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
QAbstractButton* ButtonWithRole(QMessageBox* box, QMessageBox::StandardButton which) {
    return box->button(which);
}
}  // namespace

// The real box: shown modally, driven by the test harness.
TEST(MsgBox, RealBoxReturnsTheClickedButtonAndShowsTitleIconAndText) {
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        ButtonWithRole(box, QMessageBox::No)->click();
    });
    const int answer = MsgBox("第一行\r\n\r\n第二行", vbYesNo | vbQuestion, "删除提示");
    EXPECT_EQ(answer, vbNo);
    EXPECT_EQ(seenTitle, QStringLiteral("删除提示"));
    EXPECT_EQ(seenText, QStringLiteral("第一行\n\n第二行"));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_TRUE(driver.Done());
}

TEST(MsgBox, RealBoxClosedWithEscapeAnswersCancelWhereThereIsOne) {
    struct Case {
        int buttons;
        int answer;
    } cases[] = {{vbYesNoCancel, vbCancel}, {vbOKCancel, vbCancel}, {vbOKOnly, vbOK}};
    for (const Case& c : cases) {
        testsupport::ModalDriver driver([](QWidget* w) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
        });
        EXPECT_EQ(MsgBox("x", c.buttons), c.answer) << "buttons " << c.buttons;
        EXPECT_TRUE(driver.Done());
    }
}

TEST(Beep, CounterCountsRefusals) {
    testsupport::BeepCounter beeps;
    Beep();
    Beep();
    EXPECT_EQ(beeps.Count(), 2);
}
