#include <QAction>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <utility>

#include "ListTest.h"
#include "ado/Connection.h"
#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/PrintGlobals.h"
#include "library/PrintMessage.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "reference/frmHol.h"
#include "shell/LockWait.h"
#include "shell/frmMsg.h"
#include "shell/modPrint.h"
#include "support/DatabaseHeld.h"
#include "support/ModalDriver.h"
#include "support/SettingsLock.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::FileBytes;
using testsupport::requireChild;

namespace {

class PrintEntry : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        conn.Execute(
            "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values"
            "(1,'元旦','2024-01-01','2024-01-01'),(2,'国庆节','2024-10-01','2024-10-07')");
        gCompanyName = "远航公司";
        gCompanyAddress = "北京市海淀区1号";
        pdf = folder->Path("holidays.pdf");
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
            ++printJobs;
            return olvaster::OpenPdfFile(pdf, r);
        });
        list = std::make_unique<frmHol>();
        list->resize(900, 500);
        list->show();
    }
    void TearDown() override {
        list.reset();
        olvaster::SetPrinterOpener({});
        ListTest::TearDown();
    }
    void Toolbar(const char* key) { testsupport::PressToolButton(list.get(), key); }
    QString PdfText() {
        QProcess text;
        text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        if (!text.waitForFinished(30000)) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // Runs `trigger`, expecting it to open the report window, which is closed with its own button.
    bool Previews(const std::function<void()>& trigger) {
        bool shown = false;
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* window = qobject_cast<frmPrint*>(w);
            ASSERT_NE(window, nullptr) << w->metaObject()->className();
            shown = true;
            requireChild<QToolButton>(window, "cmdReturn")->click();
        });
        trigger();
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
        return shown;
    }

    QString pdf;
    int printJobs = 0;
    std::unique_ptr<frmHol> list;
};

}  // namespace

TEST_F(PrintEntry, PrintButtonPrintsTheGridUnderTheListsReportKey) {
    // The first report key gets layout number 1; its sections give a title and the column captions.
    QFile ini(IniFilePath());
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Common1]\r\nTitle=0,0,全年假期表\r\n[Table1]\r\nPrintColHeader=1\r\n");
    ini.close();
    Toolbar("BTN_PRINT");
    ASSERT_EQ(printJobs, 1);
    ASSERT_TRUE(boxes.Calls().empty()) << boxes.Last().prompt.toStdString();
    const QString text = PdfText();
    EXPECT_TRUE(text.contains("全年假期表")) << text.toStdString();
    EXPECT_TRUE(text.contains("假期名称"));
    EXPECT_TRUE(text.contains("国庆节"));
    EXPECT_TRUE(text.contains("2024-10-07"));
    EXPECT_EQ(gOurCompany, "远航公司");
    EXPECT_EQ(gOurAddress, "北京市海淀区1号");
    EXPECT_EQ(gIniFile, IniFilePath());
    const QStringList keys = Rows("select F_Key, F_ModeID from T_Prn");
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0], "G_HOLIDAY|1");

    // The same key keeps its number; the company texts are those of the moment.
    gCompanyName = "新公司";
    Toolbar("BTN_PRINT");
    EXPECT_EQ(printJobs, 2);
    EXPECT_EQ(Rows("select F_Key, F_ModeID from T_Prn"), keys);
    EXPECT_EQ(gOurCompany, "新公司");
}

TEST_F(PrintEntry, PreviewOpensTheReportWindowAndF9PrintsLikeThePrintButton) {
    EXPECT_TRUE(Previews([&] { Toolbar("BTN_PREVIEW"); }));
    EXPECT_EQ(printJobs, 0);
    QTest::keyClick(requireChild<QWidget>(list.get(), "msfGrid"), Qt::Key_F9);
    EXPECT_EQ(printJobs, 1);
    requireChild<QAction>(list.get(), "mnuEditPrint")->trigger();
    EXPECT_EQ(printJobs, 2);
    EXPECT_TRUE(PdfText().contains("元旦"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select F_Key from T_Prn"), QStringList{"G_HOLIDAY"});
}

TEST_F(PrintEntry, WithoutTheSettingsFileTheMessageNamesTheAction) {
    ASSERT_TRUE(QFile::remove(IniFilePath()));
    struct Case {
        std::function<void()> act;
        QString word;
    };
    const Case cases[] = {
        {[&] { Toolbar("BTN_PRINT"); }, "打印"},
        {[&] { Toolbar("BTN_PREVIEW"); }, "预览"},
        {[&] { QTest::keyClick(requireChild<QWidget>(list.get(), "msfGrid"), Qt::Key_F9); }, "打印"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        c.act();  // a report window would block here: none may open
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, "打印配置文件找不到,您不能进入" + c.word + "啦!");
        EXPECT_EQ(boxes.Last().buttons, ui::vbInformation);
        EXPECT_EQ(boxes.Last().title, ui::DefaultTitle());
    }
    EXPECT_EQ(printJobs, 0);
    EXPECT_TRUE(Rows("select F_Key from T_Prn").isEmpty());
}

TEST_F(PrintEntry, AFailedLayoutLookupIsToldAndPrintsNothing) {
    gConn.reset();
    Toolbar("BTN_PRINT");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().buttons, ui::vbInformation);
    EXPECT_EQ(boxes.Last().title, "打印或预览提示");
    EXPECT_EQ(printJobs, 0);
}

TEST_F(PrintEntry, TheLibrarysOwnMessagesGoThroughTheProgramsBoxes) {
    // A grid-less job: the library has nothing to print and the program's boxes stay quiet; then a
    // library message (asked through its own layer) arrives as a program message box.
    PrintGrid("G_TEST", IniFilePath(), nullptr, true);
    EXPECT_EQ(printJobs, 0);
    boxes.Clear();
    olvaster::Message("来自打印模块", olvaster::vbOKOnly | olvaster::vbInformation, "打印模块");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "来自打印模块");
    EXPECT_EQ(boxes.Last().title, "打印模块");
}

// The first printout of a list adds its default layout to the settings file; while another workstation
// keeps the file locked that write fails: the user is told, the printout uses the bare layout, and the
// file is as it was. The next printout adds the layout.
TEST_F(PrintEntry, ADefaultLayoutTheFileCannotTakeIsTold) {
    const QString iniPath = IniFilePath();
    const QByteArray before = FileBytes(iniPath);
    testsupport::SettingsLockHeld held(iniPath, std::chrono::milliseconds(200));
    ASSERT_TRUE(held.Held());
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    held.Release();

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置文件%1正被其他工作站保存，设置未保存，请稍后再试。\n\n"
                                                  "本次打印使用基本格式。")
                                       .arg(QFileInfo(iniPath).canonicalFilePath()));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(printJobs, 1);
    EXPECT_EQ(FileBytes(iniPath), before);

    boxes.Clear();
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(printJobs, 2);
    EXPECT_TRUE(ini::HasSection(iniPath, "Common1"));
    EXPECT_TRUE(ini::HasSection(iniPath, "Table1"));
    EXPECT_TRUE(FileBytes(iniPath).startsWith(before));
}

// A settings file made read-only in a folder the user may write in stays as it is: the first printout's
// layout is not added behind its back, the user is told as for a folder he may not write in, and the
// list is printed with the bare layout.
TEST_F(PrintEntry, AReadOnlySettingsFileIsNotReplacedByAFirstPrintout) {
    const QString iniPath = IniFilePath();
    const QByteArray before = FileBytes(iniPath);
    ASSERT_TRUE(QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFileDevice::Permissions readOnly = QFileInfo(iniPath).permissions();

    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置文件%1无法写入（没有写入权限），设置未保存。\n\n"
                                                  "本次打印使用基本格式。")
                                       .arg(QFileInfo(iniPath).canonicalFilePath()));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(printJobs, 1);
    // The layout the file could not take is the one printed: title, column headers, date and page label.
    const QString text = PdfText();
    for (const char* part : {"国庆节", "全年假期管理", "假期名称", "第1/1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QDate::currentDate().toString("yyyy-MM-dd"))) << text.toStdString();
    EXPECT_EQ(FileBytes(iniPath), before);
    EXPECT_EQ(QFileInfo(iniPath).permissions(), readOnly);

    // An empty list prints its title, headers and page label too, not a blank page.
    conn.Execute("delete from T_Holiday");
    list = std::make_unique<frmHol>();
    list->show();
    boxes.Clear();
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(printJobs, 2);
    const QString empty = PdfText();
    for (const char* part : {"全年假期管理", "假期名称", "第1/1页"})
        EXPECT_TRUE(empty.contains(QString::fromUtf8(part))) << part << "\n" << empty.toStdString();
    EXPECT_FALSE(empty.contains("国庆节"));

    // Writable again, the next printout adds the layout.
    ASSERT_TRUE(QFile::setPermissions(iniPath, readOnly | QFile::WriteOwner));
    boxes.Clear();
    testsupport::PressToolButton(list.get(), "BTN_PRINT");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(ini::HasSection(iniPath, "Table1"));
    EXPECT_TRUE(FileBytes(iniPath).startsWith(before));
}

namespace {

// The waits for another workstation a user sees: each time the wait window comes up saying so. onOver runs
// as such a window goes, once the wait it showed is over.
class LockWaitWindows : public QObject {
public:
    LockWaitWindows() { qApp->installEventFilter(this); }
    ~LockWaitWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<frmMsg*>(o)) {
            window_ = o;
            counted_ = false;
        } else if (e->type() == QEvent::Hide && o == window_) {
            // Sent as the window is destroyed: compared by address, it is no frmMsg any more.
            window_ = nullptr;
            if (std::exchange(counted_, false) && onOver) onOver();
        } else if (e->type() == QEvent::Paint && !counted_ && frmMsg::IsLoaded() &&
                   o == frmMsg::Load()->lblMsg() &&
                   frmMsg::Load()->lblMsg()->text() == QStringLiteral("正在等待其他工作站…")) {
            counted_ = true;
            ++shown;
        }
        return false;
    }
    int shown = 0;
    std::function<void()> onOver;

private:
    QObject* window_ = nullptr;
    bool counted_ = false;
};

}  // namespace

// The first printout or preview of a list makes its layout number, a write. While another workstation holds
// the database for writing, that write waits once, by the write's own wait, and the user is told; whether
// the other workstation lets go just after that wait (it held the database a little longer than the wait)
// or only once the user has read the message (much longer). Afterwards the printout works.
TEST_F(PrintEntry, AFirstLayoutUnderAnotherWorkstationsWriteWaitsOnceThenTellsAndPrintsAfterTheRelease) {
    struct Shown {
        Shown() { ShowLockWaits(true); }
        ~Shown() { ShowLockWaits(false); }
    } lockWaitsShown;
    // A write waits three times this: long enough for the wait window, which comes after a second.
    conn.SetBusyTimeout(600);
    struct Case {
        const char* name;
        const char* button;
        bool letGoAsTheWaitEnds;  // otherwise as the user is told
    } cases[] = {
        {"print, held a little beyond the wait", "BTN_PRINT", true},
        {"print, held until told", "BTN_PRINT", false},
        {"preview, held a little beyond the wait", "BTN_PREVIEW", true},
        {"preview, held until told", "BTN_PREVIEW", false},
    };
    const auto storedLayouts = [&] {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, "select F_Key||'|'||F_ModeID from T_Prn");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute("delete from T_Prn");
        boxes.Clear();
        printJobs = 0;
        {
            testsupport::DatabaseHeld held(folder->DbPath(), 600000,
                                           testsupport::DatabaseHeld::Hold::Writing);
            LockWaitWindows waits;
            if (c.letGoAsTheWaitEnds) waits.onOver = [&held] { held.Release(); };
            testsupport::OnAsked told(ado::BusyText(), [&held] { held.Release(); });
            bool opened = false;
            testsupport::ModalDriver driver([&](QWidget* w) {
                opened = true;
                if (auto* back = w->findChild<QToolButton*>("cmdReturn"))
                    back->click();
                else
                    w->close();
            });
            Toolbar(c.button);
            EXPECT_EQ(waits.shown, 1);
            ASSERT_EQ(Prompts(), QStringList{ado::BusyText()});
            EXPECT_EQ(boxes.Last().title, "打印或预览提示");
            EXPECT_FALSE(held.Held());
            EXPECT_FALSE(opened);
        }
        EXPECT_EQ(printJobs, 0);
        EXPECT_TRUE(storedLayouts().isEmpty());

        // Let go: the same button works at once.
        boxes.Clear();
        if (QString::fromLatin1(c.button) == "BTN_PRINT") {
            Toolbar(c.button);
            EXPECT_EQ(printJobs, 1);
            EXPECT_TRUE(PdfText().contains("国庆节"));
        } else {
            EXPECT_TRUE(Previews([&] { Toolbar(c.button); }));
        }
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(storedLayouts(), QStringList{"G_HOLIDAY|1"});
    }
}
