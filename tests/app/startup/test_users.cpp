#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ProgramTest.h"
#include "shell/LockWait.h"
#include "shell/frmChP.h"
#include "shell/frmLogin.h"
#include "shell/frmRight.h"
#include "shell/frmUAdd.h"
#include "shell/frmUser.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "support/DatabaseHeld.h"
#include "support/StoredTexts.h"
#include "support/Widgets.h"
#include "utils/PasswordHash.h"
#include "utils/Rights.h"
#include "utils/clsEncrypt.h"

using testsupport::kChangedNotDeleted;
using testsupport::kChangedOnSave;
using testsupport::kGoneOnOpen;
using testsupport::kGoneOnSave;
using testsupport::requireChild;

// The account windows on their own, on an open gConn, with the administrator logged in.
class UserForms : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(folder.DbPath(), testsupport::TestDbKey());
        gUserName = "管理员";
        gDoubleCrLf = "\r\n\r\n";
    }
    static QStringList Nodes(QWidget* list) {
        QStringList out;
        auto* tree = requireChild<QTreeWidget>(list, "tvwList");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
        return out;
    }
    static void Select(QWidget* list, const QString& text) {
        auto* tree = requireChild<QTreeWidget>(list, "tvwList");
        const auto found = tree->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        tree->setCurrentItem(found.first());
    }
    static void Fill(QWidget* w, const char* id, const char* name, const char* pwd, const char* again) {
        requireChild<QLineEdit>(w, "txtUser_0")->setText(id);
        requireChild<QLineEdit>(w, "txtUser_1")->setText(name);
        requireChild<QLineEdit>(w, "txtUser_2")->setText(pwd);
        requireChild<QLineEdit>(w, "txtUser_3")->setText(again);
    }
    int32_t StoredMask(const QString& userId) { return DecodeRightMask(StoredRight(userId)); }
    bool LogsIn(const QString& userId, const QString& password) {
        frmLogin login;
        int16_t no = 0;
        int32_t right = 0;
        return login.CheckUser(userId, password, no, right);
    }
};

TEST_F(UserForms, NewUsersAreAddedHashedWithoutRightsAndNamesStayUnique) {
    frmUser list;
    list.show();
    EXPECT_TRUE(Nodes(&list).isEmpty()) << "the administrator is not listed";

    testsupport::ModalDriver driver([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "用户添加");
        Fill(w, "clerk", "O'Brien", "pw", "pw");
        requireChild<QPushButton>(w, "cmdSaveNew")->click();
        EXPECT_TRUE(requireChild<QLineEdit>(w, "txtUser_0")->text().isEmpty())
            << "boxes empty after a save-and-new";
        Fill(w, "clerk2", "", "x y", "x y");
        QTest::keyClick(requireChild<QLineEdit>(w, "txtUser_3"), Qt::Key_F3);
        Fill(w, "CLERK", "again", "a", "a");  // login names compare without case
        requireChild<QPushButton>(w, "cmdSaveClose")->click();
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(requireChild<QLineEdit>(w, "txtUser_0"), Qt::Key_Escape);
    });
    requireChild<QPushButton>(&list, "cmdAdd")->click();
    EXPECT_EQ(driver.Handled(), 1);

    EXPECT_EQ(Nodes(&list), QStringList({"clerk(O'Brien)", "clerk2"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.contains("已经存在")) << boxes.Last().prompt.toStdString();
    EXPECT_TRUE(halvune::VerifyPassword("pw", StoredPwd("clerk")));
    EXPECT_TRUE(StoredPwd("clerk").startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(StoredPwd("clerk").contains("pw$"));
    EXPECT_EQ(StoredMask("clerk"), 0);
    EXPECT_TRUE(LogsIn("clerk2", "x y"));
    EXPECT_FALSE(UserExists("CLERK") && StoredPwd("CLERK") != StoredPwd("clerk"));
}

// The accounts' list read while another workstation holds the database past the wait: asked as the start
// asks (重试/取消); tried again once it let go (it does as the user is asked), every account is listed;
// given up while it still holds the database, the failed read is told, never shown as a database without
// accounts, and the next action starts from the whole list: an account added then joins every other, not
// a list of itself alone.
TEST_F(UserForms, TheAccountsListUnderAnotherWorkstationsLockAsksToTryAgainAndTheNextActionReadsItWhole) {
    AddUser("clerk", "pw", 0);
    AddUser("keeper", "pw", 0);
    gConn->SetBusyTimeout(1000);
    ShowLockWaits(true);
    const QString busy = QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。");
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "tried again" : "given up");
        testsupport::DatabaseHeld held(folder.DbPath(), 60000);
        bool heldWhenAsked = false;
        const ui::OpeningCheck check = ui::SetOpeningCheck([&](const QString& what) {
            if (what != ReadRefusedText()) return;
            heldWhenAsked = held.Held();
            if (retry) held.Release();
        });
        boxes.Clear();
        boxes.Answer(retry ? ui::vbRetry : ui::vbCancel);
        frmUser list;
        list.show();
        ui::SetOpeningCheck(check);
        EXPECT_TRUE(heldWhenAsked);
        const QStringList told =
            retry ? QStringList{ReadRefusedText()} : QStringList{ReadRefusedText(), busy};
        EXPECT_EQ(boxes.Prompts(), told);
        EXPECT_EQ(Nodes(&list), retry ? QStringList({"clerk", "keeper"}) : QStringList());
        if (retry) continue;
        // The other workstation lets go; an account is added.
        EXPECT_TRUE(held.Held());
        held.Release();
        boxes.Clear();
        testsupport::ModalDriver driver([](QWidget* w) {
            Fill(w, "newbie", "", "pw", "pw");
            QTest::mouseClick(requireChild<QPushButton>(w, "cmdSaveClose"), Qt::LeftButton);
        });
        QTest::mouseClick(requireChild<QPushButton>(&list, "cmdAdd"), Qt::LeftButton);
        EXPECT_EQ(driver.Handled(), 1);
        EXPECT_EQ(boxes.Count(), 0) << boxes.Prompts().join("\n").toStdString();
        EXPECT_EQ(Nodes(&list), QStringList({"clerk", "keeper", "newbie"}));
        EXPECT_TRUE(UserExists("newbie"));
    }
    ShowLockWaits(false);
}

TEST_F(UserForms, NewUserDialogRefusesWhatItCannotStore) {
    struct Case {
        const char* what;
        const char *id, *pwd, *again;
        const char* message;
    };
    for (const Case& c :
         {Case{"empty id", "  ", "a", "a", "用户名不能为空,请输入！"},
          Case{"confirmation differs in case", "u1", "Secret", "secret", "确认密码与密码不一样！"},
          Case{"tab in the id", "u\t1", "a", "a", "用户名不能含有制表符、换行符等控制字符，请重新输入！"},
          Case{"line break in the id", "u\r\n1", "a", "a",
               "用户名不能含有制表符、换行符等控制字符，请重新输入！"}}) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        frmUAdd add;
        add.show();
        Fill(&add, c.id, "", c.pwd, c.again);
        EXPECT_FALSE(add.SaveUser());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_EQ(boxes.Last().title, "用户添加");
        EXPECT_FALSE(UserExists(c.id));
    }
    // Untouched: nothing to save, save-and-close just closes.
    frmUAdd add;
    add.show();
    requireChild<QPushButton>(&add, "cmdSaveClose")->click();
    EXPECT_FALSE(add.isVisible());
    EXPECT_EQ(add.result(), QDialog::Accepted);
    // Length limits: the stored id width, one password limit.
    EXPECT_EQ(requireChild<QLineEdit>(&add, "txtUser_0")->maxLength(), 10);
    EXPECT_EQ(requireChild<QLineEdit>(&add, "txtUser_2")->maxLength(), 32);
}

// A login name entered with a blank the login would trim (a full-width one from an input method, a no-break
// one) is stored without it, as one with an ASCII blank is, by F2 and by the button: the account is the one
// its name logs into.
TEST_F(UserForms, ANewLoginNameIsStoredWithoutTheWideBlankAtItsEnd) {
    for (const bool byKey : {true, false}) {
        for (const QString& blank : {QStringLiteral("\u3000"), QStringLiteral("\u00a0")}) {
            SCOPED_TRACE((byKey ? "F2, U+" : "the button, U+") +
                         QString::number(blank[0].unicode(), 16).toStdString());
            boxes.Clear();
            frmUser list;
            list.show();
            testsupport::ModalDriver driver([&](QWidget* w) {
                QApplication::setActiveWindow(w);
                auto* id = requireChild<QLineEdit>(w, "txtUser_0");
                id->setFocus();
                QTest::keyClicks(id, "clerk");
                testsupport::CommitText(id, blank);
                ASSERT_EQ(id->text(), "clerk" + blank);
                for (const char* box : {"txtUser_2", "txtUser_3"}) {
                    requireChild<QLineEdit>(w, box)->setFocus();
                    QTest::keyClicks(requireChild<QLineEdit>(w, box), "pw");
                }
                if (byKey)
                    QTest::keyClick(requireChild<QLineEdit>(w, "txtUser_3"), Qt::Key_F2);
                else
                    QTest::mouseClick(requireChild<QPushButton>(w, "cmdSaveClose"), Qt::LeftButton);
                EXPECT_FALSE(w->isVisible());
            });
            requireChild<QPushButton>(&list, "cmdAdd")->click();
            EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
            ado::Connection b;
            b.Open(folder.DbPath(), testsupport::TestDbKey());
            EXPECT_EQ(
                testsupport::QueryRows(b, "select quote(F_UserID) from T_User where F_UserID<>'管理员'"),
                QStringList{"'clerk'"});
            EXPECT_TRUE(LogsIn("clerk", "pw"));
            b.Execute("delete from T_User where F_UserID<>'管理员'");
        }
    }
}

TEST_F(UserForms, ClearingAPasswordLetsTheUserInWithAnEmptyOne) {
    AddUser("clerk", "secret", RIGHT_LEAVE, "张三");
    frmUser list;
    list.show();
    Select(&list, "clerk(张三)");

    boxes.Answer(ui::vbNo);
    requireChild<QPushButton>(&list, "cmdClear")->click();
    EXPECT_EQ(boxes.Last().prompt, "您真的要撤消用户clerk(张三)的密码吗?");
    EXPECT_EQ(boxes.Last().title, "撤消提示");
    EXPECT_TRUE(LogsIn("clerk", "secret"));

    boxes.Answer(ui::vbYes);
    requireChild<QPushButton>(&list, "cmdClear")->click();
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(LogsIn("clerk", ""));
    EXPECT_FALSE(LogsIn("clerk", "secret"));
    EXPECT_EQ(StoredMask("clerk"), RIGHT_LEAVE) << "clearing leaves the rights alone";
}

TEST_F(UserForms, DeletingAskesFirstAndNeverTakesTheLoggedInUser) {
    AddUser("clerk", "pw", 0);
    AddUser("temp", "pw", 0);
    gShowAdminUser = 1;  // list the administrator too, to try deleting the logged-in account
    frmUser list;
    list.show();
    EXPECT_EQ(Nodes(&list), QStringList({"clerk", "temp", "管理员(管理员)"}));

    Select(&list, "temp");
    boxes.Answer(ui::vbNo);
    requireChild<QPushButton>(&list, "cmdDel")->click();
    EXPECT_EQ(boxes.Last().prompt, "您真的要删除用户temp吗?");
    EXPECT_EQ(boxes.Last().title, "删除提示");
    EXPECT_TRUE(UserExists("temp"));

    boxes.Answer(ui::vbYes);
    requireChild<QPushButton>(&list, "cmdDel")->click();
    EXPECT_FALSE(UserExists("temp"));
    EXPECT_EQ(Nodes(&list), QStringList({"clerk", "管理员(管理员)"}));

    Select(&list, "管理员(管理员)");
    boxes.Answer(ui::vbYes);
    requireChild<QPushButton>(&list, "cmdDel")->click();
    EXPECT_EQ(boxes.Last().prompt, "不能删除正在登录的用户！");
    EXPECT_TRUE(UserExists("管理员"));
    EXPECT_EQ(Nodes(&list).size(), 2);
}

// After a deletion no account is selected: the next account that took the deleted one's place was not
// chosen, so a second 删除 (or 撤消密码) asks nothing, also once the focus is back on the tree.
TEST_F(UserForms, AfterADeletionNoAccountIsSelected) {
    for (const char* id : {"a-user", "b-user", "c-user"}) AddUser(id, "pw", 0);
    frmUser list;
    list.show();
    QApplication::setActiveWindow(&list);
    auto* tree = requireChild<QTreeWidget>(&list, "tvwList");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->findItems("b-user", Qt::MatchExactly).first()).center());
    boxes.Answer(ui::vbYes);
    requireChild<QPushButton>(&list, "cmdDel")->click();
    ASSERT_FALSE(UserExists("b-user"));
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    tree->setFocus(Qt::TabFocusReason);
    boxes.Clear();
    for (const char* b : {"cmdDel", "cmdClear"}) requireChild<QPushButton>(&list, b)->click();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(UserExists("a-user") && UserExists("c-user"));
}

TEST_F(UserForms, ListOpenedByAnotherUserIsEmptyAndItsButtonsWaitForASelection) {
    AddUser("clerk", "pw", 0);
    gUserName = "clerk";
    frmUser list;
    list.show();
    EXPECT_TRUE(Nodes(&list).isEmpty());
    for (const char* b : {"cmdDel", "cmdClear", "cmdRight", "cmdChange"})
        requireChild<QPushButton>(&list, b)->click();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(UserExists("clerk"));
}

TEST_F(UserForms, RightsDialogStoresTheTickedBoxes) {
    AddUser("clerk", "pw", 0);
    {
        frmRight dialog;
        dialog.UserID = "clerk";
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "为(clerk)设置权限");
        EXPECT_EQ(dialog.TickedMask(), 0);
        auto* all = requireChild<QCheckBox>(&dialog, "chkAllSel");
        auto* none = requireChild<QCheckBox>(&dialog, "chkAllClear");
        all->click();
        EXPECT_EQ(static_cast<uint32_t>(dialog.TickedMask()), halvune::kAllRights);
        all->click();
        EXPECT_EQ(dialog.TickedMask(), 0);
        none->click();  // ticked: clears
        EXPECT_EQ(dialog.TickedMask(), 0);
        none->click();  // cleared again: ticks all
        EXPECT_EQ(static_cast<uint32_t>(dialog.TickedMask()), halvune::kAllRights);
        EXPECT_TRUE(all->isChecked() == false) << "the two boxes leave each other alone";
        requireChild<QPushButton>(&dialog, "cmdOK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(static_cast<uint32_t>(StoredMask("clerk")), halvune::kAllRights);
    {
        frmRight dialog;
        dialog.UserID = "clerk";
        dialog.show();
        for (int i = 0; i < kRightCount; ++i)
            EXPECT_TRUE(requireChild<QCheckBox>(&dialog, QString("chkRight_%1").arg(i))->isChecked()) << i;
        // Changes then Cancel: nothing stored.
        requireChild<QCheckBox>(&dialog, "chkRight_3")->click();
        requireChild<QPushButton>(&dialog, "cmdCancel")->click();
    }
    EXPECT_EQ(static_cast<uint32_t>(StoredMask("clerk")), halvune::kAllRights);
    {
        frmRight dialog;
        dialog.UserID = "clerk";
        dialog.show();
        requireChild<QCheckBox>(&dialog, "chkAllClear")->click();
        requireChild<QCheckBox>(&dialog, "chkRight_10")->click();
        requireChild<QPushButton>(&dialog, "cmdOK")->click();
    }
    EXPECT_EQ(StoredMask("clerk"), RIGHT_LEAVE);
    int16_t no = 0;
    int32_t right = -1;
    ASSERT_TRUE(frmLogin().CheckUser("clerk", "pw", no, right));
    EXPECT_EQ(right, RIGHT_LEAVE);

    // An account that is gone: the store fails with a message and the dialog stays.
    frmRight dialog;
    dialog.UserID = "ghost";
    dialog.show();
    requireChild<QPushButton>(&dialog, "cmdOK")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(boxes.Last().prompt.startsWith("设置权限未成功！"));
}

// The dialog's Alt letters, pressed with the focus on a right's box as a user presses them: Alt+C cancels
// (the dialog closes, the rights stay as stored); Alt+L is 全清 as a click on it is: once clears every box,
// twice ticks them all. What OK stores then is read on a connection of its own.
TEST_F(UserForms, RightsDialogCancelsByAltCAndClearsAllByAltL) {
    const int32_t had = RIGHT_LEAVE | RIGHT_SYS;
    const auto open = [](frmRight& dialog, const QString& userId) {
        dialog.UserID = userId;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto* box = requireChild<QCheckBox>(&dialog, "chkRight_3");
        box->setFocus();
        return box;
    };
    AddUser("clerk", "pw", had);
    const QString stored = StoredRight("clerk");
    {
        frmRight dialog;
        QCheckBox* box = open(dialog, "clerk");
        QTest::keyClick(box, Qt::Key_Space);  // a right the account does not have
        ASSERT_TRUE(box->isChecked());
        QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
        // A button's letter clicks it a moment later, as a click shown pressed and released.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000))
            << "Alt+C left the dialog open";
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(StoredRight("clerk"), stored);
    EXPECT_EQ(StoredMask("clerk"), had);

    struct Case {
        const char* user;
        bool byKey;
        int presses;
        uint32_t stored;
    };
    for (const Case& c :
         {Case{"alt_l_once", true, 1, 0}, Case{"alt_l_twice", true, 2, halvune::kAllRights},
          Case{"click_once", false, 1, 0}, Case{"click_twice", false, 2, halvune::kAllRights}}) {
        SCOPED_TRACE(c.user);
        AddUser(c.user, "pw", had);
        frmRight dialog;
        open(dialog, c.user);
        auto* clear = requireChild<QCheckBox>(&dialog, "chkAllClear");
        for (int i = 1; i <= c.presses; ++i) {
            if (c.byKey)
                QTest::keyClick(dialog.focusWidget(), Qt::Key_L, Qt::AltModifier);
            else
                QTest::mouseClick(clear, Qt::LeftButton);
            const bool ticked = i % 2 == 1;
            EXPECT_TRUE(QTest::qWaitFor([&] { return clear->isChecked() == ticked; }, 5000)) << "press " << i;
        }
        EXPECT_TRUE(dialog.isVisible());
        requireChild<QPushButton>(&dialog, "cmdOK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(static_cast<uint32_t>(StoredMask(c.user)), c.stored);
    }
}

TEST_F(UserForms, UserListOpensRightsAndPasswordDialogsForTheSelectedAccount) {
    AddUser("clerk", "old", 0);
    frmUser list;
    list.show();
    Select(&list, "clerk");
    QString rightsTitle, changeFor;
    testsupport::ModalDriver driver([&](QWidget* w) {
        rightsTitle = w->windowTitle();
        requireChild<QCheckBox>(w, "chkRight_17")->click();
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    driver.Then([&](QWidget* w) {
        changeFor = requireChild<QLabel>(w, "lblMan")->text();
        requireChild<QLineEdit>(w, "txtPwd_0")->setText("old");
        requireChild<QLineEdit>(w, "txtPwd_1")->setText("new");
        requireChild<QLineEdit>(w, "txtPwd_2")->setText("new");
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    requireChild<QPushButton>(&list, "cmdRight")->click();
    requireChild<QPushButton>(&list, "cmdChange")->click();
    EXPECT_EQ(driver.Handled(), 2);
    EXPECT_EQ(rightsTitle, "为(clerk)设置权限");
    EXPECT_EQ(StoredMask("clerk"), RIGHT_SYS);
    EXPECT_EQ(changeFor, "clerk");
    EXPECT_TRUE(LogsIn("clerk", "new"));
}

TEST_F(UserForms, PasswordChangeNeedsTheOldPasswordAndTheSameNewOneTwice) {
    AddUser("clerk", "old", 0);
    struct Case {
        const char* what;
        const char *user, *oldPwd, *newPwd, *again;
        const char* message;
        bool changed;
    };
    for (const Case& c :
         {Case{"repeat differs in case", "clerk", "old", "New", "new", "确认新口令与新口令不相同！", false},
          Case{"wrong old password", "clerk", "OLD", "new", "new", "请输入正确的旧口令！", false},
          Case{"account gone", "ghost", "old", "new", "new", "不合法的用户名！", false},
          Case{"blanks around are ignored", "clerk", " old ", " new", "new ", "修改口令成功！", true}}) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        frmChP dialog;
        dialog.ChangeUserID = c.user;
        dialog.show();
        EXPECT_EQ(requireChild<QLabel>(&dialog, "lblMan")->text(), c.user);
        requireChild<QLineEdit>(&dialog, "txtPwd_0")->setText(c.oldPwd);
        requireChild<QLineEdit>(&dialog, "txtPwd_1")->setText(c.newPwd);
        requireChild<QLineEdit>(&dialog, "txtPwd_2")->setText(c.again);
        requireChild<QPushButton>(&dialog, "cmdOK")->click();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, c.message);
        EXPECT_EQ(boxes.Last().title, "修改口令");
        EXPECT_EQ(dialog.isVisible(), !c.changed);
        EXPECT_EQ(LogsIn("clerk", "new"), c.changed);
        EXPECT_EQ(LogsIn("clerk", "old"), !c.changed);
    }
    // Left empty: the logged-in user's own password; at most 32 characters.
    gUserName = "clerk";
    frmChP dialog;
    dialog.show();
    EXPECT_EQ(requireChild<QLabel>(&dialog, "lblMan")->text(), "clerk");
    auto* box = requireChild<QLineEdit>(&dialog, "txtPwd_1");
    QTest::keyClicks(box, QString(40, 'a'));
    EXPECT_EQ(box->text().size(), 32);
}

TEST_F(UserForms, LoginListsUsersAndChecksThem) {
    AddUser("b-user", "pw", RIGHT_CC);
    AddUser("a-user", "pw", 0);
    {
        frmLogin login;
        login.IsFirstLogin = true;
        login.show();
        EXPECT_EQ(login.windowTitle(), "登录");
        auto* users = requireChild<QComboBox>(&login, "cboUser");
        QStringList ids;
        for (int i = 0; i < users->count(); ++i) ids << users->itemText(i);
        EXPECT_EQ(ids, QStringList({"a-user", "b-user", "管理员"}));
        EXPECT_EQ(users->currentIndex(), 0);

        users->setCurrentIndex(1);
        requireChild<QLineEdit>(&login, "txtPassword")->setText("  pw ");
        gShowAdminUser = 5;
        requireChild<QPushButton>(&login, "cmdLogin")->click();
        EXPECT_TRUE(login.IsLoginOK);
        EXPECT_EQ(login.LoginName, "b-user");
        EXPECT_EQ(login.LoginRight, RIGHT_CC);
        EXPECT_EQ(login.LoginUserNo, 2);
        EXPECT_EQ(gShowAdminUser, 0);
    }
    // Rights texts that do not decode give no rights; unknown users never log in.
    ado::Connection c;
    c.Open(folder.DbPath(), testsupport::TestDbKey());
    c.Execute("update T_User set F_Right='garbage#1' where F_UserID='a-user'");
    int16_t no = 0;
    int32_t right = -1;
    EXPECT_TRUE(frmLogin().CheckUser("a-user", "pw", no, right));
    EXPECT_EQ(right, 0);
    EXPECT_FALSE(frmLogin().CheckUser("nobody", "", no, right));
    c.Execute("update T_User set F_Pwd='not a hash' where F_UserID='a-user'");
    EXPECT_FALSE(frmLogin().CheckUser("a-user", "pw", no, right));

    // No users at all: the list is empty and the login asks for a name.
    c.Execute("delete from T_User");
    frmLogin login;
    login.show();
    EXPECT_EQ(requireChild<QComboBox>(&login, "cboUser")->count(), 0);
    requireChild<QPushButton>(&login, "cmdLogin")->click();
    EXPECT_EQ(boxes.Last().prompt, "请输入用户名!");
    EXPECT_FALSE(login.IsLoginOK);
}

// An account whose rights another program stored as no rights text logs in with none, and is told so;
// one given no rights logs in without a word.
TEST_F(UserForms, RightsThatCannotBeReadAreToldAtTheLogin) {
    AddUser("a-user", "pw", 0);
    AddUser("b-user", "pw", RIGHT_CC);
    ado::Connection c;
    c.Open(folder.DbPath(), testsupport::TestDbKey());
    c.Execute("update T_User set F_Right='x' where F_UserID='b-user'");
    for (const char* user : {"a-user", "b-user"}) {
        SCOPED_TRACE(user);
        boxes.Clear();
        frmLogin login;
        login.show();
        auto* users = requireChild<QComboBox>(&login, "cboUser");
        users->setCurrentIndex(users->findText(QString::fromLatin1(user)));
        requireChild<QLineEdit>(&login, "txtPassword")->setText("pw");
        requireChild<QPushButton>(&login, "cmdLogin")->click();
        EXPECT_TRUE(login.IsLoginOK);
        EXPECT_EQ(login.LoginRight, 0);
        const QStringList prompts = boxes.Prompts();
        EXPECT_EQ(prompts,
                  QByteArray(user) == "a-user"
                      ? QStringList{}
                      : QStringList{"用户“b-user”的权限数据无法读取（F_Right），本次登录没有任何权限。"
                                    "\r\n\r\n请管理员重新为该用户设置权限。"});
    }
}

// Accounts ' lead' and 'lead' (an older database): every action of the account list reaches the account
// selected and no other.
TEST_F(UserForms, EachActionReachesOnlyTheSelectedOfTwoAccountsDifferingByBlanks) {
    AddUser(" lead", "p1", RIGHT_LEAVE);
    AddUser("lead", "p2", 0);
    frmUser list;
    list.show();
    Select(&list, " lead");
    boxes.Answer(ui::vbYes);
    requireChild<QPushButton>(&list, "cmdClear")->click();
    EXPECT_TRUE(LogsIn(" lead", ""));
    EXPECT_TRUE(LogsIn("lead", "p2"));

    Select(&list, "lead");
    testsupport::ModalDriver driver([](QWidget* w) {
        EXPECT_EQ(requireChild<QLabel>(w, "lblMan")->text(), "lead");
        requireChild<QLineEdit>(w, "txtPwd_0")->setText("p2");
        requireChild<QLineEdit>(w, "txtPwd_1")->setText("n2");
        requireChild<QLineEdit>(w, "txtPwd_2")->setText("n2");
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    requireChild<QPushButton>(&list, "cmdChange")->click();
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_TRUE(LogsIn("lead", "n2"));
    EXPECT_TRUE(LogsIn(" lead", ""));

    Select(&list, " lead");
    testsupport::ModalDriver rights([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "为( lead)设置权限");
        requireChild<QCheckBox>(w, "chkRight_17")->click();
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    requireChild<QPushButton>(&list, "cmdRight")->click();
    EXPECT_TRUE(rights.Done()) << rights.Failure().toStdString();
    EXPECT_EQ(StoredMask(" lead"), RIGHT_LEAVE | RIGHT_SYS);
    EXPECT_EQ(StoredMask("lead"), 0);

    boxes.Clear();
    boxes.Answer(ui::vbYes);
    requireChild<QPushButton>(&list, "cmdDel")->click();
    EXPECT_EQ(boxes.Count(), 1) << boxes.Last().prompt.toStdString();
    EXPECT_FALSE(UserExists(" lead"));
    EXPECT_TRUE(UserExists("lead"));
    EXPECT_FALSE(Nodes(&list).contains(" lead"));
    EXPECT_TRUE(Nodes(&list).contains("lead"));
}

// A login name chosen from the list is the account listed; one typed is taken trimmed. A failure is always
// the one message.
TEST_F(UserForms, TheLoginTakesTheChosenAccountAsListedAndATypedNameTrimmed) {
    AddUser("管理员 ", "x", 0);
    struct Case {
        const char* what;
        QString choose;  // chosen from the list (empty: typed)
        QString typed;
        QString password;
        QString loggedIn;  // empty: refused
    };
    const Case cases[] = {
        {"chosen, its own password", "管理员 ", {}, "x", "管理员 "},
        {"chosen, the other's password", "管理员 ", {}, "", {}},
        {"chosen, the other", "管理员", {}, "", "管理员"},
        {"typed with blanks", {}, " 管理员  ", "", "管理员"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        frmLogin login;
        login.show();
        auto* users = requireChild<QComboBox>(&login, "cboUser");
        if (!c.choose.isEmpty()) {
            users->setCurrentIndex(users->findText(c.choose));
            ASSERT_EQ(users->currentText(), c.choose);
        } else {
            users->setEditText(c.typed);
        }
        requireChild<QLineEdit>(&login, "txtPassword")->setText(c.password);
        requireChild<QPushButton>(&login, "cmdLogin")->click();
        EXPECT_EQ(login.IsLoginOK, !c.loggedIn.isEmpty());
        if (c.loggedIn.isEmpty())
            EXPECT_EQ(boxes.Count() == 1 ? boxes.Last().prompt : QString(), "密码有误，请输入正确的密码！");
        else
            EXPECT_EQ(login.LoginName, c.loggedIn);
    }
}

// ---- Two workstations: the test's connection is workstation A, AddUser and the Stored* look-ups are B ----

namespace {

void OnB(const QString& db, const QString& sql) {
    ado::Connection b;
    b.Open(db, testsupport::TestDbKey());
    b.Execute(sql);
}

}  // namespace

// A list loaded before B replaced or deleted an account: clearing the password or deleting from it writes
// nothing, says why, and B's account of the same login name keeps its password and rights.
TEST_F(UserForms, AStaleListNeverReachesAnotherAccountOfTheSameLoginName) {
    struct Case {
        const char* what;
        int16_t newId;  // B's new account "temp" (0: none)
        const char* newName;
        QString cleared, deleted;
        QStringList nodesAfter;
    } cases[] = {
        {"a new account of the same name and login", 9, "临时", kGoneOnSave, kGoneOnOpen, {"temp(临时)"}},
        {"the number given again by an older program",
         2,
         "新人",
         kChangedOnSave,
         kChangedNotDeleted,
         {"temp(新人)"}},
        {"deleted", 0, "", kGoneOnSave, kGoneOnOpen, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnB(folder.DbPath(), "delete from T_User where F_ID<>1");
        AddUser("temp", "old", 0, "临时", 2);
        frmUser clearing, deleting;
        clearing.show();
        deleting.show();
        OnB(folder.DbPath(), "delete from T_User where F_UserID='temp'");
        if (c.newId) AddUser("temp", "new", RIGHT_CC, c.newName, c.newId);

        boxes.Clear();
        Select(&clearing, "temp(临时)");
        boxes.Answer(ui::vbYes);  // clear?
        boxes.Answer(ui::vbNo);   // no reload
        requireChild<QPushButton>(&clearing, "cmdClear")->click();
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, c.cleared);

        Select(&deleting, "temp(临时)");
        boxes.Answer(ui::vbYes);  // delete?
        requireChild<QPushButton>(&deleting, "cmdDel")->click();
        ASSERT_EQ(boxes.Count(), 4);
        EXPECT_EQ(boxes.Last().prompt, c.deleted);
        EXPECT_EQ(boxes.Last().title, "删除提示");
        EXPECT_EQ(Nodes(&deleting), c.nodesAfter) << "the list read again";

        EXPECT_EQ(UserExists("temp"), c.newId != 0);
        if (c.newId) {
            EXPECT_TRUE(halvune::VerifyPassword("new", StoredPwd("temp")));
            EXPECT_EQ(StoredMask("temp"), RIGHT_CC);
        }
    }
}

// The rights dialog shows the stored rights; a save made after B changed the account writes nothing, the
// reload shows B's rights and the box ticked again is added to them.
TEST_F(UserForms, RightsSavedAfterBsChangeAreRefusedAndReloaded) {
    AddUser("temp", "pw", 0, "临时");
    frmUser list;
    list.show();
    OnB(folder.DbPath(),
        "update T_User set F_Right='" + halvune::RightsText(RIGHT_CC) + "' where F_UserID='temp'");
    Select(&list, "temp(临时)");

    testsupport::ModalDriver driver([&](QWidget* w) {
        // Opened after B's change: B's rights, kept by the save.
        EXPECT_TRUE(requireChild<QCheckBox>(w, "chkRight_7")->isChecked());
        requireChild<QCheckBox>(w, "chkRight_10")->click();
        requireChild<QPushButton>(w, "cmdOK")->click();
    });
    driver.Then([&](QWidget* w) {
        OnB(folder.DbPath(),
            "update T_User set F_Right='" + halvune::RightsText(RIGHT_SYS) + "' where F_UserID='temp'");
        requireChild<QCheckBox>(w, "chkRight_0")->click();
        boxes.Answer(ui::vbYes);  // read it again
        requireChild<QPushButton>(w, "cmdOK")->click();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, kChangedOnSave);
        EXPECT_EQ(boxes.Last().title, "保存提示");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(StoredMask("temp"), RIGHT_SYS);
        EXPECT_TRUE(requireChild<QCheckBox>(w, "chkRight_17")->isChecked());
        EXPECT_FALSE(requireChild<QCheckBox>(w, "chkRight_0")->isChecked());
        requireChild<QCheckBox>(w, "chkRight_0")->click();
        requireChild<QPushButton>(w, "cmdOK")->click();
        EXPECT_FALSE(w->isVisible());
    });
    driver.Then([&](QWidget* w) {
        OnB(folder.DbPath(), "delete from T_User where F_UserID='temp'");
        requireChild<QCheckBox>(w, "chkRight_1")->click();
        requireChild<QPushButton>(w, "cmdOK")->click();
        EXPECT_EQ(boxes.Last().prompt, kGoneOnSave);
        EXPECT_TRUE(w->isVisible());
        requireChild<QPushButton>(w, "cmdCancel")->click();
    });
    requireChild<QPushButton>(&list, "cmdRight")->click();
    EXPECT_EQ(StoredMask("temp"), RIGHT_CC | RIGHT_LEAVE);
    requireChild<QPushButton>(&list, "cmdRight")->click();
    EXPECT_EQ(StoredMask("temp"), RIGHT_SYS | RIGHT_COMPANYINFO);
    requireChild<QPushButton>(&list, "cmdRight")->click();
    EXPECT_EQ(driver.Handled(), 3);
    EXPECT_FALSE(UserExists("temp"));
    EXPECT_EQ(boxes.Count(), 2);

    // B gives the login name to a new account: the old node opens no dialog, the list is read again, and
    // the new account's rights are untouched.
    AddUser("temp", "pw", RIGHT_CC, "临时", 9);
    boxes.Clear();
    testsupport::ModalDriver none([](QWidget* w) { w->close(); }, 3000);
    requireChild<QPushButton>(&list, "cmdRight")->click();
    EXPECT_EQ(none.Handled(), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, kGoneOnOpen);
    EXPECT_EQ(Nodes(&list), QStringList{"temp(临时)"});
    EXPECT_EQ(StoredMask("temp"), RIGHT_CC);
}

// An account row another program wrote and that cannot be read whole: the login refuses it with its one
// message and takes none of its values, the failure is noted on the connection, the login list still shows
// every account, and the password change says it could not read the account and changes nothing.
TEST_F(UserForms, AnAccountThatCannotBeReadIsNeverLoggedInNorChanged) {
    AddUser("b-user", "pw", 0, {}, 3);
    struct Case {
        const char* what;
        const char* id;  // the stored F_ID, a 16-bit number column
    };
    for (const Case& c : {Case{"a text in the number column", "'x'"}, Case{"over the 16-bit column", "70000"}}) {
        SCOPED_TRACE(c.what);
        OnB(folder.DbPath(), "delete from T_User where F_UserID='a-clerk'");
        AddUser("a-clerk", "pw", RIGHT_CC, {}, 7);
        OnB(folder.DbPath(), QStringLiteral("update T_User set F_ID=%1 where F_UserID='a-clerk'").arg(c.id));
        const QString pwd = StoredPwd("a-clerk");
        {
            frmLogin login;
            login.IsFirstLogin = true;
            login.LoginUserNo = -1;
            login.show();
            auto* users = requireChild<QComboBox>(&login, "cboUser");
            QStringList ids;
            for (int i = 0; i < users->count(); ++i) ids << users->itemText(i);
            EXPECT_EQ(ids, QStringList({"a-clerk", "b-user", "管理员"}));
            users->setCurrentIndex(0);
            QTest::keyClicks(requireChild<QLineEdit>(&login, "txtPassword"), "pw");
            boxes.Clear();
            const quint64 noted = gConn->ErrorCount();
            QTest::mouseClick(requireChild<QPushButton>(&login, "cmdLogin"), Qt::LeftButton);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt, "密码有误，请输入正确的密码！");
            EXPECT_FALSE(login.IsLoginOK);
            EXPECT_EQ(login.LoginUserNo, -1);
            EXPECT_EQ(login.LoginRight, 0);
            EXPECT_GT(gConn->ErrorCount(), noted);
        }
        {
            frmChP dialog;
            dialog.ChangeUserID = "a-clerk";
            dialog.show();
            QTest::keyClicks(requireChild<QLineEdit>(&dialog, "txtPwd_0"), "pw");
            QTest::keyClicks(requireChild<QLineEdit>(&dialog, "txtPwd_1"), "new");
            QTest::keyClicks(requireChild<QLineEdit>(&dialog, "txtPwd_2"), "new");
            boxes.Clear();
            QTest::mouseClick(requireChild<QPushButton>(&dialog, "cmdOK"), Qt::LeftButton);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(boxes.Last().prompt.startsWith("读取数据未成功！\r\n\r\n")) << boxes.Last().prompt.toStdString();
            EXPECT_TRUE(dialog.isVisible());
        }
        EXPECT_EQ(StoredPwd("a-clerk"), pwd);
    }
    // The readable account beside it still logs in.
    EXPECT_TRUE(LogsIn("b-user", "pw"));
}
