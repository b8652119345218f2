#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <thread>

#include "ReportFixture.h"
#include "library/PrinterSurface.h"
#include "library/PrnCls.h"
#include "library/ReportEngine.h"
#include "support/Child.h"

using namespace olvaster;
using printtest::MakeGrid;

namespace {
using testsupport::InChild;

constexpr double mm = 56.7;

struct EngineTest : printtest::ReportTest {
    RecordingSurface preview{false};
    ReportEngine engine;
    TableGrid grid;

    void Start(int mode, const TableGrid& g, bool onlyCustom = false) {
        grid = g;
        engine.ModeIndex = static_cast<short>(mode);
        engine.ReportGrid = &grid;
        engine.IsOnlyCustom = onlyCustom;
        engine.mIniFile = ini;
        engine.PreviewTarget = &preview;
        engine.LoadLayout();
    }
    bool Print() {
        engine.IsPrint = true;
        const bool ok = engine.RenderReport(1.0);
        engine.IsPrint = false;
        return ok;
    }
    // The data-row texts of column 0 on a page of a recording.
    static QStringList RowsOn(const Recording& s, int page) {
        QStringList rows;
        for (const DrawOp& op : s.Texts(page))
            if (op.text.startsWith('r') && op.text.endsWith("c0")) rows << op.text;
        return rows;
    }
};

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

}  // namespace

TEST_F(EngineTest, HundredRowsAt42PerPagePrintAsOneDocumentOfThreePages) {
    Write("[Common1]\r\nPrintPage=1\r\nPagePos=150,5\r\n");
    Start(1, MakeGrid(100));
    ASSERT_TRUE(Print());
    ASSERT_EQ(printers.size(), 1u);
    const Recording& p = *printers[0];
    EXPECT_EQ(engine.PageCount, 3);
    EXPECT_EQ(p.Count(DrawOp::StartDoc), 1);
    EXPECT_EQ(p.Count(DrawOp::NewPage), 2);
    EXPECT_EQ(p.Count(DrawOp::EndDoc), 1);
    EXPECT_EQ(RowsOn(p, 1).size(), 42);
    EXPECT_EQ(RowsOn(p, 2).size(), 42);
    EXPECT_EQ(RowsOn(p, 3).size(), 16);
    EXPECT_EQ(RowsOn(p, 2).first(), "r43c0");
    EXPECT_EQ(RowsOn(p, 3).last(), "r100c0");
    for (int page = 1; page <= 3; ++page) {
        const DrawOp* label = p.FindText(QString("第%1/3页").arg(page), page);
        ASSERT_NE(label, nullptr) << page;
        EXPECT_NEAR(label->x1, (4 + 150) * mm, 0.01);
        EXPECT_NEAR(label->y1, (8 + 5) * mm, 0.01);
    }
    // The preview draws only the current page.
    engine.CurPage = 2;
    ASSERT_TRUE(engine.RenderReport(1.0));
    EXPECT_EQ(RowsOn(*preview.Shared(), 1), RowsOn(p, 2));
    EXPECT_EQ(preview.Count(DrawOp::NewPage), 0);
}

TEST_F(EngineTest, TableGeometryHeaderRowAndGridLines) {
    Write(
        "[Common2]\r\nLeftMargin=10\r\nTopMargin=20\r\nHFix=2\r\nVFix=4\r\nFirstRowPos=5,6\r\nRowDistance="
        "5\r\n"
        "BodySize=10\r\n[Table2]\r\nPrintColHeader=1\r\nPrintTableLine=1\r\nCol2=0,2000,1\r\nCol3=0,0,2\r\n");
    Start(2, MakeGrid(84));
    ASSERT_TRUE(Print());
    const Recording& p = *printers[0];
    EXPECT_EQ(engine.PageCount, 2);
    const double x0 = (5 + 10 - 2) * mm, y0 = (6 + 20 - 4) * mm, rd = 5 * mm;
    EXPECT_DOUBLE_EQ(engine.X0(), static_cast<float>(x0));
    for (int page = 1; page <= 2; ++page) {
        // The header row, bold, one row below the origin, on every page.
        const DrawOp* header = p.FindText("姓名", page);
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->bold);
        EXPECT_NEAR(header->x1, x0, 0.01);
        EXPECT_NEAR(header->y1, y0 + rd, 0.01);
        EXPECT_DOUBLE_EQ(header->fontSize, 10);
        const DrawOp* first = p.FindText(QString("r%1c0").arg((page - 1) * 42 + 1), page);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->bold);
        EXPECT_NEAR(first->y1, y0 + 2 * rd, 0.01);
        // Right-aligned: 100 twips from the column's right edge; centred at the grid's width.
        const QString c1 = QString("r%1c1").arg((page - 1) * 42 + 1);
        EXPECT_NEAR(p.FindText(c1, page)->x1, x0 + 1500 + 2000 - RecordingSurface::ModelWidth(c1, 10) - 100,
                    0.01);
        const QString c2 = QString("r%1c2").arg((page - 1) * 42 + 1);
        EXPECT_NEAR(p.FindText(c2, page)->x1, x0 + 3500 + (1500 - RecordingSurface::ModelWidth(c2, 10)) / 2,
                    0.01);

        // Grid lines frame the header row and 42 rows: 44 horizontal, 4 vertical.
        std::vector<DrawOp> horizontal, vertical;
        for (const DrawOp& l : p.Lines(page)) (l.y1 == l.y2 ? horizontal : vertical).push_back(l);
        ASSERT_EQ(horizontal.size(), 44u);
        ASSERT_EQ(vertical.size(), 4u);
        const double left = x0 - 50, top = y0 - (rd - RecordingSurface::ModelHeight(10)) / 2;
        const double tableWidth = 1500 + 2000 + 1500;
        EXPECT_NEAR(horizontal.front().y1, top + rd, 0.01);
        EXPECT_NEAR(horizontal.back().y1, top + 44 * rd, 0.01);
        EXPECT_NEAR(horizontal.front().x1, left, 0.01);
        EXPECT_NEAR(horizontal.front().x2, left + tableWidth + 50, 0.01);
        EXPECT_NEAR(vertical[1].x1, left + 1500, 0.01);
        EXPECT_NEAR(vertical[2].x1, left + 3500, 0.01);
        EXPECT_NEAR(vertical[3].x1, left + tableWidth + 50, 0.01);
        EXPECT_NEAR(vertical[0].y1, top + rd, 0.01);
        EXPECT_NEAR(vertical[0].y2, top + rd + 43 * rd, 0.01);
        // The header text sits centred between the first two lines.
        EXPECT_NEAR(header->y1 - horizontal[0].y1,
                    (horizontal[1].y1 - (header->y1 + RecordingSurface::ModelHeight(10))), 0.01);
    }
}

// More rows per page than the paper's height holds: a page takes only the rows above the paper's edge and
// the others go to the next pages; no row is lost or drawn below the edge.
TEST_F(EngineTest, RowsBeyondThePapersEdgeGoToTheNextPage) {
    struct Case {
        const char* layout;
        int rows, perPage;
    };
    const Case cases[] = {
        // Landscape A4 with the default layout's margins: 184 mm below the table origin hold 30 rows of
        // 6 mm, less the header row and the last row's rule.
        {"PrintManner=2\r\nTopMargin=10\r\nFirstRowPos=0,6\r\nRowDistance=6\r\nRowsPerPage=60", 105, 28},
        // Portrait, a larger row distance and no header row.
        {"TopMargin=8\r\nRowDistance=10\r\nRowsPerPage=42", 60, 27},
        // What fits stays as the user set it.
        {"RowsPerPage=20", 45, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const bool header = QString(c.layout).contains("PrintManner");
        Write(QStringLiteral("[Common9]\r\n%1\r\n[Table9]\r\nPrintColHeader=%2\r\n")
                  .arg(c.layout)
                  .arg(header ? 1 : 0));
        printers.clear();
        Start(9, MakeGrid(c.rows));
        ASSERT_TRUE(Print());
        EXPECT_EQ(engine.PageRows(), c.perPage);
        const int pages = (c.rows + c.perPage - 1) / c.perPage;
        EXPECT_EQ(engine.PageCount, pages);
        const Recording& p = *printers.back();
        const double paperHeight = engine.Layout.PrintHeight * mm;
        QStringList printed;
        for (int page = 1; page <= pages; ++page) {
            printed << RowsOn(p, page);
            for (const DrawOp& op : p.Texts(page))
                EXPECT_LE(op.y1 + RecordingSurface::ModelHeight(9), paperHeight) << op.text.toStdString();
            for (const DrawOp& l : p.Lines(page)) EXPECT_LE(std::max(l.y1, l.y2), paperHeight);
        }
        QStringList all;
        for (int r = 1; r <= c.rows; ++r) all << QString("r%1c0").arg(r);
        EXPECT_EQ(printed, all);
    }
}

TEST_F(EngineTest, LastShortPageRulesTheBlankRowsOnlyWithLeaveLine) {
    for (const bool leave : {false, true}) {
        Write(QString("[Table3]\r\nPrintTableLine=1\r\nPrintLeaveLine=%1\r\n").arg(leave ? 1 : 0));
        printers.clear();
        Start(3, MakeGrid(100));
        ASSERT_TRUE(Print());
        int horizontal = 0;
        for (const DrawOp& l : printers.back()->Lines(3)) horizontal += l.y1 == l.y2;
        // Without a header row the lines frame the rows only: 16 rows, or the 42 a page can hold.
        EXPECT_EQ(horizontal, leave ? 43 : 17) << leave;
    }
}

TEST_F(EngineTest, WithoutHeaderTheFirstDataRowTakesItsPlace) {
    Start(4, MakeGrid(3));
    ASSERT_TRUE(engine.RenderReport(1.0));
    EXPECT_EQ(preview.FindText("姓名"), nullptr);
    ASSERT_NE(preview.FindText("r1c0"), nullptr);
    EXPECT_NEAR(preview.FindText("r1c0")->y1, engine.Y0() + engine.RD(), 0.01);
    // Defaults: A4 page, 宋体 9 points, no lines, no footer.
    const auto starts = preview.Of(DrawOp::StartDoc);
    EXPECT_NEAR(starts.back().x2, 210 * mm, 0.01);
    EXPECT_NEAR(starts.back().y2, 297 * mm, 0.01);
    EXPECT_EQ(preview.FindText("r1c0")->fontName, "宋体");
    EXPECT_EQ(preview.FindText("r1c0")->fontSize, 9);
    EXPECT_TRUE(preview.Lines().empty());
}

// A list without rows is a report of one page: its title, column headers and footer, previewed and
// printed alike.
TEST_F(EngineTest, EmptyGridGivesOnePageWithTitleHeadersAndFooter) {
    Write(
        "[Common5]\r\nTitle=0,0,空表\r\nPrintName=1\r\nPrintDate=1\r\nPrintPage=1\r\nPagePos=150,5\r\n"
        "[Table5]\r\nPrintColHeader=1\r\nPrintTableLine=1\r\n");
    Start(5, MakeGrid(0));
    ASSERT_TRUE(engine.RenderReport(1.0));
    EXPECT_EQ(engine.PageCount, 1);
    EXPECT_EQ(engine.CurPage, 1);
    ASSERT_TRUE(Print());
    ASSERT_EQ(printers.size(), 1u);
    const Recording& p = *printers[0];
    EXPECT_EQ(p.Count(DrawOp::NewPage), 0);
    EXPECT_EQ(p.Count(DrawOp::EndDoc), 1);
    const QString date = QDate::currentDate().toString("yyyy-MM-dd");
    for (const Recording* r : std::initializer_list<const Recording*>{preview.Shared().get(), &p}) {
        for (const QString& text : {QString("远航公司-空表"), QString("姓名"), QString("部门"),
                                    QString("日期"), QString("第1/1页"), "打印日期:" + date})
            EXPECT_NE(r->FindText(text, 1), nullptr) << text.toStdString();
        // The header row is ruled; no empty data rows are.
        int horizontal = 0;
        for (const DrawOp& l : r->Lines(1)) horizontal += l.y1 == l.y2;
        EXPECT_EQ(horizontal, 2);
    }
}

TEST_F(EngineTest, TitleFollowsItsPositionCompanyNameAndUnderline) {
    struct Case {
        QString title;
        QString extra;
        QString printed;  // empty: no title
        bool centred;
    };
    const Case cases[] = {
        {"0,0,月报表", "PrintName=1\r\nPrintUnderLine=1\r\n", "远航公司-月报表", true},
        {"月报表", "", "月报表", true},
        {"10,5,月报表", "", "月报表", false},
        {"10,5", "", "", false},
    };
    for (const Case& c : cases) {
        Write("[Common6]\r\nTitle=" + c.title + "\r\nHeaderSize=14\r\nLeftMargin=10\r\nFirstRowPos=3,7\r\n" +
              c.extra + "[Table6]\r\nCol2=1,0,0\r\n");
        preview.Ops().clear();
        Start(6, MakeGrid(2, 3, 2000));
        ASSERT_TRUE(engine.RenderReport(1.0));
        const DrawOp* t = c.printed.isEmpty() ? nullptr : preview.FindText(c.printed);
        if (c.printed.isEmpty()) {
            EXPECT_EQ(preview.Texts().size(), 4u) << c.title.toStdString();  // the printed cells only
            continue;
        }
        ASSERT_NE(t, nullptr) << c.title.toStdString();
        EXPECT_TRUE(t->bold);
        EXPECT_EQ(t->fontSize, 14);
        EXPECT_EQ(t->underline, c.extra.contains("UnderLine"));
        if (c.centred) {
            // Centred over the printed columns (the second is not printed): table width 4000.
            EXPECT_NEAR(t->x1, engine.X0() + (4000 - RecordingSurface::ModelWidth(c.printed, 14)) / 2, 0.01);
            EXPECT_NEAR(t->y1, 8 * mm, 0.01);
        } else {
            EXPECT_NEAR(t->x1, (3 + 10 + 10) * mm, 0.01);
            EXPECT_NEAR(t->y1, (5 + 8) * mm, 0.01);  // without the first-row y
        }
        // Bold and underline do not leak into the table.
        EXPECT_FALSE(preview.FindText("r1c0")->bold);
        EXPECT_FALSE(preview.FindText("r1c0")->underline);
    }
}

TEST_F(EngineTest, AddedStringsLinesAndCustomItems) {
    Write(
        "[Common7]\r\nFirstRowPos=10,20\r\nIsCustom=1\r\nAddSize=12\r\nCustomSize=11\r\n"
        "[AddString7]\r\nStringRows=4\r\nString1=0,0,abc\r\nString2=0,1,abc\r\nString3=5,5,  spaced \r\n"
        "[AddLine7]\r\nLineRows=3\r\nLine1=10,20,100\r\nLine2=1,2,3,4\r\nLine3=5,5,5,5\r\n"
        "[CUSTOM7]\r\n部门=30,40,部门\r\n日期=30,50,日期:\r\n班组=30,60,班组：\r\n备注=30,70,\r\n不印=0,0,"
        "不印\r\n");
    Start(7, MakeGrid(1));
    engine.CustomKey = QStringList{"部门", "日期", "班组", "备注", "不印", "缺少"};
    engine.CustomValue = QVariantList{"生产部", "2024-05-01", "甲", "无"};
    ASSERT_TRUE(engine.RenderReport(1.0));

    // String1 at 0,0 prints nothing; String2 one millimetre below the first-row origin.
    const auto abc = preview.Texts();
    int abcCount = 0;
    for (const DrawOp& t : abc) abcCount += t.text == "abc";
    EXPECT_EQ(abcCount, 1);
    const DrawOp* s2 = preview.FindText("abc");
    EXPECT_NEAR(s2->x1, (10 + 4) * mm, 0.01);
    EXPECT_NEAR(s2->y1, (20 + 8 + 1) * mm, 0.01);
    EXPECT_EQ(s2->fontSize, 12);
    ASSERT_NE(preview.FindText("  spaced"), nullptr);  // added strings keep their leading blanks

    // Lines from the page corner; the coinciding one draws nothing.
    const auto lines = preview.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x1, 10 * mm, 0.01);
    EXPECT_NEAR(lines[0].y1, 20 * mm, 0.01);
    EXPECT_EQ(lines[0].x2, 0);
    EXPECT_EQ(lines[0].y2, 0);
    EXPECT_NEAR(lines[1].y2, 4 * mm, 0.01);

    const DrawOp* dept = preview.FindText("部门:生产部");
    ASSERT_NE(dept, nullptr);
    EXPECT_EQ(dept->fontSize, 11);
    EXPECT_NEAR(dept->x1, (10 + 4 + 30) * mm, 0.01);
    EXPECT_NEAR(dept->y1, (20 + 8 + 40) * mm, 0.01);
    EXPECT_NE(preview.FindText("日期:2024-05-01"), nullptr);  // a colon already there
    EXPECT_NE(preview.FindText("班组：:甲"), nullptr);        // a full-width colon still gets one
    EXPECT_NE(preview.FindText("无"), nullptr);               // an empty label: the value alone
    for (const DrawOp& t : preview.Texts()) EXPECT_FALSE(t.text.contains("不印"));
    EXPECT_TRUE(messages.empty());

    // With IsCustom off the grid pages print no custom item; a custom-only report prints them anyway.
    Write("[Common7]\r\n[CUSTOM7]\r\n部门=30,40,部门\r\n");
    preview.Ops().clear();
    engine.LoadLayout();
    ASSERT_TRUE(engine.RenderReport(1.0));
    EXPECT_EQ(preview.FindText("部门:生产部"), nullptr);
    engine.IsOnlyCustom = true;
    engine.LoadLayout();
    ASSERT_TRUE(engine.RenderReport(1.0));
    EXPECT_NE(preview.FindText("部门:生产部"), nullptr);
    EXPECT_EQ(engine.PageCount, 1);
}

TEST_F(EngineTest, FooterShowsAddressAndDateOneRowBelowAFullPage) {
    Write(
        "[Common8]\r\nPrintAddress=1\r\nPrintDate=1\r\nRowsPerPage=10\r\nFooterSize=8\r\n[Table8]"
        "\r\nPrintColHeader=1\r\n");
    Start(8, MakeGrid(3));
    ASSERT_TRUE(engine.RenderReport(1.0));
    const QString expected =
        "公司地址:北京市海淀区1号  打印日期:" + QDate::currentDate().toString("yyyy-MM-dd");
    const DrawOp* footer = preview.FindText(expected);
    ASSERT_NE(footer, nullptr);
    EXPECT_NEAR(footer->x1, engine.X0() - 50, 0.01);
    EXPECT_NEAR(footer->y1, engine.Y0() + (1 + 10 + 1) * engine.RD(), 0.01);
    EXPECT_EQ(footer->fontSize, 8);
}

// A custom item lower than the table moves the footer line below it, but never off the paper.
TEST_F(EngineTest, FooterGoesBelowLowCustomItemsAndStaysOnThePaper) {
    const QString date = "打印日期:" + QDate::currentDate().toString("yyyy-MM-dd");
    const struct {
        int itemMm;
        bool belowItem;
    } cases[] = {{150, true}, {294, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemMm);
        Write(QStringLiteral("[Common8]\r\nPrintDate=1\r\nRowsPerPage=10\r\nFooterSize=8\r\nIsCustom=1\r\n"
                             "[Table8]\r\nPrintColHeader=1\r\n[CUSTOM8]\r\n合计=30,%1,合计\r\n")
                  .arg(c.itemMm));
        preview.Ops().clear();
        Start(8, MakeGrid(3));
        engine.CustomKey = QStringList{"合计"};
        engine.CustomValue = QVariantList{"12"};
        ASSERT_TRUE(engine.RenderReport(1.0));
        const DrawOp* footer = preview.FindText(date);
        const DrawOp* item = preview.FindText("合计:12");
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_GT(footer->y1, engine.Y0() + (1 + 10 + 1) * engine.RD() - 0.01);
        EXPECT_LT(footer->y1 + engine.RD() / 2, preview.PaperHeight());
        if (c.belowItem) {
            EXPECT_GT(footer->y1, item->y1);
        }
    }
}

TEST_F(EngineTest, PreviewFontsFollowTheZoom) {
    Write("[Common9]\r\nBodySize=10\r\n");
    Start(9, MakeGrid(2));
    ASSERT_TRUE(engine.RenderReport(0.5));
    EXPECT_EQ(preview.FindText("r1c0")->fontSize, 5);
    EXPECT_DOUBLE_EQ(preview.PaperWidth(), 0.5 * static_cast<float>(210 * mm));
}

TEST_F(EngineTest, PrinterIsTurnedForTheJobAndPutBackAfterwards) {
    Write("[Common10]\r\nPrintManner=2\r\n");
    Start(10, MakeGrid(50));
    RecordingSurface* p = nullptr;  // lives with the engine until its next print
    SetPrinterOpener([&p](const PrinterRequest& request) {
        // The printer is asked for the layout's paper, portrait.
        EXPECT_DOUBLE_EQ(request.paperWidthMm, 210);
        EXPECT_DOUBLE_EQ(request.paperHeightMm, 297);
        auto s = std::make_unique<RecordingSurface>(true);
        s->SetFontSize(12);
        s->SetFontName("Old Font");
        p = s.get();
        return std::unique_ptr<DrawSurface>(std::move(s));
    });
    ASSERT_TRUE(Print());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Shared()->orientationAtStartDoc,
              std::vector<QPageLayout::Orientation>{QPageLayout::Landscape});
    EXPECT_EQ(p->Orientation(), QPageLayout::Portrait);
    EXPECT_EQ(p->FontSize(), 12);
    EXPECT_EQ(p->Font().family(), "Old Font");
    EXPECT_EQ(p->FindText("r1c0")->fontName, "宋体");
}

TEST_F(EngineTest, FailureIsReportedAndTheDocumentCancelled) {
    Start(11, MakeGrid(50));
    SetPrinterOpener([this](const PrinterRequest&) {
        auto s = std::make_unique<RecordingSurface>(true);
        s->FailOnNextDraw("纸张用完");
        printers.push_back(s->Shared());
        return std::unique_ptr<DrawSurface>(std::move(s));
    });
    EXPECT_FALSE(Print());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "抱歉!打印未成功\n\n纸张用完");
    EXPECT_EQ(messages[0].buttons, vbExclamation);
    EXPECT_EQ(messages[0].title, "提示");
    EXPECT_EQ(printers.back()->Count(DrawOp::KillDoc), 1);
    EXPECT_EQ(printers.back()->Count(DrawOp::EndDoc), 0);

    preview.FailOnNextDraw("坏了");
    EXPECT_FALSE(engine.RenderReport(1.0));
    EXPECT_EQ(messages.back().prompt, "抱歉!预览未成功\n\n坏了");
    // The window goes on: the next drawing works.
    EXPECT_TRUE(engine.RenderReport(1.0));
}

TEST_F(EngineTest, ColumnsWithoutWidthStayOffThePaper) {
    // The lists keep their record id in a column of width 0.
    Write("[Table2]\r\nPrintColHeader=1\r\nPrintTableLine=1\r\n");
    TableGrid g = MakeGrid(2, 3);
    g.SetColWidth(1, 0);
    Start(2, g);
    ASSERT_TRUE(Print());
    const Recording& p = *printers[0];
    EXPECT_EQ(engine.Layout.TableWidth, 3000);
    EXPECT_EQ(p.FindText("部门", 1), nullptr);
    EXPECT_EQ(p.FindText("r1c1", 1), nullptr);
    ASSERT_NE(p.FindText("r1c2", 1), nullptr);
    EXPECT_NEAR(p.FindText("r1c2", 1)->x1, engine.X0() + 1500, 0.01);
    int vertical = 0;
    for (const DrawOp& l : p.Lines(1)) vertical += l.x1 == l.x2;
    EXPECT_EQ(vertical, 3);  // left edge, between the two printed columns, right edge

    // A width the layout gives it prints the column.
    Write("[Table2]\r\nCol2=0,800,0\r\n");
    engine.ReadLayoutAgain();
    EXPECT_TRUE(engine.Layout.ColPrinted[1]);
    EXPECT_EQ(engine.Layout.TableWidth, 3800);
}

TEST_F(EngineTest, CellTextStaysInsideItsCell) {
    Write("[Table2]\r\nPrintColHeader=1\r\nPrintTableLine=1\r\n");
    TableGrid g = MakeGrid(3, 3);
    const QString longText = QString("北京市海淀区中关村大街一百二十三号院").repeated(2);
    g.SetTextMatrix(1, 0, longText);  // far too wide: cut, ending in "…"
    g.SetTextMatrix(2, 0, "短");      // fits: whole
    g.SetTextMatrix(3, 2, longText);  // last column: must not run off the table either
    Start(2, g);
    ASSERT_TRUE(Print());
    const Recording& p = *printers[0];
    const double x0 = engine.X0();
    bool sawCut = false;
    for (const DrawOp& t : p.Texts(1)) {
        EXPECT_NE(t.text, longText);
        if (t.text.endsWith("…")) {
            sawCut = true;
            EXPECT_TRUE(longText.startsWith(t.text.chopped(1))) << t.text.toStdString();
            const double right = t.x1 + RecordingSurface::ModelWidth(t.text, t.fontSize);
            const double cellEnd = t.x1 < x0 + 1500 ? x0 + 1500 : x0 + 4500;
            EXPECT_LE(right, cellEnd) << t.text.toStdString();
        }
    }
    EXPECT_TRUE(sawCut);
    EXPECT_NE(p.FindText("短", 1), nullptr);
    EXPECT_NE(p.FindText("r3c1", 1), nullptr);
}

// A printout to a PDF file that cannot be written whole (a full disk, a file-size limit, a folder the user
// may not write to) is told to the user, not left as an empty or cut-off file without a word.
TEST_F(EngineTest, APdfThatCannotBeWrittenWholeIsTold) {
    Write("[Common5]\r\nRowsPerPage=40\r\n[Table5]\r\nPrintColHeader=1\r\n");
    const QString pdf = folder.Path("out.pdf");
    SetPrinterOpener([&](const PrinterRequest& r) { return OpenPdfFile(pdf, r); });

    // Whole: no message, and the file ends as a PDF does.
    Start(5, MakeGrid(100));
    ASSERT_TRUE(Print());
    EXPECT_TRUE(messages.empty()) << messages.front().prompt.toStdString();
    ASSERT_TRUE(PrinterSurface::FileComplete(pdf, true));
    ASSERT_TRUE(QFile::remove(pdf));

    // Writes beyond a size limit fail as on a full disk (the signal such a write raises is ignored, as the
    // program's writes then see the error).
    for (const rlim_t limit : {rlim_t(0), rlim_t(3000)}) {
        SCOPED_TRACE(limit);
        messages.clear();
        rlimit keep{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &keep), 0);
        const auto keepSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = keep;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool printed = Print();
        setrlimit(RLIMIT_FSIZE, &keep);
        std::signal(SIGXFSZ, keepSignal);
        EXPECT_FALSE(printed);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].prompt.startsWith("抱歉!打印未成功")) << messages[0].prompt.toStdString();
        EXPECT_TRUE(messages[0].prompt.contains("没有写完整")) << messages[0].prompt.toStdString();
        EXPECT_TRUE(messages[0].prompt.contains(pdf)) << messages[0].prompt.toStdString();
        EXPECT_FALSE(PrinterSurface::FileComplete(pdf, true));
    }

    // A folder the user may not write to (root may write anywhere).
    if (geteuid() != 0) {
        messages.clear();
        const QString locked = folder.Path("locked");
        ASSERT_TRUE(QDir().mkpath(locked));
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        const QString inLocked = locked + "/out.pdf";
        SetPrinterOpener([&](const PrinterRequest& r) { return OpenPdfFile(inLocked, r); });
        EXPECT_FALSE(Print());
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].prompt.contains(inLocked)) << messages[0].prompt.toStdString();
    }
}

// A printout to a file that fails on its way (a size limit reached at a page break or at its end, a full
// disk, a read-only earlier file) tells the file text with the system's reason, leaves no file of its own,
// and a file that was there under the chosen name before stays byte for byte.
TEST_F(EngineTest, AFailedPrintoutToAFileLeavesNoFileAndKeepsTheOneBefore) {
    Write("[Common5]\r\nRowsPerPage=40\r\n[Table5]\r\nPrintColHeader=1\r\n");
    const QString dir = folder.Path("prints");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString pdf = dir + "/out.pdf";
    SetPrinterOpener([&](const PrinterRequest& r) { return OpenPdfFile(pdf, r); });
    Start(5, MakeGrid(2000, 5));  // fifty pages
    ASSERT_TRUE(Print());
    ASSERT_TRUE(messages.empty()) << messages.front().prompt.toStdString();
    const qint64 whole = QFileInfo(pdf).size();
    ASSERT_GT(whole, 100000);
    ASSERT_TRUE(QFile::remove(pdf));

    // Each failure tells the system's reason, as the export does.
    const QString told =
        "抱歉!打印未成功\n\n文件没有写完整（文件超过了系统允许的大小），打印的内容没有保存：" + pdf;
    const QString readOnlyTold =
        "抱歉!打印未成功\n\n文件无法写入（没有写入权限），打印的内容没有保存：" + pdf;
    const QString fullTold = "抱歉!打印未成功\n\n文件没有写完整（磁盘空间不足），打印的内容没有保存：" + pdf;
    const QByteArray before = "%PDF-1.4\n% an earlier printout\n%%EOF\n";
    // A limit a few bytes in, at the first pages' breaks, half-way, and just short of the end.
    for (const rlim_t limit :
         {rlim_t(0), rlim_t(3000), rlim_t(whole / 5), rlim_t(whole / 2), rlim_t(whole - 100)}) {
        for (const bool existed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << (existed ? ", file there before" : ""));
            if (existed) {
                QFile f(pdf);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(before), before.size());
            }
            const QString report = InChild([&]() -> QString {
                rlimit small{};
                getrlimit(RLIMIT_FSIZE, &small);
                small.rlim_cur = limit;
                std::signal(SIGXFSZ, SIG_IGN);
                if (setrlimit(RLIMIT_FSIZE, &small) != 0) return "no limit";
                messages.clear();
                const bool printed = Print();
                QStringList said;
                for (const printtest::Shown& m : messages) said << m.prompt;
                return (printed ? "printed|" : "failed|") + said.join("\n--\n");
            });
            EXPECT_EQ(report, "failed|" + told);
            const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (existed) {
                EXPECT_EQ(left, QStringList{"out.pdf"});
                EXPECT_EQ(Bytes(pdf), before);
                ASSERT_TRUE(QFile::remove(pdf));
            } else {
                EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
            }
        }
    }

    // A file nobody may write (read-only for the superuser too) is not replaced through its folder.
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(before), before.size());
        f.close();
        const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        ASSERT_TRUE(QFile::setPermissions(pdf, readOnly));
        messages.clear();
        EXPECT_FALSE(Print());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].prompt, readOnlyTold);
        EXPECT_EQ(Bytes(pdf), before);
        EXPECT_FALSE(QFileInfo(pdf).permissions() &
                     (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"out.pdf"});
        QFile::setPermissions(pdf, readOnly | QFile::WriteOwner);
        ASSERT_TRUE(QFile::remove(pdf));
    }

    // A full disk: a small file system with little room left (needs the right to mount one).
    const QString report = InChild([&]() -> QString {
        if (::unshare(CLONE_NEWNS) != 0) return "skip";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip";
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=1m") != 0) return "skip";
        QFile old(pdf);
        if (!old.open(QIODevice::WriteOnly) || old.write(before) != before.size()) return "cannot write";
        old.close();
        QFile filler(dir + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return "no filler";
        const QByteArray block(4096, 'x');
        for (qint64 room = 1024 * 1024 - whole / 2; room > 0 && filler.write(block) == block.size();
             room -= 4096) {
        }
        messages.clear();
        const bool printed = Print();
        QStringList said;
        for (const printtest::Shown& m : messages) said << m.prompt;
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        return QStringList{printed ? "printed" : "failed", said.join("\n--\n"), left.join(","),
                           Bytes(pdf) == before ? "kept" : "changed"}
            .join("|");
    });
    if (report == "skip") GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(report, "failed|" + fullTold + "|filler,out.pdf|kept");
}

// A printout to a file killed half way (SIGKILL) leaves its hidden file; the next printout into that
// folder removes it and writes its own whole.
TEST_F(EngineTest, APrintoutKilledHalfWayLeavesNothingOnceTheFolderIsPrintedIntoAgain) {
    Write("[Common5]\r\nRowsPerPage=40\r\n[Table5]\r\nPrintColHeader=1\r\n");
    const QString dir = folder.Path("prints");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString pdf = dir + "/out.pdf";
    SetPrinterOpener([&](const PrinterRequest& r) { return OpenPdfFile(pdf, r); });
    Start(5, MakeGrid(2000, 5));  // fifty pages
    const auto scratch = [&] {
        return QDir(dir).entryInfoList({".printout-*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    for (const qint64 point : {qint64(0), qint64(50000)}) {
        SCOPED_TRACE(testing::Message() << "killed at " << point << " bytes");
        // The watcher kills the child once the hidden file has grown that far. On a busy machine the
        // printout may end before the watcher gets its turn; that child is not the case looked for, so its
        // file goes and another child prints.
        QString report;
        for (int attempt = 0; attempt < 50; ++attempt) {
            report = InChild([&]() -> QString {
                std::thread watch([&] {
                    for (;;) {
                        const auto files = scratch();
                        if (!files.isEmpty() && files[0].size() >= point) ::kill(::getpid(), SIGKILL);
                        ::sched_yield();
                    }
                });
                watch.detach();
                Print();
                return "printed";
            });
            if (report != QLatin1String("printed")) break;
            ASSERT_TRUE(QFile::remove(pdf));
        }
        EXPECT_EQ(report, QStringLiteral("child ended with status %1").arg(SIGKILL));
        ASSERT_EQ(scratch().size(), 1);
        ASSERT_FALSE(QFileInfo::exists(pdf));

        messages.clear();
        ASSERT_TRUE(Print());
        EXPECT_TRUE(messages.empty()) << messages.front().prompt.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"out.pdf"});
        EXPECT_TRUE(PrinterSurface::FileComplete(pdf, true));
        ASSERT_TRUE(QFile::remove(pdf));
    }
}

// An empty list whose layout draws nothing at all still prints its one page to the file, and that file is
// checked like any other: cut by a size limit, it is told and not left behind.
TEST_F(EngineTest, APrintoutThatDrawsNothingStillMakesAndChecksItsFile) {
    Write("[Common7]\r\nPrintDate=0\r\nPrintPage=0\r\n");
    const QString dir = folder.Path("prints");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString pdf = dir + "/blank.pdf";
    SetPrinterOpener([&](const PrinterRequest& r) { return OpenPdfFile(pdf, r); });
    Start(7, MakeGrid(0));
    ASSERT_TRUE(Print());
    EXPECT_TRUE(messages.empty()) << messages.front().prompt.toStdString();
    EXPECT_EQ(engine.PageCount, 1);
    ASSERT_TRUE(PrinterSurface::FileComplete(pdf, true));
    QProcess info;
    info.start("/usr/bin/pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("\\nPages: +1\\n")));
    ASSERT_TRUE(QFile::remove(pdf));

    const QString report = InChild([&]() -> QString {
        rlimit none{};
        getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) return "no limit";
        messages.clear();
        const bool printed = Print();
        return (printed ? "printed|" : "failed|") + (messages.empty() ? QString() : messages[0].prompt);
    });
    EXPECT_EQ(
        report,
        "failed|抱歉!打印未成功\n\n文件没有写完整（文件超过了系统允许的大小），打印的内容没有保存：" + pdf);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}
