/*
 * Prints each report window of the program into PDF files through a replaced printer opener, then
 * checks the text that pdftotext reads back. The fixture's SetUp seeds a small set of rows for
 * every list. Open builds a window by name as its menu item does and refreshes it. Print clicks
 * the window's print button, or goes through the modal report window, and returns the laid-out
 * text. Words returns each word's position for overlap and page-edge checks. Each key's layout is
 * found through T_Prn (key to mode number) and the settings file's Common<n> and Table<n>
 * sections.
 */
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

#include "ListTest.h"
#include "ado/JetSql.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "roster/modRoster.h"
#include "shell/frmEmpL.h"
#include "shell/modForms.h"
#include "shell/modPrintLayouts.h"
#include "shell/modPub.h"
#include "support/ModalDriver.h"
#include "support/WaitPaints.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// Every report the program prints: its key, the window that prints it (with the members the main
// window's menu sets) and the title its first printout carries.
struct Report {
    // Looked up in T_Prn.F_Key, and compared as a set with DefaultLayoutKeys in the first test, so
    // every key here needs a default layout and the other way round.
    const char* key;
    // The name handed to forms::Instance; several keys share one window and differ by members.
    const char* window;
    // Properties set on the new window by forms::SetMembers before it is shown; empty when the
    // menu sets none.
    QVariantMap members;
    // Expected after "远航公司-" in the printed header; tests that don't check the title leave it
    // empty.
    const char* title;
};

// The three item lists share frmIList: TableIndex picks the table and IsEditMode is set true.
QVariantMap ItemList(int table) {
    return {{"IsEditMode", true}, {"TableIndex", table}};
}
// The four leave lists share frmJiaQi and differ only in LeaveKind.
QVariantMap Leave(int kind) {
    return {{"LeaveKind", kind}};
}

const std::vector<Report>& Reports() {
    // Built once, on the first call. The order matters: G_HOLIDAY comes first, so
    // Reports().front() is the holiday list, which a fresh fixture prints under layout number 1.
    static const std::vector<Report> reports = {
        {"G_HOLIDAY", "frmHol", {}, "全年假期管理"},
        {"G_ITEM_BCTYPE", "frmIList", ItemList(C_ITEM_BCTYPE), "班次类型"},
        {"G_ITEM_DEPT", "frmIList", ItemList(C_ITEM_DEPT), "部门"},
        {"G_ITEM_ROSTCODE", "frmIList", ItemList(C_ITEM_ROSTCODE), "轮值组合编号"},
        {"G_SHIFT", "frmShf", {}, "班次设置"},
        {"G_EMP", "frmEmp", {}, "员工管理"},
        {"G_PLAN", "frmRostB", {}, "排班管理"},
        {"G_PBSET", "frmPlan", {}, "排班管理"},
        {"G_BJ", "frmJiaQi", Leave(QK_BJ), "病假登记表"},
        {"G_CC", "frmJiaQi", Leave(QK_CC), "出差登记表"},
        {"G_XJ", "frmJiaQi", Leave(QK_XJ), "休假登记表"},
        {"G_SJ", "frmJiaQi", Leave(QK_SJ), "事假登记表"},
        {"G_JB", "frmJBan", {}, "加班登记表"},
        {"G_WQ", "frmWQin", {}, "外勤登记表"},
        {"G_SHUA", "frmShua", {}, "刷卡记录"},
        {"G_TRANSLOST", "frmLost", {}, "异常刷卡记录"},
        {"G_LOG", "frmLog", {}, "日志管理"},
        {"G_KAOQIN", "frmKQ", {}, "考勤明细表"},
        {"G_MTJ", "frmMTJ", {}, "月统计报表"},
        {"G_MCARD", "frmMCard", {}, "考勤卡形式的个人月报表"},
    };
    return reports;
}

// One word of `pdftotext -bbox`: where it starts and on which line (its top).
struct Word {
    // x is the word's xMin and y its yMin, in points; words of one printed line share y, and a
    // smaller y is higher on the page.
    double x, y;
    QString text;
};

// Fixture for every printing test: a database seeded with rows for each list, the printer replaced
// by a PDF file, and helpers that open, drive and print report windows.
class ReportPrints : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        // Registers every window class by name, which forms::Instance needs in Open.
        forms::RegisterAllWindows();
        // Every report title starts with the company name, as the "远航公司-" checks expect.
        gCompanyName = "远航公司";
        // Rows for each list, so no report prints empty in the first test; employee 001 of 生产部 is
        // shared by the leave, overtime, field-work, swipe, daily and monthly rows.
        const char* const rows[] = {
            "insert into T_Dept(F_ID,F_Name) values(1,'生产部')",
            "insert into T_RostCode(F_ID,F_Name) values(7,'甲组')",
            "insert into T_BCType(F_ID,F_Name) values(1,'正常班')",
            "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('001','张三','生产部',1)",
            "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
            "values(1,'国庆节','2026-10-01','2026-10-07')",
            "insert into T_Shift(F_Name) values('白班')",
            "insert into T_PBSet(F_Name,F_Type,F_Mon) values('常日班','周','白班')",
            "insert into T_KQJ(F_Name,F_Address) values('大门',1)",
            "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_DateTo,F_TimeFr,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
            "F_KQCheck) values(1,'001','2026-03-07','2026-03-07','08:00','12:00',4,'赶工','王',0)",
            "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_Reason,F_Ratify) "
            "values(1,'001','2026-03-03','09:00','11:00','拜访','王')",
            "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
            "values('2026-03-02','08:01','12345','1','大门','001','张三','生产部')",
            "insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door) "
            "values('2026-03-02','卡号不存在','99999','2026-03-02','08:05','1','大门')",
            "insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
            "values('2026-03-02','18:00',5,'管理员','采集')",
            "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_Note) "
            "values('001','张三','生产部','2026-03-02','上班','白班','08:01','17:02','按时')",
            "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,F_Note) "
            "values(2026,3,'001','张三','生产部',21,'全勤')",
        };
        // fromUtf8 because the literals hold Chinese text.
        for (const char* sql : rows) conn.Execute(QString::fromUtf8(sql));
        // The roster list opens on the current month.
        conn.Execute(
            QStringLiteral("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,"
                           "MON_WORK_HOURS,F_D1) values(5,'%1','1',0,'',0,160,'白班')")
                .arg(roster::CurrentMonthText()));
        // The same leave row, F_ID 1, goes into each of the four leave tables.
        for (const char* table : {"T_BJ", "T_CC", "T_XJ", "T_SJ"})
            conn.Execute(
                QStringLiteral("insert into %1(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,"
                               "F_Reason,F_Ratify) values(1,'001','2026-03-02','08:00','2026-03-02',"
                               "'17:00',8,'事由','王')")
                    .arg(table));
        // Every print request counts one job and draws into whatever path pdf holds at that
        // moment; Print sets it first.
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
            ++printJobs;
            return olvaster::OpenPdfFile(pdf, r);
        });
    }
    void TearDown() override {
        // Windows are held by QPointer, so those a test already deleted read null and aren't
        // deleted twice.
        for (QPointer<QWidget>& w : opened)
            if (w) delete w.data();
        frmEmpL::Unload();
        // The opener, which captures this, is removed before the base fixture's teardown.
        olvaster::SetPrinterOpener({});
        ListTest::TearDown();
    }

    // Opens the report's window as its menu item does, with the rows it lists.
    QWidget* Open(const Report& r) {
        // Null for an unknown window name; every caller asserts on it.
        QWidget* w = forms::Instance(QString::fromLatin1(r.window), nullptr);
        if (!w) return nullptr;
        // Remembered so TearDown deletes it.
        opened << w;
        forms::SetMembers(w, r.members);
        // A fixed size, so every run shows the lists at the same width.
        w->resize(1000, 600);
        w->show();
        // Windows that list everything on opening have no refresh button.
        if (auto* refresh = w->findChild<QAction*>("BTN_REFRESH"); refresh && refresh->isVisible()) {
            boxes.Answer(ui::vbYes);  // "您真的想显示所有记录吗？"
            // Refreshes through the visible toolbar button, as a user would.
            ClickTool(w, "BTN_REFRESH");
        }
        return w;
    }
    // Clicks the toolbar button of the window's action `name`.
    static void ClickTool(QWidget* w, const char* name) {
        auto* action = requireChild<QAction>(w, name);
        QToolButton* button = nullptr;
        // The button is found among the action's associated objects; if there are several, the
        // last one found is clicked.
        for (QObject* o : action->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(o)) button = b;
        // A fatal assertion here leaves only ClickTool; the calling test goes on with the failure
        // recorded.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        // Clicking the button itself, not triggering the action, shows the button is there and
        // visible.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The card of employee 001 for March 2026, built the way a user builds it.
    void BuildCard(QWidget* card) {
        // The card is made the active window so the typed keys reach its fields.
        QApplication::setActiveWindow(card);
        auto* id = requireChild<QLineEdit>(card, "txtEmpID");
        id->setFocus();
        QTest::keyClicks(id, "001");
        // Tab leaves the id field after typing, as a user moves on to the next box.
        QTest::keyClick(id, Qt::Key_Tab);
        for (const auto& [box, text] : {std::pair{"txtYear", "2026"}, std::pair{"txtMonth", "3"}}) {
            auto* edit = requireChild<QLineEdit>(card, box);
            edit->setFocus();
            // Ctrl+A selects whatever the box holds, so the typed year and month replace it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
        }
        // The report is built only once id 001, year 2026 and month 3 are in.
        QTest::mouseClick(requireChild<QPushButton>(card, "cmdGetReport"), Qt::LeftButton);
    }
    // Prints through the window's print button into `name`.pdf; its text as pdftotext lays it out.
    // A window without a print button previews, and the report is printed from the report window.
    QString Print(QWidget* w, const QString& name) {
        // Set before any click, because the opener writes to this path when the print starts.
        pdf = folder->Path(name + ".pdf");
        // Windows with a print action print directly; the others go through their modal report
        // window.
        if (w->findChild<QAction*>("BTN_PRINT")) {
            ClickTool(w, "BTN_PRINT");
        } else {
            testsupport::ModalDriver driver([&](QWidget* window) {
                ASSERT_NE(qobject_cast<frmPrint*>(window), nullptr);
                // An empty status line means the report window raised no warning about the layout.
                EXPECT_EQ(requireChild<QLabel>(window, "lblStatus")->text(), "");
                boxes.Answer(ui::vbYes);  // "请准备好打印机，按是开始打印..."
                QTest::mouseClick(requireChild<QToolButton>(window, "cmdPrint"), Qt::LeftButton);
                // Returning closes the modal window, so the click on cmdPrint below can return.
                QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
            });
            // This click opens the modal report window that the driver acts on.
            QTest::mouseClick(requireChild<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
            EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
            // The printer prompt is expected here and removed, so callers that check for no
            // messages see only unexpected ones.
            if (boxes.Count() == 1 && boxes.Last().prompt.startsWith("请准备好打印机")) boxes.Clear();
        }
        // -layout keeps each printed row on one text line, so captions and row texts can be
        // searched.
        return PdfText({"-layout"});
    }
    QString PdfText(const QStringList& options) {
        QProcess text;
        text.start("/usr/bin/pdftotext", QStringList(options) << pdf << "-");
        // Thirty seconds without an end give an empty text, so content checks fail rather than
        // hang.
        if (!text.waitForFinished(30000)) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    std::vector<Word> Words() {
        std::vector<Word> words;
        static const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
        const QString html = PdfText({"-bbox"});
        for (auto m = word.globalMatch(html); m.hasNext();) {
            const auto hit = m.next();
            words.push_back({hit.captured(1).toDouble(), hit.captured(2).toDouble(), hit.captured(3)});
        }
        return words;
    }
    // The settings file's raw bytes, or empty when it can't be opened, for byte-for-byte
    // comparisons.
    QByteArray IniBytes() {
        QFile f(IniFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Target of the replaced printer opener; each Print call points it to a new file in the test
    // folder.
    QString pdf;
    // Counted by the opener; a preview leaves it unchanged.
    int printJobs = 0;
    QList<QPointer<QWidget>> opened;
};

}  // namespace

TEST_F(ReportPrints, EveryReportPrintsRightTheFirstTime) {
    std::set<QString> keys;
    for (const Report& r : Reports()) keys.insert(QString::fromLatin1(r.key));
    // The keys listed here and those with a default layout must be one set: a report without a
    // default, or a default without a report, fails here.
    const QStringList table = DefaultLayoutKeys();
    EXPECT_EQ(keys, std::set<QString>(table.begin(), table.end())) << "every report key has a default layout";

    for (const Report& r : Reports()) {
        SCOPED_TRACE(r.key);
        // Messages from the previous report are dropped before each report.
        boxes.Clear();
        QWidget* w = Open(r);
        ASSERT_NE(w, nullptr) << r.window;
        const bool card = QString(r.window) == "frmMCard";
        // The card has content only after an employee and a month are chosen.
        if (card) BuildCard(w);
        // Cleared again, so messages from opening or building the card don't count against the
        // print.
        boxes.Clear();
        auto* grid = w->findChild<grid::FlexGrid*>();
        ASSERT_NE(grid, nullptr);
        // The job count before printing; exactly one more must follow, and the last message is
        // shown if it doesn't.
        const int jobs = printJobs;
        const QString text = Print(w, QString::fromLatin1(r.key));
        ASSERT_EQ(printJobs, jobs + 1) << (boxes.Count() ? boxes.Last().prompt.toStdString() : "");
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();

        // The window printed under its own key, whose layout sections now are in the settings file.
        const QStringList mode =
            Rows(QStringLiteral("select F_ModeID from T_Prn where F_Key='%1'").arg(r.key));
        // One T_Prn row for the key: this print made its layout, and made it once.
        ASSERT_EQ(mode.size(), 1);
        EXPECT_TRUE(ini::HasSection(IniFilePath(), "Common" + mode[0]));
        EXPECT_TRUE(ini::HasSection(IniFilePath(), "Table" + mode[0]));

        EXPECT_TRUE(text.contains(QStringLiteral("远航公司-") + QString::fromUtf8(r.title)))
            << text.toStdString();
        // One page for the seeded data, and the print date in the footer.
        EXPECT_TRUE(text.contains("第1/1页")) << text.toStdString();
        EXPECT_TRUE(text.contains("打印日期:"));
        // Every column the window shows is on the paper, under its caption.
        for (int c = 0; c < grid->Cols(); ++c) {
            const QString caption = grid->TextMatrix(0, c).trimmed();
            // Only columns with a width above zero and a caption are required on paper; hidden or
            // captionless ones are not.
            if (grid->ColWidth(c) > 0 && !caption.isEmpty()) {
                EXPECT_TRUE(text.contains(caption)) << caption.toStdString() << "\n" << text.toStdString();
            }
        }
        // No two columns start at one place on a line (hidden columns printed over each other).
        const std::vector<Word> words = Words();
        ASSERT_FALSE(words.empty());
        // Every pair of words is compared: words less than 0.5 points apart vertically share a
        // line and must start at least 1 point apart horizontally.
        for (size_t i = 0; i < words.size(); ++i) {
            for (size_t j = i + 1; j < words.size(); ++j) {
                if (std::abs(words[i].y - words[j].y) < 0.5) {
                    EXPECT_GE(std::abs(words[i].x - words[j].x), 1.0)
                        << words[i].text.toStdString() << " / " << words[j].text.toStdString();
                }
            }
        }
        if (card) {
            // The card's header fields and totals for employee 001, March 2026.
            EXPECT_TRUE(text.contains("员工编号:001"));
            EXPECT_TRUE(text.contains("姓名:张三"));
            EXPECT_TRUE(text.contains("部门:生产部"));
            EXPECT_TRUE(text.contains("月份:2026年3月"));
            EXPECT_TRUE(text.contains("正常上班:21"));
            EXPECT_TRUE(text.contains("早退分钟:0"));
        }
    }
}

TEST_F(ReportPrints, AUsersLayoutSectionStaysByteForByte) {
    // The user's own title and font for the first layout number, with the file's own line breaks; the
    // Table section of that layout is missing and gets the default.
    const QByteArray before = IniBytes() + "\n[Common1]\nTitle=0,0,我的假期表\nBodySize=12\n; 我的注释\n";
    // Written where IniFilePath points, as the prefix check below requires. The appended Common1
    // has a title, a body size and a comment line, and Table1 is absent.
    folder->WriteFile("File/ZUZA.ini", before);
    // The holiday list is the first report, and on this fresh fixture its first print takes layout
    // number 1, so the user's Common1 applies to it.
    QWidget* w = Open(Reports().front());
    ASSERT_NE(w, nullptr);
    const QString text = Print(w, "mine");
    // Only this one layout exists.
    EXPECT_EQ(Rows("select F_Key, F_ModeID from T_Prn"), QStringList{"G_HOLIDAY|1"});
    EXPECT_TRUE(text.contains("我的假期表")) << text.toStdString();
    EXPECT_TRUE(text.contains("假期名称")) << text.toStdString();  // the added Table1 prints the headers
    const QByteArray after = IniBytes();
    // The file still begins with exactly the bytes written: no user line, line break or comment
    // was rewritten.
    ASSERT_TRUE(after.startsWith(before));
    // Common1 isn't added a second time after the user's own section.
    EXPECT_FALSE(after.mid(before.size()).contains("Common1"));
    EXPECT_TRUE(ini::HasSection(IniFilePath(), "Table1"));

    // Printing again finds every section there and writes nothing.
    Print(w, "again");
    // Byte-equal: the second print neither added nor rewrote anything.
    EXPECT_EQ(IniBytes(), after);
}

TEST_F(ReportPrints, ALayoutTooWideForThePaperSaysWhichColumnsAreCut) {
    // The monthly report turned to portrait by hand: its columns no longer fit.
    QWidget* w = Open({"G_MTJ", "frmMTJ", {}, ""});
    ASSERT_NE(w, nullptr);
    // The first print makes the layout in landscape, where 备注 still fits.
    const QString text = Print(w, "first");
    ASSERT_TRUE(text.contains("备注"));
    // Layout 1 belongs to the monthly report, the only one printed so far; PrintManner 1 turns it
    // to portrait.
    ASSERT_TRUE(ini::WriteString(IniFilePath(), "Common1", "PrintManner", "1"));

    QString notice;
    testsupport::ModalDriver driver([&](QWidget* window) {
        // The status line is read before the report window is closed.
        notice = requireChild<QLabel>(window, "lblStatus")->text();
        QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
    });
    ClickTool(w, "BTN_PREVIEW");
    ASSERT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
    // The notice gives a count and the cut captions separated by 、; the count must equal the
    // number of names, and the last name is 备注.
    const QRegularExpression told("^表格比纸宽，(\\d+)列打印不下：(.*)$");
    const auto m = told.match(notice);
    ASSERT_TRUE(m.hasMatch()) << notice.toStdString();
    const QStringList cut = m.captured(2).split("、");
    EXPECT_EQ(m.captured(1).toInt(), cut.size());
    EXPECT_EQ(cut.last(), "备注");

    // A direct print asks first; No prints nothing.
    const int jobs = printJobs;
    boxes.Clear();
    // No is queued ahead, so the direct print shows one box starting with the same notice and
    // prints nothing.
    boxes.Answer(ui::vbNo);
    ClickTool(w, "BTN_PRINT");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith(notice)) << boxes.Last().prompt.toStdString();
    EXPECT_EQ(printJobs, jobs);
}

// The first printout of a list gives its text columns the paper's spare width: a typical reason or note
// prints whole, not cut to its first characters.
TEST_F(ReportPrints, FirstPrintoutsShowTheirTextsWhole) {
    const QString overtime = QStringLiteral("周末赶工处理客户紧急订单");
    const QString sick = QStringLiteral("因感冒发烧住院治疗需要休息两周并按医生要求定期到医院复查身体");
    // The lengths are asserted so the texts stay a 12-character and a 30-character reason; the "…"
    // check catches a text cut with an ellipsis.
    ASSERT_EQ(overtime.size(), 12);
    ASSERT_EQ(sick.size(), 30);
    conn.Execute(QStringLiteral("update T_JB set F_Reason='%1'").arg(overtime));
    conn.Execute(QStringLiteral("update T_BJ set F_Reason='%1'").arg(sick));
    // A Latin note for the monthly list.
    conn.Execute(QStringLiteral("update T_MTJ set F_Note='month note A1'"));
    const struct {
        Report report;
        QString text;
    } cases[] = {
        {{"G_JB", "frmJBan", {}, ""}, overtime},
        {{"G_BJ", "frmJiaQi", Leave(QK_BJ), ""}, sick},
        {{"G_MTJ", "frmMTJ", {}, ""}, QStringLiteral("month note A1")},
    };
    // Each list's first print makes its layout from the updated rows, and the text must print
    // whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report.key);
        boxes.Clear();
        QWidget* w = Open(c.report);
        ASSERT_NE(w, nullptr);
        const QString text = Print(w, QString::fromLatin1(c.report.key));
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("…"))) << text.toStdString();
    }
}

// The card's totals stand between its table and the footer line, not below the footer.
TEST_F(ReportPrints, CardTotalsPrintAboveTheFooter) {
    QWidget* w = Open({"G_MCARD", "frmMCard", {}, ""});
    ASSERT_NE(w, nullptr);
    BuildCard(w);
    boxes.Clear();
    Print(w, "card");
    // -1 marks a word not found; the assertion below needs all four.
    double days = -1, hours = -1, footer = -1, page = -1;
    QStringList seen;
    for (const Word& word : Words()) {
        seen << word.text;
        if (word.text.contains(QStringLiteral("正常上班"))) days = word.y;
        if (word.text.contains(QStringLiteral("早退分钟"))) hours = word.y;
        if (word.text.startsWith(QStringLiteral("打印日期"))) footer = word.y;
        if (word.text.startsWith(QStringLiteral("第1/1页"))) page = word.y;
    }
    ASSERT_TRUE(days > 0 && hours > 0 && footer > 0 && page > 0) << seen.join(' ').toStdString();
    // A smaller y is higher on the page: both totals stand above the footer line, and the second
    // total also above the page number.
    EXPECT_LT(days, footer);
    EXPECT_LT(hours, footer);
    EXPECT_LT(hours, page);
}

// A list previewed while it is empty (its layout is made then) prints later rows with their texts
// whole: a 12-character reason in the overtime and the leave lists, a Latin and digit reason, the load
// time of a rejected swipe.
TEST_F(ReportPrints, AListFirstPreviewedEmptyPrintsLaterTextsWhole) {
    const QString reason = QStringLiteral("周末赶工处理客户紧急订单");
    const QString leave = QStringLiteral("因病住院治疗需要休息两周");
    const QString latin = QStringLiteral("WO-2026/087 MMM 100%");
    const QString loaded = QStringLiteral("2026-12-12 10:00:00");
    // Both Chinese reasons have 12 characters; the Latin reason and the load time test other kinds
    // of text.
    ASSERT_EQ(reason.size(), 12);
    ASSERT_EQ(leave.size(), 12);
    // A second leave row, F_ID 2 beside the seeded row 1, in the named table with the given
    // reason.
    const auto leaveRow = [](const char* table, const QString& text) {
        return QStringLiteral(
                   "insert into %1(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,"
                   "F_Ratify) values(2,'001','2026-03-04','08:00','2026-03-04','17:00',8,'%2','王')")
            .arg(table, text);
    };
    const struct {
        Report report;
        const char* table;
        QString row;
        QString text;
    } cases[] = {
        {{"G_JB", "frmJBan", {}, ""},
         "T_JB",
         QStringLiteral(
             "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_DateTo,F_TimeFr,F_TimeTo,F_JBHours,F_Reason,"
             "F_Ratify,F_KQCheck) values(2,'001','2026-03-08','2026-03-08','08:00','12:00',4,'%1',"
             "'王',0)")
             .arg(reason),
         reason},
        {{"G_BJ", "frmJiaQi", Leave(QK_BJ), ""}, "T_BJ", leaveRow("T_BJ", leave), leave},
        {{"G_CC", "frmJiaQi", Leave(QK_CC), ""}, "T_CC", leaveRow("T_CC", leave), leave},
        {{"G_XJ", "frmJiaQi", Leave(QK_XJ), ""}, "T_XJ", leaveRow("T_XJ", leave), leave},
        {{"G_SJ", "frmJiaQi", Leave(QK_SJ), ""}, "T_SJ", leaveRow("T_SJ", latin), latin},
        {{"G_TRANSLOST", "frmLost", {}, ""},
         "T_TransLost",
         QStringLiteral("insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door) "
                        "values('%1','卡号不存在','99999','2026-12-12','08:05','1','大门')")
             .arg(loaded),
         loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report.key);
        // The table is emptied so the window opens with no rows.
        conn.Execute(QStringLiteral("delete from %1").arg(c.table));
        boxes.Clear();
        QWidget* w = Open(c.report);
        ASSERT_NE(w, nullptr);
        testsupport::ModalDriver driver([&](QWidget* window) {
            ASSERT_NE(qobject_cast<frmPrint*>(window), nullptr);
            QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
        });
        // The preview of the empty list makes the layout; the driver only closes the report
        // window.
        ClickTool(w, "BTN_PREVIEW");
        ASSERT_TRUE(driver.Done());
        const QString mode =
            Rows(QStringLiteral("select F_ModeID from T_Prn where F_Key='%1'").arg(c.report.key)).value(0);
        // The Table section exists, so the print below uses the layout made while the list was
        // empty.
        ASSERT_TRUE(ini::HasSection(IniFilePath(), "Table" + mode));

        // The row arrives after the layout is made, and the refresh answered Yes shows it.
        conn.Execute(c.row);
        boxes.Answer(ui::vbYes);
        ClickTool(w, "BTN_REFRESH");
        boxes.Clear();
        const QString text = Print(w, QString::fromLatin1(c.report.key));
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("…"))) << text.toStdString();
    }
}

// Texts are measured in the font they print in: a Latin and digit reason on screen when the layout is
// made prints whole, not cut after half its letters' widths.
TEST_F(ReportPrints, LatinAndDigitsOnScreenWhenTheLayoutIsMadePrintWhole) {
    const QString reason = QStringLiteral("Order 2026-1204-0087 WWW MMM 100%");
    // Latin letters and digits in the seeded overtime row's reason; the first print makes the
    // layout with this text on screen.
    conn.Execute(QStringLiteral("update T_JB set F_Reason='%1'").arg(reason));
    QWidget* w = Open({"G_JB", "frmJBan", {}, ""});
    ASSERT_NE(w, nullptr);
    const QString text = Print(w, "latin");
    EXPECT_TRUE(text.contains(reason)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("…"))) << text.toStdString();
}

// More rows per page than the paper holds: the report window says so before anything is printed, and the
// printout carries every row, each page only the rows above the paper's edge.
TEST_F(ReportPrints, RowsPerPageBeyondThePaperAreNamedAndNoRowIsLost) {
    QStringList rows;
    for (int i = 1; i <= 105; ++i) {
        // Tags R001 to R105: width 3, base 10, padded with '0'.
        const QString tag = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        rows << tag;
        // F_ID starts at 2 because the seeded overtime row has 1; with that row the list holds 106
        // rows.
        conn.Execute(
            QStringLiteral("insert into T_JB(F_ID,F_EmpID,F_DateFr,F_DateTo,F_TimeFr,F_TimeTo,F_JBHours,"
                           "F_Reason,F_Ratify,F_KQCheck) values(%1,'001','2026-04-01','2026-04-01','08:00',"
                           "'12:00',4,'%2','王',0)")
                .arg(i + 1)
                .arg(tag));
    }
    QWidget* w = Open({"G_JB", "frmJBan", {}, ""});
    ASSERT_NE(w, nullptr);
    Print(w, "first");  // the default layout: landscape A4
    const QString mode = Rows("select F_ModeID from T_Prn where F_Key='G_JB'").value(0);
    // 60 rows per page is more than the paper holds.
    ASSERT_TRUE(ini::WriteString(IniFilePath(), "Common" + mode, "RowsPerPage", "60"));

    QString notice;
    testsupport::ModalDriver driver([&](QWidget* window) {
        notice = requireChild<QLabel>(window, "lblStatus")->text();
        QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
    });
    ClickTool(w, "BTN_PREVIEW");
    ASSERT_TRUE(driver.Done());
    // The notice states the paper height, the row spacing and the 28 rows that fit on a page.
    EXPECT_EQ(
        notice,
        "每页行数60超出纸张：纸张高度 210.0 毫米，行间距 6.0 毫米，每页只能打印28行，其余的行印在后面的页上");

    // A direct print asks first; Yes prints every row on four pages.
    boxes.Clear();
    // Yes is queued ahead of the question the direct print asks.
    boxes.Answer(ui::vbYes);
    const QString text = Print(w, "rows");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith(notice)) << boxes.Last().prompt.toStdString();
    for (const QString& tag : rows) EXPECT_TRUE(text.contains(tag)) << tag.toStdString();
    // 106 rows at 28 per page need 4 pages: three pages hold 84, and the fourth holds the last 22.
    EXPECT_TRUE(text.contains("第4/4页")) << text.toStdString();
    // Every word lies on the paper (landscape A4: 595 points high).
    for (const Word& word : Words()) EXPECT_LT(word.y, 595) << word.text.toStdString();
}

// A list without rows prints and previews one page: the company's title, the column headers, the print
// date and "第1/1页" — the registers as the lists bound to their data.
TEST_F(ReportPrints, AnEmptyListPrintsAndPreviewsOnePage) {
    const struct {
        Report report;
        const char* table;
    } cases[] = {
        {{"G_TRANSLOST", "frmLost", {}, "异常刷卡记录"}, "T_TransLost"},
        {{"G_BJ", "frmJiaQi", Leave(QK_BJ), "病假登记表"}, "T_BJ"},
        {{"G_CC", "frmJiaQi", Leave(QK_CC), "出差登记表"}, "T_CC"},
        {{"G_XJ", "frmJiaQi", Leave(QK_XJ), "休假登记表"}, "T_XJ"},
        {{"G_SJ", "frmJiaQi", Leave(QK_SJ), "事假登记表"}, "T_SJ"},
        {{"G_JB", "frmJBan", {}, "加班登记表"}, "T_JB"},
        {{"G_WQ", "frmWQin", {}, "外勤登记表"}, "T_WQ"},
        {{"G_LOG", "frmLog", {}, "日志管理"}, "T_Log"},
    };
    const QString date = QDate::currentDate().toString("yyyy-MM-dd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report.key);
        // The table is emptied so the list opens with no rows.
        conn.Execute(QStringLiteral("delete from %1").arg(c.table));
        boxes.Clear();
        QWidget* w = Open(c.report);
        ASSERT_NE(w, nullptr);
        // Cleared after Open, so the refresh question doesn't count.
        boxes.Clear();
        QStringList shown;
        testsupport::ModalDriver driver([&](QWidget* window) {
            ASSERT_NE(qobject_cast<frmPrint*>(window), nullptr);
            // The report window's page count and current page, both expected to read 1.
            shown << requireChild<QLineEdit>(window, "txtPages")->text()
                  << requireChild<QLineEdit>(window, "txtCurPage")->text();
            QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
        });
        ClickTool(w, "BTN_PREVIEW");
        ASSERT_TRUE(driver.Done());
        EXPECT_EQ(shown, QStringList({"1", "1"}));

        const QString text = Print(w, QString::fromLatin1(c.report.key));
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
        // pdftotext ends each page with a form feed, so one \f means one page.
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << text.toStdString();  // one page
        EXPECT_TRUE(text.contains(QStringLiteral("远航公司-") + QString::fromUtf8(c.report.title)))
            << text.toStdString();
        EXPECT_TRUE(text.contains("第1/1页")) << text.toStdString();
        // The footer carries today's date.
        EXPECT_TRUE(text.contains("打印日期:" + date)) << text.toStdString();
        auto* grid = w->findChild<grid::FlexGrid*>();
        ASSERT_NE(grid, nullptr);
        int captions = 0;
        for (int col = 0; col < grid->Cols(); ++col) {
            const QString caption = grid->TextMatrix(0, col).trimmed();
            // Hidden and captionless columns are skipped; more than 3 checked captions ensure the
            // headers really printed.
            if (grid->ColWidth(col) <= 0 || caption.isEmpty()) continue;
            ++captions;
            EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
        }
        EXPECT_GT(captions, 3);
    }
}

// A reason typed after the list's layout was made prints whole up to what its field holds: the reason
// column has room for it before the other columns get their screen widths.
TEST_F(ReportPrints, ALongReasonTypedLaterPrintsWhole) {
    const QString reason = QStringLiteral("Order 2026-1204-0087 WWW MMM 100% 外出办事");
    // 38 characters of Latin letters, digits, spaces and Chinese.
    ASSERT_EQ(reason.size(), 38);
    QWidget* w = Open({"G_SJ", "frmJiaQi", Leave(QK_SJ), ""});
    ASSERT_NE(w, nullptr);
    Print(w, "first");  // the layout is made from the short reason on screen
    // The reason and the ratifier are changed after the layout was made from the short seeded
    // reason.
    conn.Execute(QStringLiteral("update T_SJ set F_Reason='%1', F_Ratify='王五'").arg(reason));
    boxes.Answer(ui::vbYes);
    ClickTool(w, "BTN_REFRESH");
    boxes.Clear();
    const QString text = Print(w, "later");
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
    EXPECT_TRUE(text.contains(reason)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("…"))) << text.toStdString();
    // The other columns still print beside the long reason: name, ratifier, date and time.
    for (const char* other : {"张三", "王五", "2026-03-02", "17:00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(other))) << other;
}

// The first layout of the daily list at 100,000 rows gives each column the room of the longest text it
// shows in any row: a long name, department and note held by a handful of rows in the middle of the list,
// far from its first page and from its last row, print whole, within the paper, on a later printout of
// those rows alone. The layout is made under the wait window.
TEST_F(ReportPrints, AFirstLayoutMadeFromALongListFitsTheTextsOfItsRareRows) {
    const QString name = QStringLiteral("阿卜杜热合曼买买提江");
    const QString dept = QStringLiteral("西北区乌鲁木齐分厂");
    const QString note = QStringLiteral("陪同家人前往外地医院复查");
    ASSERT_EQ(name.size(), 10);
    ASSERT_EQ(dept.size(), 9);
    ASSERT_EQ(note.size(), 12);
    // Listed by department, employee and day: 生产部, then the rare department, then 质检部.
    conn.Execute("delete from T_KQ");
    // A recursive query counts i from 0 to 99997, giving 99998 rows: ids E0000 to E0999 with up to
    // 100 consecutive days from 2025-01-01 each, i below 50000 in 生产部 and the rest in 质检部, every
    // note empty.
    conn.ExecuteNative(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<99997) "
        "INSERT INTO T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_Note) "
        "SELECT printf('E%04d',i/100),'员工'||printf('%04d',i/100),iif(i<50000,'生产部','质检部'),"
        "date('2025-01-01','+'||(i%100)||' days'),'正常','白班','08:00','17:00','' FROM n");
    // Two rows of E5000 carrying the long name and department, dated inside the generated range.
    for (const char* day : {"2025-02-01", "2025-02-02"})
        conn.Execute(QStringLiteral("insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_Note) "
                                    "values('E5000',%1,%2,'%3','正常','白班','')")
                         .arg(ado::Quote(name), ado::Quote(dept), QString::fromLatin1(day)));
    // E0700 is i 70000 to 70099, so in 质检部; i%100 of 30 and 31 give 2025-01-31 and 2025-02-01, the
    // two days that get the long note.
    conn.Execute(QStringLiteral("update T_KQ set F_Note=%1 where F_EmpID='E0700' and F_Date in "
                                "('2025-01-31','2025-02-01')")
                     .arg(ado::Quote(note)));

    const Report report{"G_KAOQIN", "frmKQ", {}, ""};
    QWidget* w = Open(report);
    ASSERT_NE(w, nullptr);
    auto* grid = requireChild<grid::FlexGrid>(w, "msfGrid");
    // 99998 generated rows plus 2 rare ones make 100000, and the header row makes 100001.
    ASSERT_EQ(grid->Rows(), 100001);
    // The first printout makes the layout; the choice of the printer is cancelled there.
    olvaster::SetPrinterOpener(
        [](const olvaster::PrinterRequest&) { return std::unique_ptr<olvaster::DrawSurface>(); });
    boxes.Clear();
    {
        // While in scope, WaitPaints records paints of the wait window; none would mean the layout
        // was made without showing it.
        testsupport::WaitPaints wait;
        ClickTool(w, "BTN_PRINT");
        EXPECT_FALSE(wait.paintedAt.empty()) << "the layout was made without the wait window";
    }
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
    const QString mode =
        Rows(QStringLiteral("select F_ModeID from T_Prn where F_Key='%1'").arg(report.key)).value(0);
    ASSERT_TRUE(ini::HasSection(IniFilePath(), "Table" + mode));
    // The counting PDF opener returns for the real printout.
    olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
        ++printJobs;
        return olvaster::OpenPdfFile(pdf, r);
    });

    // Kept: E5000's two rows and E0700's two noted rows, so 4 rows plus the header make 5.
    conn.Execute(
        QStringLiteral("delete from T_KQ where F_EmpID<>'E5000' and F_Note<>%1").arg(ado::Quote(note)));
    boxes.Answer(ui::vbYes);
    ClickTool(w, "BTN_REFRESH");
    ASSERT_EQ(grid->Rows(), 5);
    boxes.Clear();
    const QString text = Print(w, "rare");
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
    // The three rare texts print whole from the layout made from 100000 rows.
    for (const QString& whole : {name, dept, note})
        EXPECT_TRUE(text.contains(whole)) << whole.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("…"))) << text.toStdString();
    // The printed columns take no more than the width between the margins of the landscape paper.
    double table = 0;
    // Sums the widths of the Col entries whose first field is 0, the printed columns.
    for (const QString& key : ini::Keys(IniFilePath(), "Table" + mode)) {
        if (!key.startsWith("Col")) continue;
        const QStringList parts = ini::ReadString(IniFilePath(), "Table" + mode, key).split(',');
        if (parts.value(0) == "0") table += parts.value(1).toDouble();
    }
    // The bound works out to (297 − 2 × 10) × 56.7 = 277 × 56.7 = 15705.9.
    EXPECT_LE(table, (297 - 2 * 10) * 56.7);
}

// The monthly statistics print their year and month whole on every row: from a layout made while the list
// was empty, and from one made from rows whose notes ask for more room than the paper has.
TEST_F(ReportPrints, TheMonthlyPrintoutHoldsTheYearAndMonthWhole) {
    // The settings file as SetUp left it; it is written back at the start of each case, so each
    // case makes its layout afresh.
    const QByteArray settings = IniBytes();
    const QString note =
        QStringLiteral("年底盘点期间连续加班并负责仓库出入库核对与报表整理工作，另有三天外出培训");
    const struct {
        const char* what;
        bool emptyFirst;
        QString note;
    } cases[] = {{"layout made from the empty list", true, QString()},
                 {"layout made from a long note", false, note}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder->WriteFile("File/ZUZA.ini", settings);
        // Removes the seeded monthly row too, so only the rows added here are printed.
        conn.Execute("delete from T_MTJ");
        // In the long-note case the three rows exist before the window opens, so the first print
        // makes the layout from them.
        if (!c.emptyFirst)
            for (int m = 10; m <= 12; ++m)
                conn.Execute(
                    QStringLiteral("insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,"
                                   "F_Note) values(2026,%1,'001','张三','生产部',21,'%2')")
                        .arg(m)
                        .arg(c.note));
        boxes.Clear();
        QWidget* w = Open({"G_MTJ", "frmMTJ", {}, ""});
        ASSERT_NE(w, nullptr);
        if (c.emptyFirst) {
            // Empty case: the preview makes the layout from the empty list, then the rows are
            // added and the list refreshed.
            testsupport::ModalDriver driver([&](QWidget* window) {
                QTest::mouseClick(requireChild<QToolButton>(window, "cmdReturn"), Qt::LeftButton);
            });
            ClickTool(w, "BTN_PREVIEW");
            ASSERT_TRUE(driver.Done());
            for (int m = 10; m <= 12; ++m)
                conn.Execute(
                    QStringLiteral("insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days) "
                                   "values(2026,%1,'001','张三','生产部',21)")
                        .arg(m));
            boxes.Answer(ui::vbYes);
            ClickTool(w, "BTN_REFRESH");
        }
        boxes.Clear();
        // File mtj1 for the empty case and mtj0 for the other.
        const QString text = Print(w, QStringLiteral("mtj%1").arg(c.emptyFirst));
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
        // Each row's line starts with its year and month, whole.
        QStringList months;
        // The first two whitespace-separated words on each line that has 生产部 after them: the year
        // and the month.
        static const QRegularExpression row(QStringLiteral("^\\s*(\\S+)\\s+(\\S+)\\s+生产部"),
                                            QRegularExpression::MultilineOption);
        for (auto m = row.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            months << hit.captured(1) + "-" + hit.captured(2);
        }
        EXPECT_EQ(months, QStringList({"2026-10", "2026-11", "2026-12"})) << text.toStdString();
        // Deleting here leaves a null QPointer, so TearDown skips this window.
        delete w;
    }
}

// The first layout of every report, made from the list the window shows, keeps the table font and the
// columns (printed or not, width, alignment) it had when every row of a list was measured: the table holds
// the layouts written then for these lists.
TEST_F(ReportPrints, FirstLayoutsKeepTheirWidths) {
    // One string per key: the BodySize of Common<n>, then each Col entry of Table<n> as written.
    const std::map<QString, QString> before = {
        {"G_HOLIDAY", "9 Col1=0,606,2 Col2=0,7785,0 Col3=0,1166,2 Col4=0,1166,2 Col5=1,0,0"},
        {"G_ITEM_BCTYPE", "9 Col1=0,5361,0 Col2=0,5361,0 Col3=1,0,0"},
        {"G_ITEM_DEPT", "9 Col1=0,5361,0 Col2=0,5361,0 Col3=1,0,0"},
        {"G_ITEM_ROSTCODE", "9 Col1=0,5361,0 Col2=0,5361,0 Col3=1,0,0"},
        {"G_SHIFT",
         "9 Col1=0,4067,0 Col2=0,1658,0 Col3=0,794,2 Col4=0,794,2 Col5=0,794,2 Col6=0,794,2"
         " Col7=0,794,2 Col8=0,794,2 Col9=0,903,2 Col10=0,903,2 Col11=0,840,2 Col12=0,840,2"
         " Col13=0,840,2 Col14=0,840,2 Col15=1,0,0 Col16=1,0,0 Col17=1,0,0 Col18=1,0,0"
         " Col19=1,0,0 Col20=1,0,0 Col21=1,0,0 Col22=1,0,0 Col23=1,0,0 Col24=1,0,0 Col25=1,0,0"
         " Col26=1,0,0 Col27=1,0,0 Col28=1,0,0 Col29=1,0,0 Col30=1,0,0 Col31=1,0,0 Col32=1,0,0"
         " Col33=1,0,0 Col34=1,0,0 Col35=1,0,0 Col36=1,0,0 Col37=1,0,0 Col38=1,0,0 Col39=1,0,0"},
        {"G_EMP",
         "7 Col1=0,966,0 Col2=0,966,0 Col3=0,542,0 Col4=0,1128,0 Col5=0,401,2 Col6=0,966,2"
         " Col7=0,542,2 Col8=0,975,0 Col9=0,966,0 Col10=0,966,0 Col11=0,936,2 Col12=0,966,0"
         " Col13=0,966,0 Col14=0,548,2 Col15=0,1128,0 Col16=0,743,0 Col17=0,822,0 Col18=0,1128,0"},
        {"G_PLAN",
         "5 Col1=0,430,0 Col2=0,527,0 Col3=0,418,0 Col4=0,567,0 Col5=0,765,0 Col6=0,368,0"
         " Col7=0,368,0 Col8=0,368,0 Col9=0,368,0 Col10=0,368,0 Col11=0,368,0 Col12=0,368,0"
         " Col13=0,368,0 Col14=0,368,0 Col15=0,438,0 Col16=0,438,0 Col17=0,438,0 Col18=0,438,0"
         " Col19=0,438,0 Col20=0,438,0 Col21=0,438,0 Col22=0,438,0 Col23=0,438,0 Col24=0,438,0"
         " Col25=0,438,0 Col26=0,438,0 Col27=0,438,0 Col28=0,438,0 Col29=0,438,0 Col30=0,438,0"
         " Col31=0,438,0 Col32=0,438,0 Col33=0,438,0 Col34=0,438,0 Col35=0,438,0 Col36=0,438,0"
         " Col37=1,0,0 Col38=1,0,0 Col39=1,0,0 Col40=1,0,0 Col41=1,0,0"},
        {"G_PBSET",
         "5 Col1=0,621,0 Col2=0,357,0 Col3=0,371,0 Col4=0,371,0 Col5=0,371,0 Col6=0,371,0"
         " Col7=0,371,0 Col8=0,371,0 Col9=0,371,0 Col10=0,340,0 Col11=0,340,0 Col12=0,340,0"
         " Col13=0,340,0 Col14=0,340,0 Col15=0,340,0 Col16=0,340,0 Col17=0,340,0 Col18=0,340,0"
         " Col19=0,410,0 Col20=0,410,0 Col21=0,410,0 Col22=0,410,0 Col23=0,410,0 Col24=0,410,0"
         " Col25=0,410,0 Col26=0,410,0 Col27=0,410,0 Col28=0,410,0 Col29=0,410,0 Col30=0,410,0"
         " Col31=0,410,0 Col32=0,410,0 Col33=0,410,0 Col34=0,410,0 Col35=0,410,0 Col36=0,410,0"
         " Col37=0,410,0 Col38=0,410,0 Col39=0,410,0 Col40=0,410,0"},
        {"G_BJ",
         "9 Col1=0,1200,2 Col2=0,2019,0 Col3=0,1166,2 Col4=0,966,2 Col5=0,1166,2 Col6=0,966,2"
         " Col7=0,1200,2 Col8=0,4952,0 Col9=0,2019,0 Col10=1,0,0 Col11=1,0,0"},
        {"G_CC",
         "9 Col1=0,1200,2 Col2=0,2019,0 Col3=0,1166,2 Col4=0,966,2 Col5=0,1166,2 Col6=0,966,2"
         " Col7=0,1200,2 Col8=0,4952,0 Col9=0,2019,0 Col10=1,0,0 Col11=1,0,0"},
        {"G_XJ",
         "9 Col1=0,1200,2 Col2=0,2019,0 Col3=0,1166,2 Col4=0,966,2 Col5=0,1166,2 Col6=0,966,2"
         " Col7=0,1200,2 Col8=0,4952,0 Col9=0,2019,0 Col10=1,0,0 Col11=1,0,0"},
        {"G_SJ",
         "9 Col1=0,1200,2 Col2=0,2019,0 Col3=0,1166,2 Col4=0,966,2 Col5=0,1166,2 Col6=0,966,2"
         " Col7=0,1200,2 Col8=0,4952,0 Col9=0,2019,0 Col10=1,0,0 Col11=1,0,0"},
        {"G_JB",
         "9 Col1=0,1200,2 Col2=0,1790,0 Col3=0,1166,2 Col4=0,966,2 Col5=0,1200,2 Col6=0,1166,2"
         " Col7=0,966,2 Col8=0,1020,2 Col9=0,4390,0 Col10=0,1790,0 Col11=1,0,0 Col12=1,0,0"},
        {"G_WQ",
         "9 Col1=0,1200,2 Col2=0,1330,0 Col3=0,1166,2 Col4=0,786,2 Col5=0,786,2 Col6=0,966,2"
         " Col7=0,966,2 Col8=0,966,2 Col9=0,966,2 Col10=0,966,2 Col11=0,966,2 Col12=0,3261,0"
         " Col13=0,1330,0 Col14=1,0,0 Col15=1,0,0"},
        {"G_SHUA",
         "9 Col1=0,1166,2 Col2=0,840,2 Col3=0,1200,2 Col4=0,1200,2 Col5=0,1200,0 Col6=0,1697,0"
         " Col7=0,1200,2 Col8=0,1020,2 Col9=0,1200,0 Col10=1,0,0 Col11=1,0,0"},
        {"G_TRANSLOST",
         "6 Col1=0,1395,2 Col2=0,850,0 Col3=0,840,2 Col4=0,818,2 Col5=0,642,2 Col6=0,840,2"
         " Col7=0,850,0 Col8=0,2066,0 Col9=0,850,2 Col10=0,720,2 Col11=0,850,0 Col12=1,0,0"},
        {"G_LOG",
         "9 Col1=0,1166,2 Col2=0,929,2 Col3=0,660,2 Col4=0,1236,0 Col5=0,11664,0 Col6=1,0,0"
         " Col7=1,0,0"},
        {"G_KAOQIN",
         "6 Col1=0,1444,0 Col2=0,840,2 Col3=0,840,0 Col4=0,840,0 Col5=0,818,2 Col6=0,840,0"
         " Col7=0,466,2 Col8=0,466,2 Col9=0,444,2 Col10=0,444,2 Col11=0,444,2 Col12=0,444,2"
         " Col13=0,600,2 Col14=0,600,2 Col15=0,480,2 Col16=0,600,2 Col17=0,600,2 Col18=0,600,2"
         " Col19=0,600,2 Col20=0,600,2 Col21=0,600,2 Col22=0,600,2 Col23=0,1444,0 Col24=1,0,0"},
        {"G_MTJ",
         "6 Col1=0,426,2 Col2=0,273,2 Col3=0,830,0 Col4=0,833,0 Col5=0,826,0 Col6=0,600,2"
         " Col7=0,600,2 Col8=0,600,2 Col9=0,600,2 Col10=0,600,2 Col11=0,600,2 Col12=0,600,2"
         " Col13=0,600,2 Col14=0,600,2 Col15=0,720,2 Col16=0,600,2 Col17=0,840,2 Col18=0,840,2"
         " Col19=0,840,2 Col20=0,600,2 Col21=0,600,2 Col22=0,600,2 Col23=0,600,2 Col24=0,827,0"
         " Col25=1,0,0"},
        {"G_MCARD",
         "9 Col1=0,1166,2 Col2=0,1170,2 Col3=0,1275,2 Col4=0,1275,2 Col5=0,1170,2 Col6=0,1275,2"
         " Col7=0,1170,2 Col8=0,1065,2 Col9=0,1065,2 Col10=1,0,0"},
    };
    for (const Report& r : Reports()) {
        SCOPED_TRACE(r.key);
        boxes.Clear();
        QWidget* w = Open(r);
        ASSERT_NE(w, nullptr) << r.window;
        if (QString(r.window) == "frmMCard") BuildCard(w);
        boxes.Clear();
        Print(w, QString::fromLatin1(r.key));
        const QString mode =
            Rows(QStringLiteral("select F_ModeID from T_Prn where F_Key='%1'").arg(r.key)).value(0);
        const QString table = "Table" + mode;
        // The layout string begins with BodySize from the Common section.
        QStringList layout{ini::ReadString(IniFilePath(), "Common" + mode, "BodySize")};
        // Col keys in the order ini::Keys returns them.
        for (const QString& key : ini::Keys(IniFilePath(), table))
            if (key.startsWith("Col")) layout << key + "=" + ini::ReadString(IniFilePath(), table, key);
        // A key missing from the map expects an empty string, so an unlisted report fails the
        // comparison.
        EXPECT_EQ(layout.join(' '), before.count(r.key) ? before.at(r.key) : QString());
    }
}
