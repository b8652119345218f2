// The four maintenance dialogs driven as the user drives them, on the program's own connection.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <thread>

#include "MaintTest.h"
#include "mkdb/MakeDatabase.h"
#include "shell/frmBak.h"
#include "shell/frmClear.h"
#include "shell/frmDir.h"
#include "shell/frmMBet.h"
#include "shell/frmResto.h"
#include "shell/modDataBase.h"
#include "shell/modForms.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "support/Child.h"
#include "support/ModalDriver.h"
#include "support/MsgBoxRecorder.h"
#include "support/Screens.h"
#include "support/Syscalls.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using namespace mainttest;
using testsupport::requireChild;

namespace {

class MaintFormTest : public ProgramFolderTest {
protected:
    // The program goes on: a connection that is open and works.
    void ExpectConnectionWorks() {
        ASSERT_TRUE(gConn && gConn->IsOpen());
        EXPECT_EQ(Column(*gConn, "select count(*) from T_User where F_UserID='管理员'").value(0), "1");
    }
};

TEST_F(MaintFormTest, BackUpChangeRestoreThroughTheDialogsGivesBackTheOldData) {
    AddEmployee(*gConn, "001", "张三");
    frmBak bak;
    auto* path = requireChild<QLineEdit>(&bak, "txtPath");
    auto* name = requireChild<QLineEdit>(&bak, "txtFileName");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(path->text(), folder.Root() + "/Data/");
    EXPECT_EQ(name->text(),
              QStringLiteral("%1%2%3.bak").arg(today.year()).arg(today.month()).arg(today.day()));

    // A folder typed without a final separator still gets the file inside it.
    path->setText(folder.Root());
    name->setText(" abc ");
    requireChild<QPushButton>(&bak, "cmdOK")->click();
    EXPECT_EQ(Prompts(), (QStringList{"您确定要执行备份？", "备份成功！"}));
    EXPECT_EQ(boxes.Calls().at(0).title, "数据备份");
    const QString backup = folder.Path("abc.BAK");
    ASSERT_TRUE(QFileInfo::exists(backup));
    ExpectConnectionWorks();
    EXPECT_TRUE(bak.isEnabled());

    gConn->Execute("delete from T_Emp");
    AddEmployee(*gConn, "002", "李四");

    boxes.Clear();
    frmResto resto;
    requireChild<QLineEdit>(&resto, "txtFileName")->setText(backup);
    requireChild<QPushButton>(&resto, "cmdOK")->click();
    EXPECT_EQ(Prompts(), (QStringList{"您确定要执行恢复？", "恢复成功！"}));
    ExpectConnectionWorks();
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_TRUE(resto.isEnabled());
    EXPECT_EQ(ended, 0);
}

TEST_F(MaintFormTest, BackupChecksItsEntriesAndNeverWritesOverTheDatabase) {
    AddEmployee(*gConn, "001", "张三");
    const auto* before = gConn.get();
    const QByteArray dbBefore = FileHash(folder.DbPath());
    frmBak bak;
    auto* path = requireChild<QLineEdit>(&bak, "txtPath");
    auto* name = requireChild<QLineEdit>(&bak, "txtFileName");
    // A link to the database under a backup's name is still the database.
    ASSERT_TRUE(QFile::link(folder.DbPath(), folder.Path("live.bak")));
    struct Case {
        const char* path;
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"  ", "x.bak", "请输入备份路径！"}, Case{"/tmp", " ", "请输入备份文件名！"},
                          Case{"", "live.bak",
                               "备份未成功！%1与本系统的数据库文件%2是同一个文件，不能写入，请另选文件名。"}}) {
        SCOPED_TRACE(c.message);
        boxes.Clear();
        path->setText(*c.path ? QString::fromUtf8(c.path) : folder.Root());
        name->setText(QString::fromUtf8(c.name));
        requireChild<QPushButton>(&bak, "cmdOK")->click();
        EXPECT_EQ(Prompts(), (QStringList{"您确定要执行备份？", QString::fromUtf8(c.message)
                                                                   .replace("%1", folder.Path("live.bak"))
                                                                   .replace("%2", folder.DbPath())}));
        EXPECT_EQ(gConn.get(), before) << "the connection was not touched";
        EXPECT_EQ(FileHash(folder.DbPath()), dbBefore);
    }

    // Cancelling the question leaves everything as it was.
    boxes.Clear();
    boxes.Answer(ui::vbCancel);
    name->setText("never.bak");
    requireChild<QPushButton>(&bak, "cmdOK")->click();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.Path("never.bak")));
    EXPECT_EQ(gConn.get(), before);
}

TEST_F(MaintFormTest, BackupAsksBeforeOverwritingAndReportsFailuresAndGoesOn) {
    folder.WriteFile("old.bak", "older backup");
    frmBak bak;
    requireChild<QLineEdit>(&bak, "txtPath")->setText(folder.Root() + "/");
    requireChild<QLineEdit>(&bak, "txtFileName")->setText("old.bak");

    // The overwrite question defaults to Cancel.
    requireChild<QPushButton>(&bak, "cmdOK")->click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(boxes.Last().prompt.contains("已存在")) << boxes.Last().prompt.toStdString();
    EXPECT_EQ(ReadAll(folder.Path("old.bak")), "older backup");

    boxes.Clear();
    boxes.Answer(ui::vbOK);
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&bak, "cmdOK")->click();
    EXPECT_EQ(Prompts().value(2), "备份成功！");
    EXPECT_EQ(FileHash(folder.Path("old.bak")), FileHash(folder.DbPath()));

    // A folder that does not exist: the system's description, and the program works on.
    boxes.Clear();
    requireChild<QLineEdit>(&bak, "txtPath")->setText(folder.Path("missing/"));
    requireChild<QPushButton>(&bak, "cmdOK")->click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("备份未成功！"));
    EXPECT_GT(boxes.Last().prompt.size(), QString("备份未成功！").size());
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(boxes.Last().title, "数据备份");
    ExpectConnectionWorks();
    EXPECT_TRUE(bak.isEnabled());
}

// A backup while another workstation writes: refused with one message that says what happened and asks
// nobody to leave the program (a backup runs while others use it). The backup reads through a connection of
// its own: the program's connection stays open throughout and works once the other workstation is done.
TEST_F(MaintFormTest, BackupWhileAnotherWorkstationWritesIsRefusedWithOneTruthfulMessage) {
    const int wait = SetMaintLockWait(200);
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    frmBak bak;
    requireChild<QLineEdit>(&bak, "txtPath")->setText(folder.Root());
    requireChild<QLineEdit>(&bak, "txtFileName")->setText("x.bak");
    other.ExecuteNative("BEGIN EXCLUSIVE");
    const ado::Connection* own = gConn.get();
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&bak, "cmdOK")->click();
    SetMaintLockWait(wait);
    EXPECT_EQ(gConn.get(), own);
    EXPECT_TRUE(gConn->IsOpen());
    other.ExecuteNative("ROLLBACK");
    ASSERT_EQ(boxes.Count(), 2) << Prompts().join(" | ").toStdString();
    EXPECT_EQ(boxes.Calls()[1].prompt, "备份未成功！数据库正被其他工作站使用，请稍后再试。");
    EXPECT_EQ(boxes.Calls()[1].buttons, ui::vbExclamation);
    EXPECT_EQ(boxes.Calls()[1].title, "数据备份");
    EXPECT_FALSE(QFileInfo::exists(folder.Path("x.bak")));
    ExpectConnectionWorks();
    EXPECT_TRUE(bak.isEnabled());
}

// Another workstation holds the database (an exclusive transaction) through every wait of a backup, a
// restore and a repair. Each tells its own refusal; a reopening the other workstation still refuses waits
// under the lock-wait window, says so and is tried again at the user's word; the program never ends, and
// afterwards its connection reads and writes what a second connection sees.
TEST_F(MaintFormTest, AWorkstationHoldingTheDatabaseThroughEveryWaitNeverEndsTheProgram) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    // Past the second after which a wait shows the lock-wait window.
    const int wait = SetMaintLockWait(1100);
    const QString inUse =
        QStringLiteral("有其他工作站正在使用本系统数据库，请在其他工作站退出本系统后再试。");
    const QString reopen = QStringLiteral("数据库正被其他工作站使用，暂时无法重新打开。") +
                           QStringLiteral("\r\n\r\n请稍候，按[重试]再试；按[取消]退出本系统。");
    frmBak bak;
    requireChild<QLineEdit>(&bak, "txtPath")->setText(folder.Root());
    requireChild<QLineEdit>(&bak, "txtFileName")->setText("x.bak");
    frmResto resto;
    requireChild<QLineEdit>(&resto, "txtFileName")->setText(folder.Path("b.bak"));
    frmMBet repair;
    const struct {
        const char* what;
        QDialog* dialog;
        QString question, refusal, title;
        bool reopens;  // the step closes the program's connection
    } cases[] = {
        {"backup", &bak, "您确定要执行备份？", "备份未成功！数据库正被其他工作站使用，请稍后再试。",
         "数据备份", false},
        {"restore", &resto, "您确定要执行恢复？", "恢复未成功！" + inUse, "数据恢复", true},
        {"repair", &repair, "您确定要执行数据修复与压缩？", "数据修复与压缩未成功！" + inUse,
         "数据修复与压缩", true},
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ado::Connection other;
        other.Open(folder.DbPath(), testsupport::TestDbKey());
        other.ExecuteNative("BEGIN EXCLUSIVE");
        const ado::Connection* own = gConn.get();
        const QByteArray before = FileHash(folder.DbPath());
        int reopenBoxes = 0;
        qint64 waitedHere = 0;  // the longest wait the window thread was told of
        const ado::LockWaitHook hook =
            ado::SetLockWaitHook({[&](qint64 ms) {
                                      if (QThread::currentThread() == qApp->thread())
                                          waitedHere = std::max(waitedHere, ms);
                                  },
                                  {}});
        // The other workstation lets go while the second refused reopening is told.
        const ui::OpeningCheck check = ui::SetOpeningCheck([&](const QString& what) {
            if (what == reopen && ++reopenBoxes == 2) other.ExecuteNative("ROLLBACK");
        });
        boxes.Clear();
        requireChild<QPushButton>(c.dialog, "cmdOK")->click();
        ui::SetOpeningCheck(check);
        ado::SetLockWaitHook(hook);
        if (other.InTransaction()) other.ExecuteNative("ROLLBACK");

        QStringList expected{c.question, c.refusal};
        if (c.reopens) expected << reopen << reopen;
        EXPECT_EQ(Prompts(), expected);
        for (const ui::MsgBoxCall& call : boxes.Calls()) EXPECT_EQ(call.title, c.title);
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(c.dialog->isEnabled());
        if (c.reopens)
            EXPECT_GE(waitedHere, ado::kLockWaitToldAfterMs) << "the reopening waits under the window";
        else
            EXPECT_EQ(gConn.get(), own) << "the backup never closes the connection";
        EXPECT_EQ(FileHash(folder.DbPath()), before);
        ASSERT_TRUE(gConn && gConn->IsOpen());
        AddEmployee(*gConn, QStringLiteral("E%1").arg(++added), "张三");
        EXPECT_EQ(Column(other, "select count(*) from T_Emp"), QStringList{QString::number(added)});
        ExpectConnectionWorks();
    }
    SetMaintLockWait(wait);
}

TEST_F(MaintFormTest, FolderPickerFillsThePathBox) {
    QDir(folder.Root()).mkpath("Backups/Monday");
    frmBak bak;
    requireChild<QLineEdit>(&bak, "txtPath")->setText(folder.Path("Backups"));
    QString shownFirst;
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* picker = qobject_cast<frmDir*>(w);
        ASSERT_NE(picker, nullptr);
        shownFirst = requireChild<QLabel>(w, "lblCur")->text();
        auto* list = requireChild<QListWidget>(w, "dirList");
        const auto found = list->findItems("Monday", Qt::MatchEndsWith);
        ASSERT_EQ(found.size(), 1);
        QRect r = list->visualItemRect(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        requireChild<QPushButton>(w, "cmdSel")->click();
    });
    requireChild<QPushButton>(&bak, "cmdSel")->click();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(shownFirst, folder.Path("Backups") + "/");
    EXPECT_EQ(requireChild<QLineEdit>(&bak, "txtPath")->text(), folder.Path("Backups/Monday") + "/");

    // Cancelled, the box keeps what it had; with an empty box the picker starts in the program folder.
    requireChild<QLineEdit>(&bak, "txtPath")->setText("");
    testsupport::ModalDriver cancel([&](QWidget* w) {
        shownFirst = requireChild<QLabel>(w, "lblCur")->text();
        requireChild<QPushButton>(w, "cmdCancel")->click();
    });
    requireChild<QPushButton>(&bak, "cmdSel")->click();
    EXPECT_EQ(shownFirst, folder.Root() + "/");
    EXPECT_EQ(requireChild<QLineEdit>(&bak, "txtPath")->text(), "");
}

TEST_F(MaintFormTest, RestoreRefusesAGarbageFileAndTheProgramGoesOnWithTheOldDatabase) {
    AddEmployee(*gConn, "001", "张三");
    folder.WriteFile("garbage.bak", QByteArray(10000, '\x5a'));
    const QByteArray before = FileHash(folder.DbPath());
    frmResto resto;
    auto* box = requireChild<QLineEdit>(&resto, "txtFileName");
    const QString why[] = {QStringLiteral("该文件不是本系统的数据库。它无法用本系统的数据库密钥打开。"),
                           QStringLiteral("文件%1不存在。").arg(folder.Path("nothing.bak"))};
    int n = 0;
    for (const QString& source : {folder.Path("garbage.bak"), folder.Path("nothing.bak")}) {
        SCOPED_TRACE(source.toStdString());
        boxes.Clear();
        box->setText(source);
        requireChild<QPushButton>(&resto, "cmdOK")->click();
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, QStringLiteral("恢复未成功！") + why[n++]);
        EXPECT_FALSE(boxes.Last().prompt.contains(testsupport::TestDbKey()));
        EXPECT_EQ(FileHash(folder.DbPath()), before);
        ExpectConnectionWorks();
        EXPECT_EQ(Employees(), QStringList{"001"});
    }
    boxes.Clear();
    box->setText("   ");
    requireChild<QPushButton>(&resto, "cmdOK")->click();
    EXPECT_EQ(Prompts(), (QStringList{"您确定要执行恢复？", "请输入恢复文件名！"}));
    EXPECT_EQ(ended, 0);
}

// Another workstation merely logged in: restore and repair say why they cannot run, and this workstation
// goes on with the database as it was.
TEST_F(MaintFormTest, RestoreAndRepairRefuseWhileAnotherWorkstationIsLoggedIn) {
    const int wait = SetMaintLockWait(200);
    AddEmployee(*gConn, "001", "张三");
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    AddEmployee(*gConn, "002", "李四");
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    const QByteArray before = FileHash(folder.DbPath());
    const QString why = QStringLiteral("有其他工作站正在使用本系统数据库，请在其他工作站退出本系统后再试。");

    frmResto resto;
    requireChild<QLineEdit>(&resto, "txtFileName")->setText(folder.Path("b.bak"));
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&resto, "cmdOK")->click();
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("恢复未成功！") + why);
    frmMBet repair;
    boxes.Clear();
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&repair, "cmdOK")->click();
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("数据修复与压缩未成功！") + why);
    SetMaintLockWait(wait);

    EXPECT_EQ(FileHash(folder.DbPath()), before);
    ExpectConnectionWorks();
    EXPECT_EQ(Employees(), (QStringList{"001", "002"}));
    EXPECT_EQ(Column(other, "select count(*) from T_Emp"), QStringList{"2"});
    EXPECT_EQ(ended, 0);
}

TEST_F(MaintFormTest, RestoreFileDialogFillsTheBoxOrLeavesItAlone) {
    folder.WriteFile("pick.bak", "x");
    frmResto resto;
    QFileDialog* dialog = resto.cdgFile();
    EXPECT_EQ(dialog->windowTitle(), "选取恢复文件名");
    EXPECT_EQ(dialog->nameFilters().value(0), "恢复文件 (*.bak *.BAK)");
    auto* box = requireChild<QLineEdit>(&resto, "txtFileName");
    box->setText("before");
    {
        testsupport::ModalDriver cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        requireChild<QPushButton>(&resto, "Command1")->click();
        EXPECT_TRUE(cancel.Done());
    }
    EXPECT_EQ(box->text(), "before");

    dialog->setDirectory(folder.Root());
    testsupport::ModalDriver pick([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        // Typed into the name box, as the user would.
        requireChild<QLineEdit>(d, "fileNameEdit")->setText("pick.bak");
        static_cast<QDialog*>(d)->accept();
    });
    requireChild<QPushButton>(&resto, "Command1")->click();
    EXPECT_EQ(box->text(), folder.Path("pick.bak"));
}

TEST_F(MaintFormTest, RepairCompactsAndTheProgramGoesOn) {
    AddEmployee(*gConn, "001", "张三");
    gConn->BeginTrans();
    for (int i = 0; i < 5000; ++i)
        gConn->Execute(QStringLiteral("insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
                                      "values('2024-01-01','08:00:00',%1,'op','note note note note note')")
                           .arg(i));
    gConn->CommitTrans();
    gConn->Execute("delete from T_Log");
    const qint64 before = QFileInfo(folder.DbPath()).size();
    frmMBet repair;
    boxes.Answer(ui::vbCancel);
    requireChild<QPushButton>(&repair, "cmdOK")->click();
    EXPECT_EQ(QFileInfo(folder.DbPath()).size(), before) << "cancelling the question changes nothing";

    boxes.Clear();
    const QByteArray uncompacted = FileHash(folder.DbPath());
    requireChild<QPushButton>(&repair, "cmdOK")->click();
    // The automatic backup the dialog promises: the database as it was, beside the backup dialog's files.
    const QStringList kept = QDir(folder.Path("Data")).entryList({"*.bak"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first(), DefaultBackupFileName(QDate::currentDate()));
    EXPECT_EQ(FileHash(folder.Path("Data/" + kept.first())), uncompacted);
    EXPECT_EQ(Prompts(), (QStringList{"您确定要执行数据修复与压缩？",
                                      "数据修复与压缩成功！\r\n\r\n修复前的数据已备份到：" +
                                          folder.Path("Data/" + kept.first())}));
    EXPECT_LT(QFileInfo(folder.DbPath()).size(), before);
    ExpectConnectionWorks();
    EXPECT_EQ(Employees(), QStringList{"001"});
    EXPECT_TRUE(repair.isEnabled());

    // Another workstation still connected: the failure is reported, the database stays, the program goes on.
    const int wait = SetMaintLockWait(300);
    const QByteArray hash = FileHash(folder.DbPath());
    {
        ado::Connection other;
        other.Open(folder.DbPath(), testsupport::TestDbKey());
        boxes.Clear();
        requireChild<QPushButton>(&repair, "cmdOK")->click();
    }
    SetMaintLockWait(wait);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt,
              "数据修复与压缩未成功！有其他工作站正在使用本系统数据库，请在其他工作站退出本系统后再试。");
    EXPECT_EQ(FileHash(folder.DbPath()), hash);
    ExpectConnectionWorks();
    EXPECT_EQ(ended, 0);
}

TEST_F(MaintFormTest, ReopeningThatFailsEndsTheProgram) {
    frmMBet repair;
    // Without its configuration file the program cannot open the database again.
    QFile::remove(folder.IniPath());
    requireChild<QPushButton>(&repair, "cmdOK")->click();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(QDir(folder.Path("Data")).entryList({"*.bak"}, QDir::Files),
              QStringList{DefaultBackupFileName(QDate::currentDate())});
}

TEST_F(MaintFormTest, ClearingAPeriodAsksChecksAndDeletesExactlyThePeriod) {
    for (const char* d : {"2024-02-29", "2024-03-01", "2024-03-31", "2024-04-01"})
        gConn->Execute(QStringLiteral("insert into T_KQ(F_EmpID,F_Date) values('001','%1')").arg(d));
    frmClear clear;
    EXPECT_EQ(clear.windowTitle(), "");
    auto* from = requireChild<ui::DateBox>(&clear, "dtDate_0");
    auto* to = requireChild<ui::DateBox>(&clear, "dtDate_1");
    auto* cmdCur = requireChild<QPushButton>(&clear, "cmdCur");
    const auto count = [&] { return Column(*gConn, "select count(*) from T_KQ").value(0); };

    // The question defaults to Cancel: pressing Enter deletes nothing.
    from->setDate(QDate(2024, 3, 1));
    to->setDate(QDate(2024, 3, 31));
    cmdCur->click();
    EXPECT_EQ(boxes.Last().buttons, ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2);
    EXPECT_EQ(boxes.Last().title, "系统提示");
    EXPECT_EQ(count(), "4");

    // A period whose start lies after its end is refused.
    boxes.Clear();
    boxes.Answer(ui::vbOK);
    from->setDate(QDate(2024, 4, 1));
    cmdCur->click();
    EXPECT_EQ(boxes.Last().prompt, "起始日期不能大于截止日期!");
    EXPECT_EQ(count(), "4");

    boxes.Clear();
    boxes.Answer(ui::vbOK);
    from->setDate(QDate(2024, 3, 1));
    cmdCur->click();
    EXPECT_EQ(boxes.Last().prompt, "清除数据成功！");
    EXPECT_EQ(Column(*gConn, "select F_Date from T_KQ order by F_Date"),
              (QStringList{"2024-02-29", "2024-04-01"}));
    EXPECT_FALSE(gConn->InTransaction());
    EXPECT_TRUE(clear.isEnabled());
}

TEST_F(MaintFormTest, InitialisingLeavesOnlyTheAdministratorAndReportsAFailedRun) {
    AddEmployee(*gConn, "001", "张三");
    gConn->Execute("insert into T_User(F_ID,F_UserID,F_Name) values(2,'clerk','clerk')");
    frmClear clear;
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&clear, "cmdIni")->click();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Calls()[0].title, "初始化数据库");
    EXPECT_EQ(boxes.Calls()[0].prompt,
              "注意：此操作极其危险！若非系统刚启用,一般不用.\r\n\r\n此举将清空数据库所有用户数据！"
              "\r\n\r\n您确定要进行此操作吗？");
    EXPECT_EQ(boxes.Last().prompt, "初始化数据成功！");
    EXPECT_EQ(boxes.Last().buttons, ui::vbInformation);
    EXPECT_EQ(Column(*gConn, "select F_UserID from T_User"), QStringList{"管理员"});
    EXPECT_EQ(Employees(), QStringList());

    // A deletion that fails rolls the whole run back and says so.
    AddEmployee(*gConn, "002", "李四");
    gConn->ExecuteNative("DROP VIEW Q_KQ");
    gConn->ExecuteNative("DROP TABLE T_KQ");
    boxes.Clear();
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&clear, "cmdIni")->click();
    EXPECT_EQ(boxes.Last().prompt, "初始化数据未成功！");
    // A failure carries the warning icon, as the program's other failures do.
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(Employees(), QStringList{"002"});
    EXPECT_FALSE(gConn->InTransaction());

    // An error of the dialog's own steps adds its description.
    gConn->Close();
    boxes.Clear();
    boxes.Answer(ui::vbOK);
    requireChild<QPushButton>(&clear, "cmdIni")->click();
    EXPECT_EQ(boxes.Last().prompt, "初始化数据未成功！\r\n\r\n数据库连接已关闭，不能执行此操作。");
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
}

TEST_F(MaintFormTest, EscapeClosesEveryDialogAndF2AsksWhatOKAsks) {
    frmBak bak;
    frmResto restore;
    frmMBet repair;
    frmClear clear;
    const struct {
        QDialog* dialog;
        const char* question;  // the question F2 asks; null where there is no OK button
    } cases[] = {{&bak, "您确定要执行备份？"},
                 {&restore, "您确定要执行恢复？"},
                 {&repair, "您确定要执行数据修复与压缩？"},
                 {&clear, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->metaObject()->className());
        boxes.Clear();
        boxes.Answer(ui::vbCancel);
        QTest::keyClick(c.dialog, Qt::Key_F2);
        EXPECT_EQ(Prompts(), c.question ? QStringList{c.question} : QStringList{});
        c.dialog->show();
        QTest::keyClick(c.dialog, Qt::Key_Escape);
        EXPECT_FALSE(c.dialog->isVisible());
        EXPECT_EQ(c.dialog->result(), QDialog::Rejected);
    }
}

}  // namespace

namespace {

TEST(MaintWindows, TheMainWindowOpensTheRealDialogsByName) {
    forms::RegisterAllWindows();
    const auto opens = [](const char* name, const char* className) {
        QWidget* w = forms::Instance(QString::fromLatin1(name), nullptr);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_STREQ(w->metaObject()->className(), className);
        EXPECT_NE(qobject_cast<QDialog*>(w), nullptr) << "shown modally through exec()";
        delete w;
    };
    opens("frmBak", "frmBak");
    opens("frmResto", "frmResto");
    opens("frmClear", "frmClear");
    opens("frmMBet", "frmMBet");
}

}  // namespace

namespace {

TEST_F(MaintFormTest, DialogsRenderTheirChineseTexts) {
    frmBak bak;
    frmResto resto;
    frmMBet repair;
    frmClear clear;
    frmDir picker;
    picker.InitPath = folder.Root();
    for (QDialog* d : std::initializer_list<QDialog*>{&bak, &resto, &repair, &clear, &picker}) {
        d->show();
        EXPECT_FALSE(testsupport::SaveScreenshot(d, d->metaObject()->className()).isEmpty());
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;  // the pictures
            EXPECT_TRUE(testsupport::RendersWithRealGlyphs(label->text()))
                << label->objectName().toStdString();
        }
        d->hide();
    }
}

}  // namespace

namespace {

// A restore or repair killed half way left its folder with its copies beside the database: the next start
// removes it, but only when no other workstation has the database open (its own job may be writing them).
// The user's files under the copies' names are not the program's: they stay.
TEST_F(MaintFormTest, StartRemovesLeftScratchCopiesWhenNobodyElseUsesTheDatabase) {
    gConn->Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    gConn->Close();
    const QStringList stopped = {LeaveStoppedJob(folder.DbPath(), {"tmpResto.mdb", "tmpResto.mdb-journal"}),
                                 LeaveStoppedJob(folder.DbPath(), {"tmpKAO.mdb", "tmpKAOsrc.mdb-journal"})};
    const QStringList mine = {"Data/tmpResto.mdb",  "Data/tmpResto.mdb-journal",
                              "Data/tmpKAO.mdb",    "Data/tmpKAO.mdb-journal",
                              "Data/tmpKAOsrc.mdb", "Data/tmpKAOsrc.mdb-journal"};
    for (const QString& f : mine) folder.WriteFile(f, QByteArray(4096, 'x'));
    const auto left = [&] {
        QStringList out;
        for (const QString& f : stopped)
            if (QFileInfo::exists(f)) out << f;
        return out;
    };
    {
        ado::Connection other;  // another workstation, idle
        other.Open(folder.DbPath(), testsupport::TestDbKey());
        ASSERT_TRUE(OpenDatabase());
        EXPECT_EQ(left(), stopped) << "another workstation may be using them";
        gConn->Close();
    }
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(left(), QStringList{});
    EXPECT_EQ(Prompts(), QStringList{}) << "a restore's folder, and a repair's that had not begun its backup";
    for (const QString& f : mine)
        EXPECT_EQ(ReadAll(folder.Path(f)), QByteArray(4096, 'x')) << f.toStdString();
    EXPECT_EQ(Column(*gConn, "select F_Name from T_Dept"), QStringList{"生产部"});
    EXPECT_TRUE(QFileInfo::exists(folder.DbPath()));
}

// A repair killed half way (SIGKILL at a chosen point, in a forked child): the next start removes a copy it
// had not finished, keeps the backup it had made of the data before and names it to the user.
TEST_F(MaintFormTest, ARepairKilledHalfWayIsNamedAtTheNextStartAndItsUnfinishedCopyRemoved) {
    gConn->Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    // Enough data that the copy takes a moment.
    gConn->Execute("create table Filler(x)");
    gConn->Execute(
        "insert into Filler with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
        "select randomblob(16000) from n");
    gConn->Close();
    const QString data = folder.Path("Data");
    // The backups, and the repair's scratch copy under its own name (".bak-<hex>.tmp") as "part".
    const auto backups = [&] {
        QStringList names = QDir(data).entryList({"*.bak"}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& part :
             QDir(data).entryList({".bak-*.tmp"}, QDir::Files | QDir::Hidden | QDir::System))
            names << (QRegularExpression("^\\.bak-[0-9a-f]{32}\\.tmp$").match(part).hasMatch() ? "part"
                                                                                               : part);
        names.sort();
        return names;
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    const QString today = DefaultBackupFileName(QDate::currentDate());
    struct Point {
        const char* what;
        int step;  // killed as the repair reaches it; 0: while the backup is being copied
        QString backup;
        bool counted = false;  // only once the step has told a count of its pages
    };
    const Point points[] = {
        {"the backup being copied", 0, QString()},
        {"compacting", 4, today},
        {"compacting, half way", 4, today.chopped(4) + "-2.bak", true},
        {"replacing the database", 6, today.chopped(4) + "-3.bak"},
    };
    QStringList kept;
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const QString report = testsupport::InChild([&]() -> QString {
            if (p.step == 0) {
                std::thread watch([&] {
                    // The repair's copy is found once by its name, then only its size is watched.
                    QString part;
                    for (;;) {
                        if (part.isEmpty()) {
                            const QStringList made =
                                QDir(data).entryList({".bak-*.tmp"}, QDir::Files | QDir::Hidden);
                            if (!made.isEmpty()) part = data + "/" + made.first();
                        } else if (QFileInfo(part).size() > 1000000) {
                            ::kill(::getpid(), SIGKILL);
                        }
                        ::usleep(50);
                    }
                });
                watch.detach();
            }
            const DbJobResult r = CompactDatabase(folder.DbPath(), testsupport::TestDbKey(), data,
                                                  [&](int n, int, const QString& what) {
                                                      if (n == p.step && (!p.counted || what.contains("页")))
                                                          ::kill(::getpid(), SIGKILL);
                                                  });
            return r.ok ? "repaired" : r.description;
        });
        ASSERT_EQ(report, QStringLiteral("child ended with status %1").arg(SIGKILL));
        EXPECT_EQ(backups(),
                  sorted(QStringList(kept)
                         << (p.backup.isEmpty() ? QStringList() : QStringList{p.backup}) << "part"));

        boxes.Clear();
        ASSERT_TRUE(OpenDatabase());
        if (!p.backup.isEmpty()) {
            kept << p.backup;
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt,
                      QStringLiteral("上次的数据修复与压缩没有完成。修复前的数据备份在：\r\n\r\n%1\r\n\r\n"
                                     "如需要修复前的数据，可用[数据库恢复]恢复该备份；不需要时可删除该文件。")
                          .arg(QDir::toNativeSeparators(data + "/" + p.backup)));
            EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
        } else {
            EXPECT_EQ(boxes.Count(), 0) << Prompts().join("\n").toStdString();
        }
        EXPECT_EQ(backups(), sorted(kept));
        // The repair's folder and copies beside the database have gone.
        EXPECT_EQ(JobFolders(folder), QStringList());
        // The backup kept is the data as they were.
        ado::Connection backup;
        if (!p.backup.isEmpty()) {
            backup.Open(data + "/" + p.backup, testsupport::TestDbKey());
            EXPECT_EQ(Column(backup, "select F_Name from T_Dept"), QStringList{"生产部"});
        }
        EXPECT_EQ(Column(*gConn, "select F_Name from T_Dept"), QStringList{"生产部"});
        gConn->Close();
    }
    // Started again: nothing more to tell.
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(boxes.Count(), 0);
}

}  // namespace

namespace {

// What a repair stopped on its way leaves in Data/. At the next start only the names the repair makes go,
// beside files of the user's named like them (kept byte for byte). A second name of the database file goes;
// a file under the database's second name that the program did not leave there is the user's: neither
// told nor touched.
TEST_F(MaintFormTest, ARepairsLeftoversAreToldOnlyWhenItDidNotFinishAndOnlyItsOwnNamesGo) {
    gConn->Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    gConn->Close();
    const QString data = folder.Path("Data");
    const QString db = folder.DbPath();
    const QString today = DefaultBackupFileName(QDate::currentDate());
    const QStringList mine = {
        "x.bak.part",        "mydata.bak.part",   "2026.bak.part", "20261399.bak.part", "0" + today + ".part",
        today + ".part.txt", "2026-1-1.bak.part", today + ".part", ".bak-1234.tmp",     ".bak-notes.tmp"};
    for (const QString& f : mine) folder.WriteFile("Data/" + f, ("mine " + f).toUtf8());
    const auto expectMineKept = [&] {
        for (const QString& f : mine)
            EXPECT_EQ(ReadAll(data + "/" + f), ("mine " + f).toUtf8()) << f.toStdString();
    };
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto parts = [&] { return QDir(data).entryList({".bak-*.tmp"}, QDir::Files | QDir::Hidden); };
    const QString unfinished = QStringLiteral(
        "上次的数据修复与压缩没有完成。修复前的数据备份在：\r\n\r\n%1\r\n\r\n"
        "如需要修复前的数据，可用[数据库恢复]恢复该备份；不需要时可删除该文件。");

    // 1. A repair that went through leaves nothing to tell and none of its names.
    const DbJobResult done = CompactDatabase(db, testsupport::TestDbKey(), data);
    ASSERT_TRUE(done.ok) << done.description.toStdString();
    EXPECT_EQ(parts().size(), 2) << "only the user's";
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_TRUE(QFileInfo::exists(done.backupPath));
    expectMineKept();
    gConn->Close();

    // 2. Stopped as it replaced the database (at the rename), the file already under its second name ".old".
    const QString report = testsupport::InChild([&]() -> QString {
        if (!testsupport::FilterSyscalls(false, true)) return "skip";
        const DbJobResult r = CompactDatabase(db, testsupport::TestDbKey(), data);
        return r.ok ? "repaired" : r.description;
    });
    if (report == "skip") GTEST_SKIP() << "the kernel here cannot stop a process at its rename";
    ASSERT_EQ(report, QStringLiteral("child ended with status %1").arg(SIGKILL));
    ASSERT_EQ(inode(db + ".old"), inode(db));
    ASSERT_EQ(parts().size(), 3);
    const ino_t live = inode(db);
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    const QString second = data + "/" + today.chopped(4) + "-2.bak";
    EXPECT_EQ(Prompts(), QStringList{unfinished.arg(second)});
    EXPECT_FALSE(QFileInfo::exists(db + ".old"));
    EXPECT_EQ(parts().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(data + "/tmpKAO.mdb"));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(inode(db), live);
    EXPECT_EQ(Column(*gConn, "select F_Name from T_Dept"), QStringList{"生产部"});
    expectMineKept();
    gConn->Close();

    // 3. A ".old" that is another file the program did not record: the user's own copy. Not told, kept.
    ASSERT_TRUE(QFile::copy(db, db + ".old"));
    const QByteArray copy = FileHash(db + ".old");
    boxes.Clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(FileHash(db + ".old"), copy);
    expectMineKept();
}

// The scratch copies of the database a repair and a restore make are readable by whom the database is,
// no more and no less.
TEST_F(MaintFormTest, ScratchCopiesOfTheDatabaseHaveTheDatabasesRights) {
    ASSERT_TRUE(BackupDatabase(folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak")).ok);
    gConn->Close();
    ASSERT_EQ(::chmod(QFile::encodeName(folder.DbPath()).constData(), 0640), 0);
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    };
    mode_t repairScratch = 0, repairSource = 0, restoreScratch = 0;
    const DbJobResult repaired = CompactDatabase(folder.DbPath(), testsupport::TestDbKey(),
                                                 folder.Path("Data"), [&](int n, int, const QString&) {
                                                     if (n != 4) return;
                                                     repairScratch = mode(JobCopy(folder, "tmpKAO.mdb"));
                                                     repairSource = mode(JobCopy(folder, "tmpKAOsrc.mdb"));
                                                 });
    ASSERT_TRUE(repaired.ok) << repaired.description.toStdString();
    const DbJobResult restored = RestoreDatabase(
        folder.DbPath(), testsupport::TestDbKey(), folder.Path("b.bak"), [&](int n, int, const QString&) {
            if (n == 3) restoreScratch = mode(JobCopy(folder, "tmpResto.mdb"));
        });
    ASSERT_TRUE(restored.ok) << restored.description.toStdString();
    EXPECT_EQ(repairScratch, 0640u);
    EXPECT_EQ(repairSource, 0640u);
    EXPECT_EQ(restoreScratch, 0640u);
    EXPECT_EQ(mode(folder.DbPath()), 0640u);
}

}  // namespace
