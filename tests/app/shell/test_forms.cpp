/*
 * Drives the shell's wait window, progress window and company-profile dialog the way a user would,
 * through clicks, keys and input-method commits, and checks both the widgets and what reaches the
 * globals and the settings store. Every fixture derives from ShellTest, so each test starts with
 * reset globals, its own settings store and recorded message boxes. WaitWindow also unloads the
 * single frmMsg and frmProg instances after each test. Modal runs of frmOpt go through
 * ModalDriver, whose callback acts on the dialog while exec() blocks. A font check comes first
 * because the saved screenshots depend on CJK glyphs.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "ShellTest.h"
#include "registry/Registry.h"
#include "shell/frmMsg.h"
#include "shell/frmOpt.h"
#include "shell/frmProg.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"

using testsupport::requireChild;

// Without a Chinese font every caption would render as empty boxes and the screenshots would show nothing.
TEST(Fonts, ChineseTextRendersWithRealGlyphs) {
    // Both a Chinese and a Latin string are checked, so a failure on the first line points at the
    // CJK font rather than at glyph rendering in general.
    EXPECT_TRUE(testsupport::RendersWithRealGlyphs(QStringLiteral("考勤管理系统公司名称上班时数")))
        << "no CJK font installed (Debian package fonts-wqy-zenhei)";
    EXPECT_TRUE(testsupport::RendersWithRealGlyphs(QStringLiteral("Vorenta")));
}

class WaitWindow : public ShellTest {
protected:
    // Both singletons are unloaded before the base TearDown resets globals, so a window left
    // loaded by a failed assertion does not carry its text or flags into the next test.
    void TearDown() override {
        frmMsg::Unload();
        frmProg::Unload();
        ShellTest::TearDown();
    }
};

TEST_F(WaitWindow, CancelIsOfferedOnlyWhenAskedAndReported) {
    // ShowCancel is set before Load; the second Load below gets no Cancel button without a fresh
    // request, so the flag does not outlive Unload.
    frmMsg::ShowCancel = true;
    frmMsg* f = frmMsg::Load();
    f->lblStatic()->setText(QStringLiteral("正在导出文件,请等待..."));
    f->show();
    auto* cancel = requireChild<QPushButton>(f, "cmdCancel");
    EXPECT_TRUE(cancel->isVisible());
    // This height includes the Cancel button; the reloaded window without it must be shorter, so
    // the form shrinks instead of leaving an empty strip.
    const int tall = f->height();
    EXPECT_FALSE(f->IsCancel);
    cancel->click();
    EXPECT_TRUE(f->IsCancel);
    // A second click leaves IsCancel set: the flag latches and does not toggle back.
    cancel->click();
    EXPECT_TRUE(f->IsCancel);
    EXPECT_TRUE(f->isVisible());  // cancelling does not close it: the caller unloads it
    testsupport::SaveScreenshot(f, "frmMsg");
    // Unload destroys the instance, so IsLoaded turns false and the next Load builds a new window.
    frmMsg::Unload();
    EXPECT_FALSE(frmMsg::IsLoaded());

    // A later caller that does not ask for Cancel does not get it, and the flag starts clear.
    f = frmMsg::Load();
    f->show();
    EXPECT_FALSE(f->IsCancel);
    EXPECT_FALSE(requireChild<QPushButton>(f, "cmdCancel")->isVisible());
    EXPECT_LT(f->height(), tall);
    // The default caption and title come back after Unload, so the earlier setText changed only
    // the unloaded instance.
    EXPECT_EQ(requireChild<QLabel>(f, "lblStatic")->text(),
              QStringLiteral("系统正在计算考勤，请耐心等待..."));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("请您稍等..."));
}

TEST_F(WaitWindow, TheOneInstanceIsReusedUntilUnloaded) {
    frmMsg* a = frmMsg::Load();
    // The label text marks this instance: a second Load that returns the same pointer with the
    // text intact shows Load reuses the window instead of rebuilding it.
    a->lblMsg()->setText("张三");
    EXPECT_EQ(frmMsg::Load(), a);
    EXPECT_EQ(requireChild<QLabel>(a, "lblMsg")->text(), QStringLiteral("张三"));
    frmMsg::Unload();
    frmMsg::Unload();  // twice is harmless
    // After Unload the label is empty again, so this Load built a new instance.
    EXPECT_EQ(requireChild<QLabel>(frmMsg::Load(), "lblMsg")->text(), QString());
}

TEST_F(WaitWindow, ProgressWindowStartsAtZeroAndFollowsTheCaller) {
    frmProg* p = frmProg::Load();
    auto* bar = requireChild<QProgressBar>(p, "ProgressBar1");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(requireChild<QLabel>(p, "Label1")->text(), QStringLiteral("数据采集正在进行中,请稍候..."));
    p->show();
    // SetMin, SetMax and SetValue reach the bar directly: a value of 6 out of 11 shows as value 6
    // with maximum 11.
    p->SetMin(0);
    p->SetMax(11);
    p->SetValue(6);
    EXPECT_EQ(bar->maximum(), 11);
    EXPECT_EQ(bar->value(), 6);
    frmProg::Unload();
    // A reload after Unload starts the bar at 0 again, not at the 6 left in the previous instance.
    EXPECT_EQ(requireChild<QProgressBar>(frmProg::Load(), "ProgressBar1")->value(), 0);
}

class CompanyProfile : public ShellTest {
protected:
    static QString Stored(const char* key) {
        // The fallback text tells an absent key apart from a key stored as an empty string.
        return registry::GetSetting("PELKAM", "Setting", key, "<missing>");
    }
    // The profile boxes form an indexed array: 0 name, 1 address, 2 phone, 3 fax, 4 post code, 5
    // owner, 6 daily work hours, matching the keys the apply test checks.
    static QLineEdit* Box(QWidget* f, int i) {
        return requireChild<QLineEdit>(f, QStringLiteral("txtOwn_%1").arg(i));
    }
};

TEST_F(CompanyProfile, DefaultsOnAMachineWithoutStoredValues) {
    // 8 is the value start-up sets; with nothing stored, the hours box shows it and the global
    // keeps it.
    gWorkHours = 8;
    frmOpt f;
    EXPECT_EQ(Box(&f, 0)->text(), QStringLiteral("Vorenta考勤管理系统"));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Box(&f, i)->text(), QString()) << i;
    EXPECT_EQ(Box(&f, 6)->text(), QStringLiteral("8"));
    // Constructing the dialog already loads the profile into the globals, without show or exec.
    EXPECT_EQ(gCompanyName, QStringLiteral("Vorenta考勤管理系统"));
    EXPECT_EQ(gCompanyAddress, QString());
    EXPECT_EQ(gWorkHours, 8.0f);
    EXPECT_EQ(Stored("OwnName"), QStringLiteral("<missing>"));  // loading writes nothing
    EXPECT_EQ(f.windowTitle(), QStringLiteral("选项"));
    auto* tabs = requireChild<QTabBar>(&f, "tbsOptions");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("公司设置"));
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("为本公司设置选项"));
    EXPECT_EQ(Box(&f, 6)->toolTip(), QStringLiteral("请输入每天上班小时数"));
    // Only the page behind the single tab is enabled.
    EXPECT_TRUE(requireChild<QWidget>(&f, "picOptions_0")->isEnabled());
    EXPECT_FALSE(requireChild<QWidget>(&f, "picOptions_1")->isEnabled());
    f.show();
    testsupport::SaveScreenshot(&f, "frmOpt");
}

TEST_F(CompanyProfile, ApplyStoresTrimmedValuesAndTheGlobalsFollowAtOnce) {
    frmOpt f;
    // Every value has spaces around it, so the stored and global values below show that Apply
    // trims each box; the comma and space inside the address stay.
    const char* typed[] = {"  远大公司 ", " 北京市, 海淀区 ", "010-1234", "010-5678",
                           "100080",      " 王五 ",           " 7.5 "};
    for (int i = 0; i < 7; ++i) Box(&f, i)->setText(QString::fromUtf8(typed[i]));
    // Apply stores everything at once without closing the dialog.
    requireChild<QPushButton>(&f, "cmdApply")->click();
    EXPECT_EQ(gCompanyName, QStringLiteral("远大公司"));
    EXPECT_EQ(gCompanyAddress, QStringLiteral("北京市, 海淀区"));
    EXPECT_EQ(gWorkHours, 7.5f);
    EXPECT_EQ(Stored("OwnName"), QStringLiteral("远大公司"));
    EXPECT_EQ(Stored("OwnAddress"), QStringLiteral("北京市, 海淀区"));
    EXPECT_EQ(Stored("OwnPhone"), QStringLiteral("010-1234"));
    EXPECT_EQ(Stored("OwnFax"), QStringLiteral("010-5678"));
    EXPECT_EQ(Stored("OwnPost"), QStringLiteral("100080"));
    EXPECT_EQ(Stored("OwnOwner"), QStringLiteral("王五"));
    EXPECT_EQ(Stored("OwnWorkHours"), QStringLiteral("7.5"));

    // Cancel after apply keeps what was applied; a fresh dialog reloads it.
    Box(&f, 0)->setText("改了没存");
    requireChild<QPushButton>(&f, "cmdCancel")->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(Stored("OwnName"), QStringLiteral("远大公司"));
    // The globals are cleared here, so anything the fresh dialog shows or sets can only come from
    // the store.
    ResetGlobals();
    frmOpt again;
    EXPECT_EQ(Box(&again, 0)->text(), QStringLiteral("远大公司"));
    EXPECT_EQ(Box(&again, 5)->text(), QStringLiteral("王五"));
    EXPECT_EQ(Box(&again, 6)->text(), QStringLiteral("7.5"));
    // The phone number is also kept as a member of the dialog after loading.
    EXPECT_EQ(again.OwnPhone, QStringLiteral("010-1234"));
    EXPECT_EQ(gWorkHours, 7.5f);
}

// Every daily row takes its work hours from here: only a number above 0 and at most 24 is taken; anything
// else is refused with a message, the focus goes back to the box and the stored value stays.
TEST_F(CompanyProfile, WorkHoursMustBeANumberAboveZeroAndAtMost24) {
    // Each case types into the hours box and presses OK. Taken cases store the typed text and
    // close the dialog; refused cases keep the preset 6 and leave it open.
    struct Case {
        const char* typed;
        bool taken;
        float hours;
        const char* stored;
    } cases[] = {{"7.5", true, 7.5f, "7.5"},  {"24", true, 24.0f, "24"},  {"0.5", true, 0.5f, "0.5"},
                 {"abc", false, 6.0f, "6"},   {"0", false, 6.0f, "6"},    {"-3", false, 6.0f, "6"},
                 {"", false, 6.0f, "6"},      {"24.5", false, 6.0f, "6"}, {"32768", false, 6.0f, "6"},
                 {"8小时", false, 6.0f, "6"}, {"1e1", false, 6.0f, "6"},  {"+5", false, 6.0f, "6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each pass starts from a stored 6, so a refused entry can be seen to leave it untouched
        // even after an earlier case stored its own value.
        registry::SaveSetting("PELKAM", "Setting", "OwnWorkHours", "6");
        boxes.Clear();
        frmOpt f;
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QLineEdit* hours = Box(&f, 6);
        QTest::mouseClick(hours, Qt::LeftButton);
        // Ctrl+A then Delete empties the box as a user would before typing.
        QTest::keyClick(hours, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(hours, Qt::Key_Delete);
        // Digits and signs from the keyboard, Chinese through the input method as a user enters it.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // ASCII characters go through key clicks; the others, such as the Chinese unit in one
            // case, are committed through an input-method event, as no key click produces them.
            if (ch.unicode() < 0x80) {
                QTest::keyClick(hours, ch.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(ch));
                QApplication::sendEvent(hours, &commit);
            }
        }
        QTest::mouseClick(requireChild<QPushButton>(&f, "cmdOK"), Qt::LeftButton);
        // Example: "24.5" is above 24, so gWorkHours stays 6 and the store keeps "6"; "1e1" and
        // "+5" are also refused, although a float parser could read them.
        EXPECT_EQ(gWorkHours, c.hours);
        EXPECT_EQ(Stored("OwnWorkHours"), QString::fromUtf8(c.stored));
        if (c.taken) {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_FALSE(f.isVisible());
        } else {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt,
                      QStringLiteral("上班时数必须是大于0且不大于24的数字，请重新输入！"));
            EXPECT_TRUE(f.isVisible());
            // Focus returns to the hours box so the user can retype at once.
            EXPECT_EQ(QApplication::focusWidget(), hours);
        }
    }
}

TEST_F(CompanyProfile, StoredWorkHoursThatAreNotANumberKeepTheStandardDay) {
    // Texts an earlier version could store: no number, 0, and a value the day calculation cannot take.
    for (const char* stored : {"七点五", "0", "40000"}) {
        // Each of these stored texts is unusable, so loading falls back to 8 rather than keeping
        // the 0 set just before.
        registry::SaveSetting("PELKAM", "Setting", "OwnWorkHours", stored);
        gWorkHours = 0;
        frmOpt f;
        EXPECT_EQ(gWorkHours, 8.0f) << stored;
    }
    frmOpt f;
    // The value is stored after the dialog was built; GetRegister reloads it into the global on
    // the existing dialog.
    registry::SaveSetting("PELKAM", "Setting", "OwnWorkHours", "6.5");
    f.GetRegister();
    EXPECT_EQ(gWorkHours, 6.5f);
}

TEST_F(CompanyProfile, ModalShowDrivenByKeysAndButtons) {
    // OK: applies and closes.
    {
        frmOpt f;
        testsupport::ModalDriver driver([](QWidget* w) {
            Box(w, 1)->setText("新地址");
            requireChild<QPushButton>(w, "cmdOK")->click();
        });
        // OK accepts: exec returns Accepted and the new address is stored.
        EXPECT_EQ(f.exec(), QDialog::Accepted);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(Stored("OwnAddress"), QStringLiteral("新地址"));
    }
    // Esc: cancels without saving.
    {
        frmOpt f;
        testsupport::ModalDriver driver([](QWidget* w) {
            Box(w, 1)->setText("不要");
            // Esc rejects; the store still holds the address saved in the OK block, so the text
            // typed here was not saved.
            QTest::keyClick(Box(w, 1), Qt::Key_Escape);
        });
        EXPECT_EQ(f.exec(), QDialog::Rejected);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(Stored("OwnAddress"), QStringLiteral("新地址"));
    }
    // Enter moves from box to box (never presses a button); Alt+A applies; the dialog stays open.
    {
        frmOpt f;
        bool movedOn = false, stillOpen = false;
        testsupport::ModalDriver driver([&](QWidget* w) {
            QApplication::setActiveWindow(w);
            Box(w, 2)->setFocus();
            // Return only moves focus to the next box; it does not trigger a default button.
            QTest::keyClick(Box(w, 2), Qt::Key_Return);
            movedOn = QApplication::focusWidget() == Box(w, 3);
            Box(w, 3)->setText("传真");
            QTest::keyClick(Box(w, 3), Qt::Key_A, Qt::AltModifier);
            // The key reaches the button as its mnemonic, which clicks it a moment later.
            QElapsedTimer clock;
            clock.start();
            // Polls for up to five seconds because the mnemonic's click arrives through the event
            // loop, after keyClick has returned.
            while (Stored("OwnFax") != QStringLiteral("传真") && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            stillOpen = w->isVisible();
            // The dialog stays open after Apply, so the callback rejects it to let exec return.
            qobject_cast<QDialog*>(w)->reject();
        });
        f.exec();
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(movedOn);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(Stored("OwnFax"), QStringLiteral("传真"));
    }
}

TEST_F(CompanyProfile, ScreenshotsAreWrittenBesideTheTests) {
    frmOpt f;
    f.show();
    const QString path = testsupport::SaveScreenshot(&f, "frmOpt");
    // An empty path means the screenshot was not written; a file above 1000 bytes rules out a
    // nearly empty image.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_GT(QFileInfo(path).size(), 1000);
}
