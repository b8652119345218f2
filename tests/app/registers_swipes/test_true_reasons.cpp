// Failures of the files under a file-size limit (as a disk that fills up gives): each command tells the
// system's reason in Chinese, with no English text and no error number, and changes nothing.
#include <signal.h>
#include <sys/resource.h>

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <functional>

#include "SwipeTest.h"
#include "registers/frmLost.h"
#include "registers/frmShou.h"
#include "registers/frmShua.h"
#include "registry/Registry.h"
#include "shell/frmClear.h"
#include "shell/frmOpt.h"
#include "support/FileSizeLimit.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"

using testsupport::requireChild;

namespace {

// Fixture with one department of two employees and a second connection on the same database file,
// so Stored reads what reached the file, not what the test's own connection may hold.
class TrueReasons : public SwipeTest {
protected:
    void SetUp() override {
        SwipeTest::SetUp();
        AddDept(1, QStringLiteral("一部"));
        AddEmp("001", "张三", "一部", "A001");
        AddEmp("002", "李四", "一部", "A002");
        // Opened in SetUp, before any file-size limit is in force.
        other.Open(folder.DbPath(), testsupport::TestDbKey());
    }
    // Every row of the tables the commands write, as a second connection reads them.
    QStringList Stored() {
        // One string per table: its name followed by all its rows joined with ';'. Equal lists
        // before and after a command mean it left all four tables as they were.
        QStringList out;
        for (const char* table : {"T_Trans", "T_TransLost", "T_Log", "T_Emp"})
            out << QString::fromLatin1(table) +
                       testsupport::QueryRows(other, QStringLiteral("select * from %1").arg(table)).join(u';');
        return out;
    }
    // Runs the step with files limited to `bytes` (the program ignores the signal the limit raises).
    static void Limited(rlim_t bytes, const std::function<void()>& step) {
        // A failed ASSERT in this helper ends only the helper; the calling loop's checks still run
        // and the failure stays recorded.
        ASSERT_TRUE(testsupport::WithFileSizeLimit(bytes, step));
    }

    ado::Connection other;
};

TEST_F(TrueReasons, EachFailureTellsTheSystemsReasonInChinese) {
    // Today's date for the accepted swipe and the log row; the rejected swipe has fixed dates.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    AddTrans(today, "08:00", "001");
    AddLog(today, "09:00", 1, "采集");
    Db().Execute("insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door,F_Sent) "
                 "values('2026-03-09 10:00','未登记卡','A001','2026-03-08','08:01','2','二号门','k1')");
    const QString db = QDir::toNativeSeparators(folder.DbPath());
    // Every database failure must end with this sentence, naming the database path with native
    // separators.
    const QString dbLimit = QStringLiteral("读写数据库文件%1时出错：文件超过了系统允许的大小。").arg(db);
    const QString workbook = folder.Path("刷卡.xlsx");

    struct Case {
        const char* name;
        std::function<void()> act;  // drives the window; the message it shows is checked
        QString told;               // the message, whole
        rlim_t limit = 1024;        // no file may grow past it (those there are read as they are)
    };
    // The settings file takes its copy whole, but not one byte more.
    ASSERT_TRUE(registry::SaveSetting("PELKAM", "Setting", "OwnName", QStringLiteral("远大公司")));
    // At this limit an equal copy of the file still fits, but the company name typed in the
    // options window (10 characters in place of 4) makes it longer, so the save must fail.
    const rlim_t settingsSize = static_cast<rlim_t>(
        QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, "VB and VBA Program Settings", "PELKAM")
                      .fileName())
            .size());
    // The window is owned here and reset at the end of each loop pass, after its checks.
    std::unique_ptr<QWidget> window;
    const Case cases[] = {
        {"清除数据",
         [&] {
             auto* f = new frmClear;
             window.reset(f);
             f->show();
             // The clear window's question is answered OK ahead of the click.
             boxes.Answer(ui::vbOK);
             QTest::mouseClick(requireChild<QPushButton>(f, "cmdCur"), Qt::LeftButton);
         },
         QStringLiteral("清除数据未成功\r\n\r\n") + dbLimit},
        {"手工输入刷卡记录 by department",
         [&] {
             auto* f = new frmShou;
             window.reset(f);
             f->show();
             // Manual entry by department with 一部 selected saves swipes for the department's two
             // employees.
             requireChild<QRadioButton>(f, "optByDept")->click();
             auto* cbo = requireChild<QComboBox>(f, "cboDept");
             cbo->setCurrentIndex(cbo->findText("一部"));
             QTest::mouseClick(requireChild<QPushButton>(f, "cmdSaveNew"), Qt::LeftButton);
         },
         QStringLiteral("保存未成功！\r\n\r\n") + dbLimit},
        {"转存当前记录",
         [&] {
             auto* f = new frmLost;
             window.reset(f);
             f->show();
             boxes.Answer(ui::vbYes);
             testsupport::PressToolButton(f, "BTN_REFRESH");
             auto* g = requireChild<grid::FlexGrid>(f, "msfGrid");
             // Row 1, column 5 is made current, and the double click lands at the centre of that
             // cell's rectangle, which opens the txtEdit editor.
             g->SetRow(1);
             g->SetCol(5);
             const QPoint at = g->visualRect(g->model()->index(0, 5)).center();
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
             auto* edit = requireChild<QLineEdit>(f, "txtEdit");
             edit->setText("001");
             // Return puts the employee id 001 into the cell before the save.
             QTest::keyClick(edit, Qt::Key_Return);
             // Messages from editing are dropped, so the last message checked comes from the save.
             boxes.Clear();
             testsupport::PressToolButton(f, "BTN_SAVE");
         },
         QStringLiteral("保存未成功！\r\n\r\n") + dbLimit},
        {"导出刷卡记录",
         [&] {
             auto* f = new frmShua;
             window.reset(f);
             f->show();
             boxes.Answer(ui::vbYes);
             testsupport::PressToolButton(f, "BTN_REFRESH");
             boxes.Clear();
             testsupport::ModalDriver user([&](QWidget* w) {
                 auto* dialog = qobject_cast<QFileDialog*>(w);
                 ASSERT_NE(dialog, nullptr);
                 // The workbook path goes into the dialog's own file-name field, and accept is
                 // invoked as a user's save would do.
                 requireChild<QLineEdit>(dialog, "fileNameEdit")->setText(workbook);
                 QMetaObject::invokeMethod(dialog, "accept");
             });
             testsupport::PressToolButton(f, "BTN_EXCEL");
             // Done false would mean the file dialog never opened.
             EXPECT_TRUE(user.Done()) << user.Failure().toStdString();
         },
         QStringLiteral("导出文件未成功！\r\n\r\n无法写入%1：文件超过了系统允许的大小。")
             .arg(QDir::toNativeSeparators(workbook))},
        {"选项",
         [&] {
             auto* f = new frmOpt;
             window.reset(f);
             f->show();
             requireChild<QLineEdit>(f, "txtOwn_0")->setText(QStringLiteral("华东考勤设备有限公司"));
             QTest::mouseClick(requireChild<QPushButton>(f, "cmdOK"), Qt::LeftButton);
         },
         QStringLiteral("公司资料没有保存：设置文件%1无法写入（文件超过了系统允许的大小），设置未保存。")
             .arg(registry::StoreFile("PELKAM")),
         settingsSize},
    };
    const QStringList before = Stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no messages; it must show at least one, and the last is compared
        // whole.
        boxes.Clear();
        Limited(c.limit, c.act);
        ASSERT_GT(boxes.Count(), 0);
        const QString told = boxes.Last().prompt;
        EXPECT_EQ(told, c.told);
        // Apart from the file names: no English word and no error number.
        QString words = told;
        // The database, workbook and settings paths may hold Latin letters and digits, so they are
        // removed before the checks.
        words.remove(db).remove(QDir::toNativeSeparators(workbook)).remove(registry::StoreFile("PELKAM"));
        EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << told.toStdString();
        // Three or more digits in a row would be an error number.
        EXPECT_FALSE(words.contains(QRegularExpression("\\d{3,}"))) << told.toStdString();
        // The failed command changed none of the four tables.
        EXPECT_EQ(Stored(), before);
        window.reset();
    }
    // The failed export leaves no workbook behind, and the failed options save leaves the old
    // company name.
    EXPECT_FALSE(QFile::exists(workbook));
    EXPECT_EQ(registry::GetSetting("PELKAM", "Setting", "OwnName"), QStringLiteral("远大公司"));
}

}  // namespace
