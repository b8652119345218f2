/*
 * Tests for the print preview window (frmPrint) and for print jobs started through
 * clsOut::PrintCommon, each reading its layout from the settings text the fixture writes.
 * WindowTest adds Preview, which starts a job whose window a ModalDriver hands to a callback; the
 * callback drives page, zoom and print buttons, then the window is closed with cmdReturn. Other
 * tests print directly and inspect the fixture's printers (recorded draw operations) and messages,
 * or render to a PDF and read it back with pdftotext. Rows per page, page numbers, custom items,
 * blank-row cut-off and status notices are all checked through these paths.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>

#include "ReportFixture.h"
#include "library/PrinterChoice.h"
#include "library/clsOut.h"
#include "library/frmPrint.h"
#include "preview/preview.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"

using namespace olvaster;
using printtest::MakeGrid;
using testsupport::requireChild;

namespace {

// Twips per millimetre: 1440 twips an inch over 25.4 mm is about 56.69, so 210 mm gives about
// 11907 and 297 mm about 16839.9, the A4 sizes used below.
constexpr double mm = 56.7;

// Shares the settings file, printer capture and message capture of printtest::ReportTest and adds
// helpers that look up window children by object name.
struct WindowTest : printtest::ReportTest {
    // Runs a preview job and hands the shown window to `act`, which must leave it open; the window is
    // closed afterwards with its own close button.
    void Preview(const GridSource& grid, int mode, const std::function<void(frmPrint*)>& act) {
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* window = qobject_cast<frmPrint*>(w);
            ASSERT_NE(window, nullptr);
            act(window);
            requireChild<QToolButton>(window, "cmdReturn")->click();
        });
        clsOut out;
        // Preview passes false as the second argument, where the direct-print tests pass true, and
        // the window appears while this call runs.
        EXPECT_TRUE(out.PrintCommon(static_cast<short>(mode), false, &grid, false, false));
        // Checked only after PrintCommon has returned, when the callback has handled and closed
        // the window.
        EXPECT_TRUE(driver.Done());
    }
    static void Click(frmPrint* w, const char* name) { requireChild<QAbstractButton>(w, name)->click(); }
    static bool Enabled(frmPrint* w, const char* name) { return requireChild<QWidget>(w, name)->isEnabled(); }
    static QString Box(frmPrint* w, const char* name) { return requireChild<QLineEdit>(w, name)->text(); }
    // Qt emits activated only for user picks, not for setCurrentIndex, so it is emitted by hand.
    // An unknown text gives index -1 from findText.
    static void ChooseRate(frmPrint* w, const QString& text) {
        auto* cbo = requireChild<QComboBox>(w, "cboRate");
        cbo->setCurrentIndex(cbo->findText(text));
        emit cbo->activated(cbo->currentIndex());
    }
};

}  // namespace

// Height ratio 0.4751 is the smaller; 0.4751 / 1.1 = 0.4319, and the exact 0.43 expected shows the
// result is kept to two decimals.
TEST(ReportWindowZoom, FitZoomTakesTheSmallerRatioOverOnePointOne) {
    // A4 portrait in a preview of 10000 x 8000 twips.
    EXPECT_DOUBLE_EQ(frmPrint::FitZoom(8000 / 16839.9, 10000 / 11907.0), 0.43);
    // The smaller ratio 1.1 divided by 1.1 gives exactly 1.0.
    EXPECT_DOUBLE_EQ(frmPrint::FitZoom(2.0, 1.1), 1.0);
}

TEST_F(WindowTest, PageButtonsFollowThePageAndZoomCarriesToTheNextPage) {
    // 100 rows at the default 42 a page give pages of 42, 42 and 16, hence 3 pages.
    const TableGrid grid = MakeGrid(100);
    Preview(grid, 1, [&](frmPrint* w) {
        EXPECT_EQ(Box(w, "txtPages"), "3");
        EXPECT_EQ(Box(w, "txtCurPage"), "1");
        EXPECT_FALSE(Enabled(w, "cmdFirst") || Enabled(w, "cmdPrior"));
        EXPECT_TRUE(Enabled(w, "cmdNext") && Enabled(w, "cmdLast"));
        auto* cbo = requireChild<QComboBox>(w, "cboRate");
        EXPECT_EQ(cbo->count(), 8);
        // No rate is selected when the window opens.
        EXPECT_EQ(cbo->currentIndex(), -1);

        ChooseRate(w, "25%");
        EXPECT_DOUBLE_EQ(w->Zoom, 0.25);
        Click(w, "cmdNext");
        EXPECT_EQ(Box(w, "txtCurPage"), "2");
        // The 25% chosen on page 1 still applies on page 2: 0.25 × 11907 twips ≈ 2976.75.
        EXPECT_NEAR(w->MyPreview()->PaperWidth(), 0.25 * 210 * mm, 0.1);
        EXPECT_TRUE(Enabled(w, "cmdPrior") && Enabled(w, "cmdNext"));
        Click(w, "cmdLast");
        EXPECT_EQ(Box(w, "txtCurPage"), "3");
        EXPECT_TRUE(Enabled(w, "cmdFirst") && Enabled(w, "cmdPrior"));
        EXPECT_FALSE(Enabled(w, "cmdNext") || Enabled(w, "cmdLast"));
        Click(w, "cmdFirst");
        EXPECT_EQ(Box(w, "txtCurPage"), "1");

        Click(w, "cmdActual");
        EXPECT_DOUBLE_EQ(w->Zoom, 1.0);
        Click(w, "cmdFull");
        const double tpp = w->MyPreview()->TwipsPerPixel();
        // Full fit is FitZoom of the preview's pixel size turned into twips over the A4 height and
        // width, in that order.
        EXPECT_DOUBLE_EQ(w->Zoom, frmPrint::FitZoom(w->MyPreview()->height() * tpp / (297 * mm),
                                                    w->MyPreview()->width() * tpp / (210 * mm)));
        EXPECT_EQ(cbo->currentText(), "25%");  // the list is not changed
    });
    const TableGrid small = MakeGrid(5);
    // Five rows fit on one page, so no page button can be enabled.
    Preview(small, 1, [&](frmPrint* w) {
        for (const char* b : {"cmdFirst", "cmdPrior", "cmdNext", "cmdLast"}) EXPECT_FALSE(Enabled(w, b)) << b;
    });
    // Previewing alone sends nothing to a printer and asks nothing.
    EXPECT_TRUE(printers.empty());
    EXPECT_TRUE(messages.empty());
}

// A long list at one row a page has more pages than a 16-bit number counts: the last ones are reached
// and named as they are.
TEST_F(WindowTest, PagesBeyondThirtyTwoThousandAreReachedByNumber) {
    Write("[Common1]\r\nRowsPerPage=1\r\n");
    // One row a page makes 32770 pages, past the 32767 a signed 16-bit number holds.
    const TableGrid grid = MakeGrid(32770, 1);
    Preview(grid, 1, [&](frmPrint* w) {
        EXPECT_EQ(Box(w, "txtPages"), "32770");
        Click(w, "cmdLast");
        EXPECT_EQ(Box(w, "txtCurPage"), "32770");
        EXPECT_TRUE(Enabled(w, "cmdPrior"));
        EXPECT_FALSE(Enabled(w, "cmdNext"));
        for (int i = 0; i < 3; ++i) Click(w, "cmdPrior");
        // 32770 minus three steps back lands on 32767, the largest 16-bit value.
        EXPECT_EQ(Box(w, "txtCurPage"), "32767");
        Click(w, "cmdNext");
        // Stepping forward crosses into 32768 without wrapping or stopping.
        EXPECT_EQ(Box(w, "txtCurPage"), "32768");
        EXPECT_TRUE(Enabled(w, "cmdNext"));
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, PrintFromThePreviewPrintsEveryPageOnce) {
    // PrintPage=1 turns on the page-number text looked for after printing.
    Write("[Common2]\r\nPrintPage=1\r\n");
    const TableGrid grid = MakeGrid(100);
    Preview(grid, 2, [&](frmPrint* w) {
        // Answering No to the confirmation must leave the printer untouched.
        answer = vbNo;
        Click(w, "cmdPrint");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].prompt, "请准备好打印机，按是开始打印...");
        EXPECT_EQ(messages[0].buttons, vbYesNo | vbQuestion);
        EXPECT_EQ(messages[0].title, "打印模块");
        EXPECT_TRUE(printers.empty());

        Click(w, "cmdNext");
        answer = vbYes;
        Click(w, "cmdPrint");
        ASSERT_EQ(printers.size(), 1u);
        // Three pages from page 2 of the preview still print all three: two page breaks after the
        // first page.
        EXPECT_EQ(printers[0]->Count(DrawOp::NewPage), 2);
        EXPECT_NE(printers[0]->FindText("第3/3页", 3), nullptr);
        // Printing leaves the preview on the page it was showing, and navigation goes on working.
        EXPECT_EQ(Box(w, "txtCurPage"), "2");
        Click(w, "cmdNext");
        EXPECT_EQ(Box(w, "txtCurPage"), "3");
        EXPECT_EQ(printers.size(), 1u);  // back in preview mode
    });
}

TEST_F(WindowTest, EntryObjectJobsKeepTheirSettingsAndCopyTheGrid) {
    // Section 4 has 10 rows a page and one custom item whose key is 部门.
    Write("[Common4]\r\nRowsPerPage=10\r\nIsCustom=1\r\n[CUSTOM4]\r\n部门=10,10,部门\r\n");
    TableGrid grid = MakeGrid(30);
    clsOut first;
    first.SetIniFile(ini);
    EXPECT_TRUE(first.PrintCommon(4, true, &grid, false, false));
    {
        // A second job with its own object uses the file set before; its custom key was never set.
        clsOut second;
        EXPECT_TRUE(second.PrintCommon(4, true, &grid, false, false));
    }
    ASSERT_EQ(printers.size(), 2u);
    for (const auto& p : printers) {
        EXPECT_EQ(p->Count(DrawOp::NewPage), 2);  // 30 rows at 10 a page
        // Neither job was given a value for the custom key, so its item is not printed.
        for (const DrawOp& t : p->Texts()) EXPECT_FALSE(t.text.startsWith("部门"));
    }

    // Check the grid: rows down to the first blank first cell, the page count following them.
    for (int r = 12; r <= 30; ++r) grid.SetTextMatrix(r, 0, " ");
    clsOut checked;
    checked.CustomKey(QStringList{"部门"});
    checked.CustomValue(QStringList{"生产部"});
    EXPECT_TRUE(checked.PrintCommon(4, true, &grid, true, false));
    const auto& p = printers.back();
    // 11 rows at 10 a page make 2 pages, one page break.
    EXPECT_EQ(p->Count(DrawOp::NewPage), 1);  // 11 rows: 2 pages
    EXPECT_NE(p->FindText("r11c1"), nullptr);
    EXPECT_EQ(p->FindText("r13c1"), nullptr);
    // The custom item prints as key, colon, value once key and value are set.
    EXPECT_NE(p->FindText("部门:生产部"), nullptr);

    // A blank first cell in row 0 leaves no rows at all under the check.
    grid.SetTextMatrix(0, 0, "");
    EXPECT_TRUE(checked.PrintCommon(4, true, &grid, true, false));
    EXPECT_TRUE(printers.back()->Texts().empty() ||
                printers.back()->Texts().front().text.startsWith("部门"));  // custom items only, no rows
    EXPECT_EQ(printers.back()->FindText("r1c1"), nullptr);

    // A null grid makes PrintCommon return false, without any message.
    EXPECT_FALSE(checked.PrintCommon(4, true, nullptr, false, false));
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ThreePagesPrintToPdfWithChineseTitleAndCells) {
    const QString pdf = folder.Path("report.pdf");
    // Routes the printer request to a PDF file in the test folder instead of a device.
    SetPrinterOpener([&](const PrinterRequest& r) { return OpenPdfFile(pdf, r); });
    Write(
        "[Common3]\r\nTitle=0,0,员工考勤报表\r\nPrintPage=1\r\nPagePos=160,0\r\nRowsPerPage=20\r\n"
        "[Table3]\r\nPrintColHeader=1\r\nPrintTableLine=1\r\n");
    // 45 rows at 20 a page split 20, 20 and 5, so three pages.
    TableGrid grid = MakeGrid(45);
    grid.SetTextMatrix(1, 0, "张三");
    grid.SetTextMatrix(45, 1, "生产部");
    clsOut out;
    ASSERT_TRUE(out.PrintCommon(3, true, &grid, false, false));
    ASSERT_TRUE(messages.empty()) << messages[0].prompt.toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess text;
    text.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    // Waits up to 30 seconds for pdftotext.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out8 = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext separates pages with form feeds.
    const QStringList pages = out8.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains("员工考勤报表")) << i;
        EXPECT_TRUE(pages[i].contains("姓名")) << i;
        // Title, column header and the 第n/3页 page number appear on each of the three pages.
        EXPECT_TRUE(pages[i].contains(QString("第%1/3页").arg(i + 1))) << pages[i].toStdString();
    }
    EXPECT_TRUE(pages[0].contains("张三"));
    EXPECT_TRUE(pages[2].contains("生产部"));
    EXPECT_TRUE(pages[2].contains("r45c0"));
    // Page 3 holds rows 41 to 45 only.
    EXPECT_FALSE(pages[2].contains("r40c0"));
}

TEST_F(WindowTest, NoFileChosenPrintsNothingAndSaysNothing) {
    // The check needs a machine with no installed printers, where the job has to ask for a PDF
    // path.
    if (!InstalledPrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
    SetPrinterOpener({});
    int asked = 0;
    SetPdfPathChooser([&](QWidget*) {
        ++asked;
        return QString();
    });
    const TableGrid grid = MakeGrid(3);
    clsOut out;
    // An empty path ends the job quietly: still true, asked exactly once, no message.
    EXPECT_TRUE(out.PrintCommon(1, true, &grid, false, false));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ScreenshotShowsThePageItsShadowAndTheZoomList) {
    Write(
        "[Common5]\r\nTitle=0,0,考勤日报表\r\nRowsPerPage=30\r\n[Table5]\r\nPrintColHeader="
        "1\r\nPrintTableLine=1\r\n");
    const TableGrid grid = MakeGrid(50);
    Preview(grid, 5, [&](frmPrint* w) {
        // 50 rows at 30 a page give 2 pages.
        EXPECT_EQ(Box(w, "txtPages"), "2");
        Click(w, "cmdFull");
        const QString path = testsupport::SaveScreenshot(w, "report_window");
        EXPECT_FALSE(path.isEmpty());
        const QImage shot = w->grab().toImage();
        auto* dc = requireChild<QWidget>(w->MyPreview(), "dc");
        // The page's rectangle is the preview child "dc" mapped into window coordinates.
        const QRect page(dc->mapTo(w, QPoint(0, 0)), dc->size());
        ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(page)) << "the whole page shows at fit zoom";
        const auto dark = [](QRgb c) { return qGray(c) < 80; };
        // Three pixels inside the page corner is still blank paper.
        EXPECT_EQ(QColor(shot.pixel(page.left() + 3, page.top() + 3)), QColor(Qt::white));
        // The shadow: dark just outside the right and bottom edges, not along the top.
        EXPECT_TRUE(dark(shot.pixel(page.right() + 1, page.center().y())));
        EXPECT_TRUE(dark(shot.pixel(page.center().x(), page.bottom() + 1)));
        EXPECT_FALSE(dark(shot.pixel(page.center().x(), page.top() - 2)));
        // Some ink on the page (title, rows, grid lines).
        int ink = 0;
        // Samples every second pixel, skipping a 2-pixel border, and counts the dark ones.
        for (int y = page.top() + 2; y < page.bottom() - 2; y += 2)
            for (int x = page.left() + 2; x < page.right() - 2; x += 2) ink += dark(shot.pixel(x, y));
        EXPECT_GT(ink, 100);
        auto* cbo = requireChild<QComboBox>(w, "cboRate");
        EXPECT_TRUE(cbo->isVisible());
        EXPECT_TRUE(
            QRect(QPoint(0, 0), shot.size()).contains(QRect(cbo->mapTo(w, QPoint(0, 0)), cbo->size())));
    });
}

// A layout without its own rows per page prints the default 42: where the paper holds fewer, the window
// says that the 42 come from the missing setting, not from a number the user could find and change.
TEST_F(WindowTest, RowsBeyondThePaperByDefaultAreNamedAsTheDefault) {
    // With 6 mm spacing the paper takes 28 rows, so 50 rows need 2 pages whichever rows-per-page
    // setting is used.
    const QString paper = "纸张高度 210.0 毫米，行间距 6.0 毫米，每页只能打印28行，其余的行印在后面的页上";
    const struct {
        const char* rows;
        QString notice;
    } cases[] = {
        {nullptr, "每页行数为空或为0时按默认的42行打印，超出纸张：" + paper},
        {"", "每页行数为空或为0时按默认的42行打印，超出纸张：" + paper},
        {"0", "每页行数为空或为0时按默认的42行打印，超出纸张：" + paper},
        {"60", "每页行数60超出纸张：" + paper},
    };
    const TableGrid grid = MakeGrid(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows ? c.rows : "missing");
        // The key is left out for the null case, written empty for "" and written as 0 for "0";
        // all three give the default notice.
        Write(QString("[Common13]\r\nPrintManner=2\r\nTopMargin=10\r\nFirstRowPos=0,6\r\n") +
              (c.rows ? QString("RowsPerPage=%1\r\n").arg(c.rows) : QString()) +
              "[Table13]\r\nPrintColHeader=1\r\n");
        QString shown;
        Preview(grid, 13, [&](frmPrint* w) {
            shown = requireChild<QLabel>(w, "lblStatus")->text();
            EXPECT_EQ(Box(w, "txtPages"), "2");
        });
        // The notice is read while the window is open and compared after it closes.
        EXPECT_EQ(shown, c.notice);
    }
}
