/*
 * Tests of the program's start. Each case shapes the configuration file, the database or the login
 * through the fixture's helpers (WriteIni, folder, AddUser, and Start with a callback run on the
 * login window). It then checks what the fixture recorded: how often the program ended, whether
 * the login showed, the message boxes captured, the main window and globals such as gConn and
 * gUserName. Looping cases reset ended, loginShown and boxes themselves, because these persist
 * across iterations of one test.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "ProgramTest.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/modPublic.h"
#include "shell/modRight.h"
#include "support/Widgets.h"
#include "utils/Rights.h"

using testsupport::requireChild;

namespace {
// True when any top-level widget is a visible frmSplash; used to check that the splash is gone
// once the main window shows.
bool SplashVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w) && w->isVisible()) return true;
    return false;
}
}  // namespace

TEST_F(ProgramTest, MissingConfigurationFileEndsBeforeTheLogin) {
    // With no configuration file the program must stop at the first check: one exclamation box
    // with an OK button that names the native-separator path, one end, and no login window.
    QFile::remove(folder.IniPath());
    Start();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(Main(), nullptr);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt,
              "应用程序配置文件" + QDir::toNativeSeparators(folder.IniPath()) + "不存在，系统要退出");
    EXPECT_EQ(boxes.Last().title, "结束提示");
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation | ui::vbOKOnly);
}

TEST_F(ProgramTest, ConfigurationFileGoneByTheLoginEndsBeforeTheMainWindow) {
    // The file is removed only from inside the login callback, so the login has already shown and
    // the configuration is read again after it; that second read is what ends the program here.
    Start([this](QWidget* w) {
        QFile::remove(folder.IniPath());
        LoginAs("管理员", "")(w);
    });
    EXPECT_TRUE(loginShown);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Main(), nullptr);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().title, "结束提示");
    // No connection may remain after this ending.
    EXPECT_EQ(gConn, nullptr);
}

TEST_F(ProgramTest, DatabaseThatDoesNotOpenEndsWithItsErrorAndNeverShowsTheKey) {
    struct Case {
        const char* what;
        QByteArray key;
        bool removeDb;
        QByteArray content;  // written in place of the database when given
    };
    // A key other than the test key; the database must refuse it.
    const QByteArray otherKey = "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";
    const QByteArray key = testsupport::TestDbKey().toLatin1();
    for (const Case& c :
         {Case{"wrong key", otherKey, false, {}}, Case{"no database file", key, true, {}},
          Case{"a file that cannot be read as a database", key, false, QByteArray(8192, '\x5a')}}) {
        SCOPED_TRACE(c.what);
        ended = 0;
        loginShown = false;
        boxes.Clear();
        WriteIni("[DATABASE]\r\nPASSWORD=" + c.key + "\r\n");
        if (c.removeDb) QFile::remove(folder.DbPath());
        // 8192 bytes written over the database file, so the file exists but cannot be opened as a
        // database.
        if (!c.content.isEmpty()) folder.WriteFile("Data/Pelkam.mdb", c.content);
        Start();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(Main(), nullptr);
        EXPECT_EQ(gConn, nullptr);
        // The same one-box rules hold for all three causes: OK only, no offer to retry from
        // another workstation, and the error number at the end.
        ASSERT_EQ(boxes.Count(), 1) << "told once, in its own words, never offered again";
        EXPECT_EQ(boxes.Last().buttons, ui::vbOKOnly);
        EXPECT_FALSE(boxes.Last().prompt.contains("其他工作站")) << boxes.Last().prompt.toStdString();
        // The description immediately followed by the error number.
        EXPECT_TRUE(boxes.Last().prompt.contains(QRegularExpression("\\D-?\\d+$")))
            << boxes.Last().prompt.toStdString();
        // Neither the wrong key nor the right one may leak into the message.
        EXPECT_FALSE(boxes.Last().prompt.contains(QString::fromLatin1(otherKey)));
        EXPECT_FALSE(boxes.Last().prompt.contains(testsupport::TestDbKey()));
        if (c.removeDb) {
            EXPECT_FALSE(QFile::exists(folder.DbPath())) << "a missing database must not be created";
        }
        // Deleting the windows this run left lets the next iteration start with Main() back to
        // nullptr.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A configuration file without the key names the setting that is missing, before the database is tried.
TEST_F(ProgramTest, MissingOrEmptyDatabaseKeyNamesTheSetting) {
    // An empty value, a value of spaces only, and a file with no [DATABASE] section at all are
    // each treated as a missing key.
    for (const QByteArray& ini :
         {QByteArray("[DATABASE]\r\nPASSWORD=\r\n"), QByteArray("[DATABASE]\r\nPASSWORD=   \r\n"),
          QByteArray("[QUELVIXSET]\r\nPORTCOM=1\r\n")}) {
        SCOPED_TRACE(ini.toStdString());
        ended = 0;
        loginShown = false;
        boxes.Clear();
        WriteIni(ini);
        Start();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(gConn, nullptr);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.contains("[DATABASE]")) << boxes.Last().prompt.toStdString();
        EXPECT_TRUE(boxes.Last().prompt.contains("PASSWORD"));
        EXPECT_TRUE(boxes.Last().prompt.contains(QDir::toNativeSeparators(folder.IniPath())));
        // The message comes from the settings check, not from the database's own password error.
        EXPECT_FALSE(boxes.Last().prompt.contains("Not a valid password"));
        EXPECT_EQ(boxes.Last().title, "结束提示");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Cancel is clicked from the login callback; the program ends with no box and clears the
// connection and the user name.
TEST_F(ProgramTest, CancelledLoginEndsWithoutAWordAndClosesTheDatabase) {
    QString title;
    Start([&title](QWidget* w) {
        title = w->windowTitle();
        requireChild<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_EQ(title, "登录");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(gConn, nullptr);
    EXPECT_TRUE(gUserName.isEmpty());
}

TEST_F(ProgramTest, RefusedLoginShowsOneMessageForEveryCause) {
    // The password "Secret" is stored with capitals, so the "secret" case below shows that the
    // comparison is case-sensitive.
    AddUser("clerk", "Secret", RIGHT_LEAVE);
    struct Case {
        const char* what;
        const char* user;
        const char* password;
    };
    for (const Case& c : {Case{"wrong password", "clerk", "wrong"}, Case{"case differs", "clerk", "secret"},
                          Case{"administrator with a password", "管理员", "x"}}) {
        SCOPED_TRACE(c.what);
        ended = 0;
        boxes.Clear();
        Start(LoginAs(c.user, c.password));
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(Main(), nullptr);
        ASSERT_EQ(boxes.Count(), 1);
        // The same wording for every cause, so a refusal never tells which part was wrong.
        EXPECT_EQ(boxes.Last().prompt, "密码有误，请输入正确的密码！");
        EXPECT_EQ(boxes.Last().title, "登录");
        EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProgramTest, AdministratorWithEmptyPasswordReachesTheMainWindow) {
    // PORTCOM=3 is expected to be kept, while BAUDRATEINDEX=5 is expected to read as 0.
    WriteIni("[DATABASE]\r\nPASSWORD=" + testsupport::TestDbKey().toLatin1() +
             "\r\n[QUELVIXSET]\r\nPORTCOM=3\r\nBAUDRATEINDEX=5\r\n");
    Start(LoginAs("管理员", ""));
    ASSERT_EQ(ended, 0);
    ASSERT_NE(Main(), nullptr);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_TRUE(Main()->isMaximized());
    EXPECT_EQ(Main()->windowTitle(), "Vorenta考勤管理系统");
    EXPECT_FALSE(SplashVisible());

    EXPECT_EQ(gUserName, "管理员");
    EXPECT_EQ(static_cast<uint32_t>(gUserRight), halvune::kAllRights);
    EXPECT_EQ(gRestName, "公休");
    EXPECT_FLOAT_EQ(gWorkHours, 8.0f);
    EXPECT_EQ(gPortCom, 3);
    EXPECT_EQ(gBaudRateIndex, 0);
    EXPECT_EQ(gDoubleCrLf, "\r\n\r\n");
    EXPECT_EQ(gDBPath, folder.DbPath());
    EXPECT_EQ(gDBPassword, testsupport::TestDbKey());
    // The key is held apart from the connection string and never placed in it.
    EXPECT_FALSE(gConnString.contains(gDBPassword));
    ASSERT_NE(gConn, nullptr);
    EXPECT_TRUE(gConn->IsOpen());
    // Start makes the program root the current directory.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.Root()).canonicalPath());

    EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_operator")->text(), "操作员:管理员");
    EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_date")->text(),
              "日期:" + QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(requireChild<QLabel>(Main(), "sbr_msg")->text(), "公司:" + gCompanyName);
}

TEST_F(ProgramTest, EndApplicationClosesTheDatabaseOnceAndOpenDatabaseCanReopen) {
    Start(LoginAs("管理员", ""));
    ASSERT_NE(Main(), nullptr);
    const QString path = gDBPath, conn = gConnString, key = gDBPassword;
    std::shared_ptr<ado::Connection> first = gConn;
    // After the first connection is closed, OpenDatabase must build a new connection object from
    // the same path, string and key.
    first->Close();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_NE(gConn, first);
    EXPECT_TRUE(gConn->IsOpen());
    EXPECT_EQ(gDBPath, path);
    EXPECT_EQ(gConnString, conn);
    EXPECT_EQ(gDBPassword, key);

    gConn->Close();  // as after a failed reopen
    // EndApplication must still end exactly once and drop the connection and department list when
    // the connection is already closed.
    EndApplication();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(gConn, nullptr);
    EXPECT_TRUE(gDeptList.empty());
    // The main window counts as gone only after its deferred deletion runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Main(), nullptr);
}
