// Printing and preview of the three swipe lists, each under its own report layout.
#include <QAction>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "SwipeTest.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "registers/frmJiaQi.h"
#include "registers/frmLog.h"
#include "registers/frmLost.h"
#include "registers/frmShua.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// SwipeTest fixture that sends every print request into one PDF file in the test folder and counts
// the requests, so a test can tell a print from a preview and read back what was printed.
class SwipePrint : public SwipeTest {
protected:
    void SetUp() override {
        SwipeTest::SetUp();
        // The path is set before the opener is installed, and the lambda reads the member each
        // time it runs.
        pdf = folder.Path("list.pdf");
        // Each request adds one to printJobs and draws into the PDF; a preview that never asks for
        // a printer leaves the count as it was.
        olvaster::SetPrinterOpener([this](const olvaster::PrinterRequest& r) {
            ++printJobs;
            return olvaster::OpenPdfFile(pdf, r);
        });
    }
    void TearDown() override {
        // The empty function removes the opener, which captures this, before the base fixture
        // tears down.
        olvaster::SetPrinterOpener({});
        SwipeTest::TearDown();
    }
    QString PdfText() {
        QProcess text;
        // -layout keeps each printed row on one text line; "-" sends the text to standard output.
        text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        // After 30 seconds without an end the text is empty, so the checks on it fail instead of
        // hanging.
        if (!text.waitForFinished(30000)) return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // Runs `trigger`, expecting the report window, which is closed with its own button.
    bool Previews(const std::function<void()>& trigger) {
        bool shown = false;
        // The action runs on the modal window that trigger opens: it must be the report window,
        // and it is closed with cmdReturn so trigger can return.
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* window = qobject_cast<frmPrint*>(w);
            ASSERT_NE(window, nullptr) << w->metaObject()->className();
            shown = true;
            requireChild<QToolButton>(window, "cmdReturn")->click();
        });
        trigger();
        // Read after trigger has returned and the modal window is gone.
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
        return shown;
    }
    // Keys of the layouts made so far, in the order of their mode numbers, so a test sees which
    // lists made a layout and in which order.
    QStringList Layouts() { return Rows("select F_Key from T_Prn order by F_ModeID"); }

    QString pdf;
    int printJobs = 0;
};

TEST_F(SwipePrint, AcceptedSwipesPrintWithF9UnderTheirLayout) {
    // One accepted swipe whose date and text the printout must carry.
    AddTrans("2026-03-01", "08:00", "001", "手工输入");
    frmShua list;
    list.show();
    // The refresh asks before it lists all records; the Yes is given ahead of the question.
    boxes.Answer(ui::vbYes);
    list.DoRefresh();
    // On this grid F9 prints directly, which is the single job asserted next.
    QTest::keyClick(requireChild<grid::FlexGrid>(&list, "msfGrid"), Qt::Key_F9);
    ASSERT_EQ(printJobs, 1);
    const QString text = PdfText();
    EXPECT_TRUE(text.contains("2026-03-01")) << text.toStdString();
    EXPECT_TRUE(text.contains("手工输入"));
    // The menu's preview makes no second layout: only G_SHUA stays in T_Prn.
    EXPECT_TRUE(Previews([&] { requireChild<QAction>(&list, "mnuPreview")->trigger(); }));
    EXPECT_EQ(Layouts(), QStringList{"G_SHUA"});
}

TEST_F(SwipePrint, RejectedSwipesAndTheLogPreviewWithF9UnderTheirOwnLayouts) {
    frmLost lost;
    lost.show();
    EXPECT_TRUE(
        Previews([&] { QTest::keyClick(requireChild<grid::FlexGrid>(&lost, "msfGrid"), Qt::Key_F9); }));
    frmLog log;
    log.show();
    EXPECT_TRUE(
        Previews([&] { QTest::keyClick(requireChild<grid::FlexGrid>(&log, "msfGrid"), Qt::Key_F9); }));
    // Only the log's print button prints, which gives the single job.
    testsupport::PressToolButton(&log, "BTN_PRINT");
    EXPECT_EQ(printJobs, 1);
    // Two layouts, with the rejected swipes' first because that list was previewed first.
    EXPECT_EQ(Layouts(), (QStringList{"G_TRANSLOST", "G_LOG"}));
    EXPECT_EQ(boxes.Count(), 0);
}

// The hidden department and id columns of a register stay off the paper: no two printed columns start at
// one place, and the department the grid keeps hidden is not printed.
TEST_F(SwipePrint, HiddenColumnsOfARegisterAreNotPrinted) {
    // Department 生产部 is the text that must stay off the paper.
    AddEmp("001", "张三", "生产部", "A001");
    // F_ID 417 appears nowhere else in the row, so ">417<" in the bbox output could only come from
    // the hidden id column.
    Db().Execute(
        "insert into T_BJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "
        "values(417,'001','2026-03-02','08:00','2026-03-03','17:00',8,'看病','王经理')");
    frmJiaQi list;
    list.SetLeaveKind(QK_BJ);
    list.show();
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_REFRESH");
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    // Row 1, column 9 holds the department while that column's width is 0: the grid has the text
    // but hides it.
    ASSERT_EQ(g->TextMatrix(1, 9), "生产部");
    ASSERT_EQ(g->ColWidth(9), 0);
    testsupport::PressToolButton(&list, "BTN_PRINT");
    ASSERT_EQ(printJobs, 1);

    QProcess text;
    // -bbox writes every word as an element with its box, which the expression below parses.
    text.start("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    // Every word with its left edge; the header line is the line of the first caption.
    static const QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    QMap<QString, QList<double>> startsOnLine;  // yMin -> left edges
    QString headerLine;
    // Words are grouped by their yMin text exactly as pdftotext writes it, so words of one printed
    // line land under one key.
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        startsOnLine[m.captured(2)] << m.captured(1).toDouble();
        if (m.captured(3) == "员工编号") headerLine = m.captured(2);
    }
    // Without the caption line found, the column checks below would test nothing.
    ASSERT_FALSE(headerLine.isEmpty()) << html.toStdString();
    // The department text, the id 417 and the department caption must all be absent.
    EXPECT_FALSE(html.contains("生产部")) << html.toStdString();
    EXPECT_FALSE(html.contains(">417<")) << html.toStdString();
    EXPECT_FALSE(html.contains(">部门<")) << html.toStdString();
    QList<double> starts = startsOnLine.value(headerLine);
    ASSERT_EQ(starts.size(), 9) << html.toStdString();  // the nine shown columns' captions
    std::sort(starts.begin(), starts.end());
    // The sorted left edges must be more than 1 point apart: two captions at one x would be hidden
    // columns printed over each other.
    for (int i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i] - starts[i - 1], 1.0) << i;
}

}  // namespace
