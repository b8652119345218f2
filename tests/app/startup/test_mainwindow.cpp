/*
 * Drives the real start-up and login through the ProgramTest fixture, then exercises the main
 * window through its menu actions, toolbar buttons and the RunMenuCommand/ToolbarClick entry
 * points. The table pairing menu items with rights bits, and the Expected and ExpectRights helpers
 * built on it, state which items each user may choose; most tests compare the actions' enabled
 * state against them. Other tests cover how windows are reused and placed, how re-login switches
 * the user and closes the previous user's windows, and how openings and login reads behave while
 * another connection holds the database. Tests that loop over cases end the program and flush
 * deferred deletions between cases.
 */
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "ProgramTest.h"
#include "calc/frmMTJ.h"
#include "shell/LockWait.h"
#include "shell/frmMain.h"
#include "shell/modDataBase.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "support/DatabaseHeld.h"
#include "support/Screens.h"
#include "support/WaitPaints.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"
#include "utils/Rights.h"

using testsupport::requireChild;

namespace {

// Negative markers so they can never collide with a real bit index: kFree items are enabled for
// everyone, and kAdmin items are enabled only by the administrator's name, whatever the mask.
constexpr int kFree = -1;
constexpr int kAdmin = -2;

// Every menu item with the right that governs it.
struct MenuRight {
    // Object name of the QAction in the main window.
    const char* item;
    // Bit index into the user's rights mask, or kFree / kAdmin. Several items may share one bit;
    // for example, bit 10 governs mnuAppXJ, mnuAppBJ and mnuAppSJ.
    int bit;
};
// The action names are used exactly as the main window names them.
const MenuRight kMenuRights[] = {
    {"mnuFLogin", kFree},  {"mnuFInfo", 0},       {"mnuFExit", kFree},
    {"mnuInfoDept", 1},    {"mnuInfoEmp", 1},     {"mnuInfoRostCode", kFree},
    {"mnuInfoBCType", 2},  {"mnuInfoShift", 2},   {"mnuInfoHoliday", 2},
    {"mnuKQJSum", 3},      {"mnuKQSetRecord", 4}, {"mnuKQLog", kFree},
    {"mnuAppPSet", 5},     {"mnuAppPBSet", 6},    {"mnuAppPlan", 6},
    {"mnuAppCC", 7},       {"mnuAppWQ", 8},       {"mnuAppJB", 9},
    {"mnuAppXJ", 10},      {"mnuAppBJ", 10},      {"mnuAppSJ", 10},
    {"mnuShuaCaiJi", 11},  {"mnuShuaShou", 12},   {"mnuShuaZC", 11},
    {"mnuShuaYC", 13},     {"mmuTJCalLi", 14},    {"mnuTJList", 14},
    {"mnuTJCalMonth", 15}, {"mnuTJMonth", 15},    {"mnuTJMake", kFree},
    {"mnuSChg", 17},       {"mnuSRight", kAdmin}, {"mnuSBak", 17},
    {"mnuSRestore", 17},   {"mnuSClear", 17},     {"mnuSRepair", 17},
};

// Toolbar command and the menu item whose enabled state it must copy.
struct ButtonItem {
    // Object name shared by a QAction and the QToolButton that shows it.
    const char* key;
    const char* item;
};
// BTN_CLOSE follows mnuFExit, which is kFree, so it stays enabled for every user.
const ButtonItem kButtons[] = {
    {"BTN_SKAO", "mnuShuaCaiJi"},  {"BTN_SHOU", "mnuShuaShou"}, {"BTN_SHUA", "mnuShuaZC"},
    {"BTN_WQIN", "mnuAppWQ"},      {"BTN_CCHAI", "mnuAppCC"},   {"BTN_JBAN", "mnuAppJB"},
    {"BTN_XJIA", "mnuAppXJ"},      {"BTN_BJIA", "mnuAppBJ"},    {"BTN_SJIA", "mnuAppSJ"},
    {"BTN_CALLIST", "mmuTJCalLi"}, {"BTN_KQLIST", "mnuTJList"}, {"BTN_CALSUM", "mnuTJCalMonth"},
    {"BTN_MTJLIST", "mnuTJMonth"}, {"BTN_CLOSE", "mnuFExit"},
};

// Admin-only items depend on the name alone, and free items or the administrator get everything;
// otherwise the bit is tested. For example, with mask 1024 (only bit 10), mnuAppXJ gives (1024 >>
// 10) & 1 = 1 and is enabled, while mnuTJList (bit 14) gives 0.
bool Expected(const MenuRight& m, const QString& user, uint32_t mask) {
    if (m.bit == kAdmin) return IsAdminName(user);
    if (m.bit == kFree || IsAdminName(user)) return true;
    return (mask >> m.bit) & 1u;
}

// Checks every menu item and toolbar button against what the user's rights allow.
void ExpectRights(frmMain* main, const QString& user, uint32_t mask) {
    // Keyed by menu item name, so the button loop below can look up the state its item must have.
    QHash<QString, bool> item;
    for (const MenuRight& m : kMenuRights) {
        QAction* a = requireChild<QAction>(main, m.item);
        item[m.item] = Expected(m, user, mask);
        EXPECT_EQ(a->isEnabled(), item[m.item]) << m.item;
    }
    // Checks both the QAction and the visible QToolButton, so a button whose enabled state drifts
    // from its action is caught.
    for (const ButtonItem& b : kButtons) {
        EXPECT_EQ(requireChild<QAction>(main, b.key)->isEnabled(), item.value(b.item)) << b.key;
        EXPECT_EQ(requireChild<QToolButton>(main, b.key)->isEnabled(), item.value(b.item)) << b.key;
    }
}

// Notes who is logged in when a window is asked to close.
class CloseWatch : public QObject {
public:
    // Has no parent; the caller keeps it alive for as long as it watches.
    explicit CloseWatch(QWidget* w) { w->installEventFilter(this); }
    // Returning false lets the close go on. gUserName is read at the moment of the close, so the
    // test can tell whether the window closed before or after the user switched.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) userAtClose << gUserName;
        return false;
    }
    QStringList userAtClose;
};

// A window that stays open when asked to close, as one whose user cancels its save question.
class StubbornWindow : public QWidget {
public:
    // Qt::Window makes it a top-level window despite having a parent, like the program's other
    // windows.
    explicit StubbornWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}
    bool refuse = true;

protected:
    // Ignoring the event is what keeps the window open.
    void closeEvent(QCloseEvent* e) override {
        if (refuse) e->ignore();
    }
};

}  // namespace

// Each case starts the program afresh, logs in as one account and checks the status bar and every
// item against that account's mask.
TEST_F(ProgramTest, MenusAndToolbarFollowTheRightsOfWhoLogsIn) {
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        uint32_t mask;
    };
    // Three accounts: no rights at all, one right, and two rights.
    AddUser("nobody", "pw0", 0);
    AddUser("leave", "pw10", RIGHT_LEAVE);
    AddUser("shua", "pw11", RIGHT_SHUA | RIGHT_SYS);
    // The administrator logs in with an empty password and mask 0; Expected still enables
    // everything because of the name.
    for (const Case& c : {Case{"administrator", "管理员", "", 0}, Case{"mask 0", "nobody", "pw0", 0},
                          Case{"leave only", "leave", "pw10", RIGHT_LEAVE},
                          Case{"swipes and system", "shua", "pw11", RIGHT_SHUA | RIGHT_SYS}}) {
        SCOPED_TRACE(c.what);
        // Reset so that an end recorded in an earlier case cannot satisfy this one.
        ended = 0;
        Start(LoginAs(c.user, c.password));
        ASSERT_NE(Main(), nullptr);
        EXPECT_EQ(gUserName, c.user);
        // The operator panel shows the "操作员:" prefix followed by the user name.
        EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_operator")->text(), QString("操作员:") + c.user);
        ExpectRights(Main(), c.user, c.mask);
        // Ends this case's program, then runs the pending deleteLater calls so the next Start
        // builds a new main window.
        EndApplication();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Logs in once, then swaps the rights globals directly and has the window re-apply them, one bit
// at a time.
TEST_F(ProgramTest, EveryItemGovernedByARightNeedsExactlyItsBit) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    // Any non-administrator name; kAdmin items must then stay disabled.
    gUserName = "clerk";
    for (int bit = 0; bit < kRightCount; ++bit) {
        SCOPED_TRACE(bit);
        // A single bit. For example, bit 14 gives 16384, which should enable only mnuTJList and
        // mmuTJCalLi besides the free items.
        gUserRight = 1 << bit;
        Main()->ApplyUserRight();
        ExpectRights(Main(), gUserName, gUserRight);
    }
    // Every right but the administrator's name: still no rights management.
    gUserRight = static_cast<int32_t>(halvune::kAllRights) | (1 << 20);
    Main()->ApplyUserRight();
    EXPECT_FALSE(requireChild<QAction>(Main(), "mnuSRight")->isEnabled());
    EXPECT_TRUE(requireChild<QAction>(Main(), "mnuSRepair")->isEnabled());
    // Every item can be seen; the rights decide only whether it can be chosen.
    for (const MenuRight& m : kMenuRights)
        EXPECT_TRUE(requireChild<QAction>(Main(), m.item)->isVisible()) << m.item;
}

// The name is compared after trimming surrounding spaces. Extra characters, or an empty name, do
// not count.
TEST_F(ProgramTest, AdministratorIsKnownByTrimmedNameOnly) {
    EXPECT_TRUE(IsAdminName("管理员"));
    EXPECT_TRUE(IsAdminName("  管理员 "));
    EXPECT_FALSE(IsAdminName("管理员2"));
    EXPECT_FALSE(IsAdminName(""));
}

// An account with only RIGHT_LEAVE: the three buttons it lacks, and an unknown key, must open
// nothing; the three leave buttons must open one shared register.
TEST_F(ProgramTest, ToolbarRunsOnlyCommandsWhoseItemIsEnabled) {
    AddUser("leave", "pw", RIGHT_LEAVE);
    Start(LoginAs("leave", "pw"));
    ASSERT_NE(Main(), nullptr);

    // BTN_NOSUCH matches no command and must be ignored silently (boxes.Count() stays 0 below).
    for (const char* key : {"BTN_WQIN", "BTN_KQLIST", "BTN_JBAN", "BTN_NOSUCH"}) Main()->ToolbarClick(key);
    for (const char* window : {"frmWQin", "frmKQ", "frmJBan"})
        EXPECT_EQ(forms::Existing(window), nullptr) << window;

    struct Kind {
        const char* key;
        int kind;
    };
    QWidget* reg = nullptr;
    for (const Kind& k : {Kind{"BTN_XJIA", 3}, Kind{"BTN_BJIA", 1}, Kind{"BTN_SJIA", 4}}) {
        // click() goes through the real toolbar signal path rather than ToolbarClick.
        requireChild<QToolButton>(Main(), k.key)->click();
        auto* w = qobject_cast<StubWindow*>(forms::Existing("frmJiaQi"));
        ASSERT_NE(w, nullptr) << k.key;
        EXPECT_TRUE(w->isVisible());
        // The main window sets LeaveKind before showing: BTN_XJIA gives 3, BTN_BJIA gives 1 and
        // BTN_SJIA gives 4.
        EXPECT_EQ(w->LeaveKind, k.kind) << k.key;
        // One register, told the new kind each time.
        if (reg) {
            // Any click after the first must reach the window that the earlier click opened.
            EXPECT_EQ(w, reg);
        }
        reg = w;
    }
    // Neither the refused commands nor the unknown key may show a message box.
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(ProgramTest, OvertimeButtonRunsTheOvertimeRegister) {
    AddUser("jb", "pw", RIGHT_JB);
    Start(LoginAs("jb", "pw"));
    ASSERT_NE(Main(), nullptr);
    Main()->ToolbarClick("BTN_JBAN");
    ASSERT_NE(forms::Existing("frmJBan"), nullptr);
    EXPECT_TRUE(forms::Existing("frmJBan")->isVisible());
}

// The globals change without ApplyUserRight, so the actions stay enabled as the administrator left
// them; the commands must consult gUserName and gUserRight when they run.
TEST_F(ProgramTest, RightsAreCheckedAgainWhenACommandRuns) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    // The user changed behind the menus' back: nothing the new user lacks may run.
    gUserName = "clerk";
    gUserRight = RIGHT_LEAVE;
    Main()->RunMenuCommand("mnuTJList");
    Main()->ToolbarClick("BTN_KQLIST");
    Main()->RunMenuCommand("mnuSRight");
    EXPECT_EQ(forms::Existing("frmKQ"), nullptr);
    EXPECT_EQ(forms::Existing("frmUser"), nullptr);
    // RIGHT_LEAVE does allow the leave register, so this one must open.
    Main()->RunMenuCommand("mnuAppXJ");
    EXPECT_NE(forms::Existing("frmJiaQi"), nullptr);
}

// Non-modal lists are reused and put back in the work area; modal targets are given their members
// before they show.
TEST_F(ProgramTest, WindowsOpenOnceInTheirPlace) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);

    // A list not modal on the work area: the second command reuses it and puts it back.
    Main()->RunMenuCommand("mnuTJList");
    QWidget* list = forms::Existing("frmKQ");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isModal());
    // The expected work-area rectangle: its origin sits 73 pixels below the top, and it measures
    // 800 by 502.
    EXPECT_EQ(list->pos(), QPoint(0, 73));
    EXPECT_EQ(list->size(), QSize(800, 502));
    // Moves the list away so the second command can be seen to put it back.
    list->move(300, 300);
    Main()->RunMenuCommand("mnuTJList");
    EXPECT_EQ(forms::Existing("frmKQ"), list);
    EXPECT_EQ(list->pos(), QPoint(0, 73));

    // Modal targets: the item list gets its members before it shows; the employee list is placed first.
    struct Modal {
        const char* item;
        const char* window;
        int table;
        bool workArea;
    };
    // Department and roster-code lists share frmIList and differ only in TableIndex (2 and 3);
    // frmEmp has table 0, so its members are not checked, but it must be placed at the work-area
    // origin.
    for (const Modal& m :
         {Modal{"mnuInfoDept", "frmIList", 2, false}, Modal{"mnuInfoRostCode", "frmIList", 3, false},
          Modal{"mnuInfoEmp", "frmEmp", 0, true}}) {
        SCOPED_TRACE(m.item);
        bool modal = false, edit = false;
        int table = -1;
        QPoint pos;
        // Runs once the modal window shows, records what was set on it, then rejects it so
        // RunMenuCommand returns.
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* s = qobject_cast<StubWindow*>(w);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->objectName(), m.window);
            // Either form of modality counts, since a dialog can be made modal through either
            // setting.
            modal = s->isModal() || s->windowModality() != Qt::NonModal;
            edit = s->IsEditMode;
            table = s->TableIndex;
            pos = s->pos();
            s->reject();
        });
        Main()->RunMenuCommand(m.item);
        EXPECT_EQ(driver.Handled(), 1);
        EXPECT_TRUE(modal);
        // A table of 0 marks the case with no members to check.
        if (m.table) {
            EXPECT_TRUE(edit);
            EXPECT_EQ(table, m.table);
        }
        if (m.workArea) {
            EXPECT_EQ(pos, QPoint(0, 73));
        }
        // The closed window's deletion is deferred, so it is flushed before asking the registry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(forms::Existing(m.window), nullptr) << "a closed modal window is unloaded";
    }

    // The company profile is the shell's own dialog.
    QString opened;
    // frmOpt is not a StubWindow, so its class name identifies it.
    testsupport::ModalDriver driver([&](QWidget* w) {
        opened = w->metaObject()->className();
        static_cast<QDialog*>(w)->reject();
    });
    Main()->RunMenuCommand("mnuFInfo");
    EXPECT_EQ(opened, "frmOpt");
}

// The two windows are unregistered before Start, so the main window sees them as missing while it
// builds its menus.
TEST_F(ProgramTest, ItemsWhoseWindowIsNotBuiltAreDisabledAndSaySo) {
    forms::UnregisterWindow("frmEmp");
    forms::UnregisterWindow("frmJBan");
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    // Registered again after start-up: if RunMenuCommand ignored the disabled state, frmEmp would
    // now open, and the check below would catch it.
    RegisterStubWindows();
    for (const char* item : {"mnuInfoEmp", "mnuAppJB"}) {
        QAction* a = requireChild<QAction>(Main(), item);
        EXPECT_FALSE(a->isEnabled()) << item;
        EXPECT_EQ(a->toolTip(), "该窗口尚未提供") << item;
        Main()->RunMenuCommand(item);
    }
    // The toolbar button follows its disabled menu item.
    EXPECT_FALSE(requireChild<QAction>(Main(), "BTN_JBAN")->isEnabled());
    EXPECT_TRUE(requireChild<QAction>(Main(), "mnuInfoDept")->isEnabled());
    // Tooltips must be visible in the menu, or the explanation would never be seen.
    EXPECT_TRUE(requireChild<QMenu>(Main(), "mnuInfo")->toolTipsVisible());
    EXPECT_EQ(forms::Existing("frmEmp"), nullptr);
}

// Opens a list as the administrator, then logs in as another account through 文件 › 登录, and checks
// that everything switches over while the program stays up.
TEST_F(ProgramTest, ReLoginReplacesUserRightsAndOperator) {
    AddUser("leave", "pw", RIGHT_LEAVE);
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    requireChild<QAction>(Main(), "mnuTJList")->trigger();
    ASSERT_NE(forms::Existing("frmKQ"), nullptr);

    QString title;
    {
        testsupport::ModalDriver driver(LoginAs("leave", "pw", &title));
        requireChild<QAction>(Main(), "mnuFLogin")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
    }
    // At re-login the dialog carries the title 注销 rather than the start-up title.
    EXPECT_EQ(title, "注销");
    EXPECT_EQ(gUserName, "leave");
    EXPECT_EQ(gUserRight, RIGHT_LEAVE);
    EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_operator")->text(), "操作员:leave");
    ExpectRights(Main(), "leave", RIGHT_LEAVE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The administrator's list is gone once deferred deletions run.
    EXPECT_EQ(forms::Existing("frmKQ"), nullptr) << "the previous user's windows are closed";
    EXPECT_EQ(ended, 0);

    // A cancelled or refused re-login keeps the user.
    for (auto action : {testsupport::ModalDriver::Action(
                            [](QWidget* w) { requireChild<QPushButton>(w, "cmdCancel")->click(); }),
                        LoginAs("管理员", "wrong")}) {
        testsupport::ModalDriver driver(action);
        requireChild<QAction>(Main(), "mnuFLogin")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
        EXPECT_EQ(gUserName, "leave");
        ExpectRights(Main(), "leave", RIGHT_LEAVE);
    }
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Main()->isVisible());
}

// Another workstation put a new file in place of the database (where no presence mark could stop it): the
// next login says so, closes what was read from the old file and logs in against the new file.
TEST_F(ProgramTest, ReLoginAfterTheFileWasReplacedOpensTheNewFile) {
    AddUser("clerk", "pw", RIGHT_LEAVE);
    const QString fresh = folder.Path("Data/fresh.mdb");
    ASSERT_TRUE(QFile::copy(folder.DbPath(), fresh));
    // A real window is registered so that something read from the old file is on screen.
    forms::RegisterWindow("frmMTJ", [](QWidget* p) { return new frmMTJ(p); });
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    // This deletion goes into the file still open, which makes the two files differ.
    gConn->Execute("delete from T_User where F_UserID='clerk'");
    requireChild<QAction>(Main(), "mnuTJMonth")->trigger();
    const QPointer<QWidget> list = forms::Existing("frmMTJ");
    ASSERT_TRUE(list && list->isVisible());
    // Renaming over the path swaps the file in place, while gConn keeps the old file open.
    ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(folder.DbPath()).constData()),
              0);
    ASSERT_TRUE(gConn->FileReplaced());
    // Cleared so that the replacement notice is the first call recorded.
    boxes.Clear();
    {
        testsupport::ModalDriver driver(LoginAs("clerk", "pw"));
        requireChild<QAction>(Main(), "mnuFLogin")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
    }
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Calls()[0].prompt, "数据库已被其他工作站恢复或修复，系统将关闭所有窗口并重新打开数据库。");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer is null if the window was already deleted.
    EXPECT_TRUE(!list || !list->isVisible()) << "nothing read from the old file stays on screen";
    // Only the new file holds clerk, so this login proves the reopening happened before the users
    // were read.
    EXPECT_EQ(gUserName, "clerk") << "the login read the users of the new file";
    EXPECT_FALSE(gConn->FileReplaced());
    EXPECT_EQ(ended, 0);
}

// Another workstation holds the database past the wait (its restore, repair or a long write), at the start
// and at the reopening after another workstation replaced the file: the opening waits under the lock-wait
// window, then one box offers to try again or to leave. Tried again once the other workstation let go, the
// program goes on to the login (which reads the users of the file now open); left, the program ends.
TEST_F(ProgramTest, AnOpeningWhileAnotherWorkstationHoldsTheDatabaseOffersRetryAndExit) {
    // Shared tail of both prompts: try again, or leave.
    const QString tail = QStringLiteral("\r\n\r\n请稍候，按[重试]再试；按[取消]退出本系统。");
    const QString atStart = QStringLiteral("数据库正被其他工作站使用，暂时无法打开。") + tail;
    const QString atReopen = QStringLiteral("数据库正被其他工作站使用，暂时无法重新打开。") + tail;
    AddUser("clerk", "pw", RIGHT_LEAVE);
    const QString fresh = folder.Path("Data/fresh.mdb");
    // Past the second after which a wait shows the lock-wait window.
    const int wait = SetMaintLockWait(1100);
    struct Case {
        const char* what;
        bool reopening;
        bool retry;
    };
    for (const Case& c : {Case{"start, tried again", false, true}, Case{"start, left", false, false},
                          Case{"reopening, tried again", true, true}, Case{"reopening, left", true, false}}) {
        SCOPED_TRACE(c.what);
        ended = 0;
        loginShown = false;
        QString title = ui::DefaultTitle();
        // For the reopening cases, the file is replaced under a running program, just as in the
        // previous test.
        if (c.reopening) {
            Start(LoginAs("管理员", ""));
            ASSERT_NE(Main(), nullptr);
            // At reopening, the box must carry the main window's title; at the start, the default
            // title.
            title = Main()->windowTitle();
            // The new file has the clerk; the old one, still open here, no longer does.
            QFile::remove(fresh);
            ASSERT_TRUE(QFile::copy(folder.DbPath(), fresh));
            gConn->Execute("delete from T_User where F_UserID='clerk'");
            ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(),
                                  QFile::encodeName(folder.DbPath()).constData()),
                      0);
        }
        // A second connection takes an exclusive transaction on the file and plays the other
        // workstation.
        ado::Connection other;
        other.Open(folder.DbPath(), testsupport::TestDbKey());
        other.ExecuteNative("BEGIN EXCLUSIVE");
        const QString busy = c.reopening ? atReopen : atStart;
        int told = 0;
        // When tried again, the other workstation lets go while the second refused opening is told.
        const ui::OpeningCheck check = ui::SetOpeningCheck([&](const QString& what) {
            if (what == busy && ++told == 2 && c.retry) other.ExecuteNative("ROLLBACK");
        });
        boxes.Clear();
        // Answers are consumed in order: the replacement notice (reopening only), Retry to the
        // first busy prompt, then the case's answer to the second.
        if (c.reopening) boxes.Answer(ui::vbOK);  // told that the file was replaced
        boxes.Answer(ui::vbRetry);
        boxes.Answer(c.retry ? ui::vbRetry : ui::vbCancel);
        // Collects the texts painted while waiting, for the lock-wait check below.
        testsupport::WaitPaints paints;
        if (c.reopening) {
            loginShown = false;
            testsupport::ModalDriver driver(LoginAs("clerk", "pw"));
            requireChild<QAction>(Main(), "mnuFLogin")->trigger();
            loginShown = driver.Handled() == 1;
        } else {
            Start(LoginAs("clerk", "pw"));
        }
        ui::SetOpeningCheck(check);
        // Still in a transaction only when the user left; this rolls it back so the next case
        // starts free.
        const bool held = other.InTransaction();
        if (held) other.ExecuteNative("ROLLBACK");

        int asked = 0;
        for (const ui::MsgBoxCall& call : boxes.Calls()) {
            if (call.prompt != busy) continue;
            ++asked;
            EXPECT_EQ(call.buttons, ui::vbRetryCancel | ui::vbExclamation);
            EXPECT_EQ(call.title, title);
        }
        // The first Retry meets a lock that is still held, so the prompt must come exactly twice.
        EXPECT_EQ(asked, 2) << "asked once, tried again, asked again";
        EXPECT_TRUE(paints.shown.contains(QStringLiteral("正在等待其他工作站…")))
            << "waited under the lock-wait window: " << paints.shown.join(" | ").toStdString();
        if (c.retry) {
            EXPECT_FALSE(held);
            EXPECT_EQ(ended, 0);
            EXPECT_TRUE(loginShown);
            ASSERT_NE(Main(), nullptr);
            EXPECT_TRUE(Main()->isVisible());
            EXPECT_EQ(gUserName, "clerk") << "the login read the users of the file now open";
            ASSERT_TRUE(gConn && gConn->IsOpen());
            EXPECT_FALSE(gConn->FileReplaced());
        } else {
            EXPECT_TRUE(held) << "left while the other workstation still held the database";
            // Leaving ends the program once and closes the connection before any login.
            EXPECT_EQ(ended, 1);
            EXPECT_FALSE(loginShown);
            EXPECT_EQ(gConn, nullptr);
        }
        // Ends whatever this case left running, so the next case starts from nothing.
        EndApplication();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SetMaintLockWait(wait);
}

// Another workstation takes the database, longer than a read waits, just as this one has opened it (the
// login's list of accounts, at the start or at 文件 › 登录) or as its user presses 登录 (the account's
// password): the read is told as the opening tells such a lock (重试/取消), never as a database without
// accounts or as a wrong password. Tried again once the other workstation has let go (it does as it is
// asked), the list is whole and the password taken. Given up while it still holds the database, the failed
// read is told and the dialog stays usable: the list says it was not read, and once the database is free,
// 登录 or opening the list reads it again for the user to choose from, and 登录 then logs in.
TEST_F(ProgramTest, TheLoginsReadsUnderAnotherWorkstationsLockAskToTryAgainAndLeaveAUsableDialogWhenGivenUp) {
    AddUser("clerk", "pw", RIGHT_LEAVE);
    // Told after the user gives up a read under the lock.
    const QString busy = QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。");
    const QStringList accounts{"clerk", "管理员"};
    enum class Read { List, Password };
    enum class Again { ByLogin, ByOpeningTheList };
    struct Case {
        const char* what;
        Read read;
        bool relogin;  // 文件 › 登录 in a running program, not the start
        bool retry;
        Again again;  // how a list given up is read again
    };
    for (const Case& c :
         {Case{"list at the start, tried again", Read::List, false, true, Again::ByLogin},
          Case{"list at the start, given up, 登录", Read::List, false, false, Again::ByLogin},
          Case{"list at the start, given up, opened", Read::List, false, false, Again::ByOpeningTheList},
          Case{"list at 文件 › 登录, given up, 登录", Read::List, true, false, Again::ByLogin},
          Case{"password, tried again", Read::Password, false, true, Again::ByLogin},
          Case{"password, given up", Read::Password, false, false, Again::ByLogin}}) {
        SCOPED_TRACE(c.what);
        ended = 0;
        loginShown = false;
        if (c.relogin) {
            Start(LoginAs("管理员", ""));
            ASSERT_NE(Main(), nullptr);
        }
        boxes.Clear();
        // The user's answer to the question the read under the lock asks.
        const int answer = c.retry ? ui::vbRetry : ui::vbCancel;
        if (c.read == Read::List) boxes.Answer(answer);
        std::unique_ptr<testsupport::DatabaseHeld> held;
        // The held database blocks the program's reads from another connection until it is
        // released or reset.
        auto take = [&] { held = std::make_unique<testsupport::DatabaseHeld>(folder.DbPath(), 60000); };
        // Tried again: the other workstation lets go as the user is asked, after the read waited in vain.
        bool heldWhenAsked = false;
        // Records whether the lock was still held when the user was asked; in a retry case it
        // releases the lock then, so the retried read succeeds.
        const ui::OpeningCheck check = ui::SetOpeningCheck([&](const QString& what) {
            if (what != ReadRefusedText() || !held) return;
            heldWhenAsked = held->Held();
            if (c.retry) held->Release();
        });
        QStringList listed, toldAtList, toldAtLogin, listedAgain, toldAgain;
        QString unreadSays;
        bool heldWhenGivenUp = false;
        int askedButtons = -1;
        // Plays the user at the login dialog and records what was listed and told at each step for
        // the checks after the case.
        const testsupport::ModalDriver::Action login = [&](QWidget* w) {
            loginShown = true;
            auto* users = requireChild<QComboBox>(w, "cboUser");
            auto* password = requireChild<QLineEdit>(w, "txtPassword");
            auto* ok = requireChild<QPushButton>(w, "cmdLogin");
            for (int i = 0; i < users->count(); ++i) listed << users->itemText(i);
            toldAtList = boxes.Prompts();
            if (!boxes.Calls().empty()) askedButtons = boxes.Calls()[0].buttons;
            // An empty list means the list read was given up.
            if (listed.isEmpty()) {
                // Given up: the list says so; once the other workstation let go it is read again.
                unreadSays = users->placeholderText();
                // Notes that the give-up happened under the lock, then frees the database so that
                // reading again can succeed.
                heldWhenGivenUp = held && held->Held();
                held->Release();
                boxes.Clear();
                // Reads the list again either by opening the combo box or by pressing 登录.
                if (c.again == Again::ByOpeningTheList) {
                    QTest::mouseClick(users, Qt::LeftButton);
                    users->hidePopup();
                } else {
                    QTest::mouseClick(ok, Qt::LeftButton);
                }
                for (int i = 0; i < users->count(); ++i) listedAgain << users->itemText(i);
                toldAgain = boxes.Prompts();
                // Stops if the dialog closed, or if the list is still empty.
                if (!w->isVisible() || users->count() == 0) return;
            }
            boxes.Clear();
            users->setCurrentIndex(users->findText("clerk"));
            password->setFocus();
            QTest::keyClicks(password, "pw");
            // In the password cases the lock is taken only now, after the list was read whole, so
            // only the password read meets it.
            if (c.read == Read::Password) {
                take();
                boxes.Answer(answer);
            }
            QTest::mouseClick(ok, Qt::LeftButton);
            toldAtLogin = boxes.Prompts();
            if (askedButtons < 0 && !boxes.Calls().empty()) askedButtons = boxes.Calls()[0].buttons;
            // A closed dialog means the login went through.
            if (!w->isVisible()) return;
            // Given up: the dialog stays with what was typed; once the database is free the same 登录 works.
            heldWhenGivenUp = held && held->Held();
            held->Release();
            EXPECT_EQ(password->text(), "pw");
            QTest::mouseClick(ok, Qt::LeftButton);
            if (w->isVisible()) QTest::mouseClick(requireChild<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        };
        if (c.relogin) {
            testsupport::ModalDriver driver(login, 30000);
            // The lock is taken before the command, so the dialog's list read meets it.
            if (c.read == Read::List) take();
            requireChild<QAction>(Main(), "mnuFLogin")->trigger();
            EXPECT_EQ(driver.Handled(), 1);
        } else {
            testsupport::ModalDriver driver(login, 30000);
            ::Main();
            if (c.read == Read::List) take();
            // Runs events until the program ends or its main window shows.
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0 || (Main() && Main()->isVisible()); }, 30000));
        }
        ui::SetOpeningCheck(check);
        ASSERT_TRUE(loginShown);
        ASSERT_TRUE(held) << "the lock was taken";
        // Resetting releases the lock if the case left it held.
        held.reset();

        // The question about the lock, asked once.
        const QStringList asked{ReadRefusedText()};
        EXPECT_TRUE(heldWhenAsked) << "asked while the other workstation held the database";
        if (c.read == Read::Password) {
            EXPECT_EQ(listed, accounts);
            EXPECT_EQ(toldAtList, QStringList{});
            // A retry shows only the question; a give-up adds the busy notice. A wrong-password
            // box would break the equality.
            EXPECT_EQ(toldAtLogin, c.retry ? asked : asked + QStringList{busy})
                << "never told that the password is wrong";
        } else {
            // A given-up list stays empty until it is read again.
            EXPECT_EQ(listed, c.retry ? accounts : QStringList{});
            EXPECT_EQ(toldAtList, c.retry ? asked : asked + QStringList{busy})
                << "never shown as a database without accounts";
            if (!c.retry) {
                EXPECT_EQ(unreadSays, "用户列表未能读取，按[登录]重新读取");
                EXPECT_EQ(listedAgain, accounts) << "read again whole";
                EXPECT_EQ(toldAgain, QStringList{}) << "never \"请输入用户名!\" for a list not read";
            }
            EXPECT_EQ(toldAtLogin, QStringList{});
        }
        if (!c.retry) {
            EXPECT_TRUE(heldWhenGivenUp) << "given up while the lock was still held";
        }
        // The first box of each case must offer retry and cancel with the exclamation icon.
        EXPECT_EQ(askedButtons, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(ended, 0);
        ASSERT_NE(Main(), nullptr);
        EXPECT_TRUE(Main()->isVisible());
        EXPECT_EQ(gUserName, "clerk");
        EndApplication();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Checks the order of the switch: the previous user's window must be asked to close while the
// previous user is still the one logged in.
TEST_F(ProgramTest, ReLoginClosesThePreviousUsersWindowsBeforeTheNewUserGetsTheMainWindow) {
    AddUser("clerk", "pw", RIGHT_LEAVE);
    forms::RegisterWindow("frmMTJ", [](QWidget* p) { return new frmMTJ(p); });
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    requireChild<QAction>(Main(), "mnuTJMonth")->trigger();
    const QPointer<QWidget> list = forms::Existing("frmMTJ");
    ASSERT_TRUE(list && list->isVisible());
    CloseWatch watch(list);

    {
        testsupport::ModalDriver driver(LoginAs("clerk", "pw"));
        requireChild<QAction>(Main(), "mnuFLogin")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
    }
    // A single entry naming the administrator: closed once, before gUserName changed.
    EXPECT_EQ(watch.userAtClose, QStringList{"管理员"}) << "closed before the new user took over";
    EXPECT_TRUE(list.isNull() || !list->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(gUserName, "clerk");
    ExpectRights(Main(), "clerk", RIGHT_LEAVE);
    // Any other visible top-level window or dialog left behind is a failure.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Main() && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            ADD_FAILURE() << "still open: " << w->metaObject()->className();
}

// A window that refuses to close must cancel the whole re-login.
TEST_F(ProgramTest, AWindowThatStaysOpenKeepsThePreviousUserLoggedIn) {
    AddUser("clerk", "pw", RIGHT_LEAVE);
    StubbornWindow* stubborn = nullptr;
    // The factory records the window it creates, so the test can reach it.
    forms::RegisterWindow("frmKQ", [&](QWidget* p) { return stubborn = new StubbornWindow(p); });
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    requireChild<QAction>(Main(), "mnuTJList")->trigger();
    ASSERT_NE(stubborn, nullptr);
    {
        testsupport::ModalDriver driver(LoginAs("clerk", "pw"));
        requireChild<QAction>(Main(), "mnuFLogin")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
    }
    EXPECT_EQ(gUserName, "管理员");
    EXPECT_TRUE(stubborn->isVisible());
    // Mask 0 still gives the administrator every item, because of the name.
    ExpectRights(Main(), "管理员", 0);
    EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_operator")->text(), "操作员:管理员");
    // Lets the window close when the fixture tears down.
    stubborn->refuse = false;
}

// Saves a company name through the profile dialog and expects the status bar to show it with no
// restart.
TEST_F(ProgramTest, StatusBarShowsASavedCompanyNameAtOnce) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    {
        testsupport::ModalDriver driver([](QWidget* w) {
            auto* name = requireChild<QLineEdit>(w, "txtOwn_0");
            name->setFocus();
            // Selects the existing name so that the typed text replaces it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, "ACME Ltd");
            QTest::mouseClick(requireChild<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        });
        requireChild<QAction>(Main(), "mnuFInfo")->trigger();
        EXPECT_EQ(driver.Handled(), 1);
    }
    EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_msg")->text(), "公司:ACME Ltd");
}

// Checks three ways to exit: the menu item, the window frame and the toolbar button. Each asks
// once; Cancel keeps the program and OK ends it.
TEST_F(ProgramTest, ExitAsksOnceAndCancelKeepsTheProgram) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);

    boxes.Answer(ui::vbCancel);
    Main()->RunMenuCommand("mnuFExit");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "您确定要退出本系统吗?");
    EXPECT_EQ(boxes.Last().title, "退出提示");
    EXPECT_EQ(boxes.Last().buttons, ui::vbQuestion | ui::vbOKCancel);
    EXPECT_TRUE(Main()->isVisible());

    // From the window frame: asked as well.
    boxes.Answer(ui::vbCancel);
    // A close from the frame goes through the same question.
    Main()->close();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_EQ(ended, 0);

    boxes.Answer(ui::vbOK);
    requireChild<QToolButton>(Main(), "BTN_CLOSE")->click();
    EXPECT_EQ(boxes.Count(), 3);
    EXPECT_EQ(ended, 1);
    // Ending the program closes the database connection.
    EXPECT_EQ(gConn, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The main window is deleted once deferred deletions run.
    EXPECT_EQ(Main(), nullptr);
}

TEST_F(ProgramTest, MainWindowShowsItsMenusInChinese) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    // A fixed size so the saved screenshot has the same layout from run to run.
    Main()->resize(1024, 700);
    QStringList captions;
    for (QAction* a : Main()->menuBar()->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"文件(&F)", "基本资料(&B)", "考勤机管理", "考勤应用(&A)", "刷卡管理(&K)",
                                     "考勤统计(&T)", "系统管理(&S)"}));
    // Each caption must draw with real glyphs.
    for (const QString& c : captions) EXPECT_TRUE(testsupport::RendersWithRealGlyphs(c)) << c.toStdString();
    EXPECT_FALSE(testsupport::SaveScreenshot(Main(), "main_window").isEmpty());
    auto* sys = requireChild<QMenu>(Main(), "mnuSys");
    sys->adjustSize();
    EXPECT_FALSE(testsupport::SaveScreenshot(sys, "main_window_menu_sys").isEmpty());
}

// The administrator changes their own password, opens user management, and then logs in again with
// the new password.
TEST_F(ProgramTest, SystemMenuChangesOwnPasswordAndManagesUsers) {
    AddUser("leave", "pw", RIGHT_LEAVE);
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);

    QString shownFor;
    testsupport::ModalDriver driver([&](QWidget* w) {
        shownFor = requireChild<QLabel>(w, "lblMan")->text();
        requireChild<QLineEdit>(w, "txtPwd_1")->setText("abc");
        requireChild<QLineEdit>(w, "txtPwd_2")->setText("abc");
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    // Queued for the second modal window, the user list that mnuSRight opens.
    driver.Then([&](QWidget* w) {
        auto* tree = requireChild<QTreeWidget>(w, "tvwList");
        // The test expects exactly one top-level entry in the list.
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        requireChild<QPushButton>(w, "cmdClose")->click();
    });
    Main()->RunMenuCommand("mnuSChg");
    Main()->RunMenuCommand("mnuSRight");
    EXPECT_EQ(driver.Handled(), 2);
    EXPECT_EQ(shownFor, "管理员");
    EXPECT_EQ(boxes.Last().prompt, "修改口令成功！");

    // The new password holds at the next login.
    testsupport::ModalDriver relogin(LoginAs("管理员", "abc"));
    // Opens the leave register with kind 2 before the re-login, so its kind can be checked
    // afterwards.
    Main()->OpenLeaveList(2);
    Main()->RunMenuCommand("mnuFLogin");
    EXPECT_EQ(relogin.Handled(), 1);
    // The last box is still the success message, so the re-login with "abc" showed no refusal.
    EXPECT_EQ(boxes.Last().prompt, "修改口令成功！") << "no refusal";
    auto* reg = qobject_cast<StubWindow*>(forms::Existing("frmJiaQi"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->LeaveKind, 2);
}
