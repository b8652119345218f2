#include <QFile>

#include "ReportFixture.h"
#include "ini/Ini.h"
#include "library/DefaultLayout.h"
#include "library/DrawSurface.h"
#include "library/LayoutFile.h"
#include "library/PrinterChoice.h"

using namespace olvaster;
using printtest::MakeGrid;

namespace {

LayoutDefaults Defaults(LayoutDefaults d, bool landscape) {
    d.Landscape = landscape;
    return d;
}

// A grid that counts how many of its cells below the header row are read.
class CountingGrid : public GridSource {
public:
    explicit CountingGrid(const TableGrid& grid) : grid_(grid) {}
    int Cols() const override { return grid_.Cols(); }
    int Rows() const override { return grid_.Rows(); }
    int FixedRows() const override { return grid_.FixedRows(); }
    double ColWidth(int col) const override { return grid_.ColWidth(col); }
    QString TextMatrix(int row, int col) const override {
        if (row > 0) ++reads;
        return grid_.TextMatrix(row, col);
    }
    mutable long long reads = 0;

private:
    const TableGrid& grid_;
};

struct DefaultLayoutTest : printtest::ReportTest {
    PrintLayout Read(int mode, const TableGrid& g) {
        return ReadLayout(ini, ReadSectionNames(mode), &g, false);
    }
    // Twips a text takes on a PDF printout in the default layout's font.
    double Printed(const QString& text, double points, bool bold = false) {
        std::unique_ptr<DrawSurface> pdf = OpenPdfFile(folder.Path("measure.pdf"), PrinterRequest());
        pdf->SetFontName(QStringLiteral("宋体"));
        pdf->SetFontSize(points);
        pdf->SetFontBold(bold);
        return pdf->TextWidth(text);
    }
};

}  // namespace

TEST_F(DefaultLayoutTest, ColumnsThatFitKeepTheGridsWidthsAndHiddenOnesStayOff) {
    Write("[QUELVIXSET]\r\nPORTCOM=1\r\n");
    TableGrid g = MakeGrid(3, 4);
    g.SetColWidth(2, 0);        // a hidden key column
    g.SetTextMatrix(0, 3, "");  // a captionless filler column
    LayoutDefaults d;
    d.Title = "假期表";
    ASSERT_TRUE(WriteMissingLayout(ini, 3, d, &g));
    const PrintLayout l = Read(3, g);
    EXPECT_EQ(l.PrintManner, 1);
    EXPECT_EQ(l.BodySize, 9);
    EXPECT_TRUE(l.PrintColHeader && l.PrintTableLine && l.PrintName && l.PrintDate && l.PrintPage);
    EXPECT_EQ(l.TitleSpec, "0,0,假期表");
    EXPECT_EQ(l.ColPrinted, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(l.TableWidth, 3000);
    EXPECT_TRUE(CutColumns(l, &g).isEmpty());
    // The footer line and the page label fit on the paper.
    EXPECT_LE(l.TopMargin + l.FirstRowY + (l.RowsPerPage + 2) * l.RowDistance + 5, l.PrintHeight);
    EXPECT_EQ(l.PageY, l.FirstRowY + (l.RowsPerPage + 2) * l.RowDistance);
}

TEST_F(DefaultLayoutTest, ColumnsTooWideShrinkWithTheirFontUntilTheyFit) {
    const TableGrid g = MakeGrid(3, 30, 1500);  // 45,000 twips, about 794 mm
    LayoutDefaults d;
    d.Landscape = true;
    ASSERT_TRUE(WriteMissingLayout(ini, 4, d, &g));
    const PrintLayout l = Read(4, g);
    EXPECT_EQ(l.PrintManner, 2);
    EXPECT_FLOAT_EQ(l.PrintWidth, 297);
    EXPECT_LT(l.BodySize, 9);
    EXPECT_LE(l.TableWidth, (297 - 2 * kDefaultMarginMm) * kTwipsPerMm);
    EXPECT_TRUE(CutColumns(l, &g).isEmpty());
    // The columns keep their proportion to the font: as wide as the grid's at the grid's 9 points.
    EXPECT_LE(l.ColWidths[0], 1500.0 * l.BodySize / 9);
}

TEST_F(DefaultLayoutTest, ALastColumnStretchedOverTheWindowTakesItsCaptionsWidth) {
    TableGrid g = MakeGrid(1, 3);
    g.SetTextMatrix(0, 2, "备注    ");
    g.SetColWidth(2, 60000);  // the list stretched it over the window
    ASSERT_TRUE(WriteMissingLayout(ini, 5, {}, &g));
    const PrintLayout l = Read(5, g);
    EXPECT_EQ(l.BodySize, 9);  // nothing had to shrink
    EXPECT_FLOAT_EQ(l.ColWidths[0], 1500);
    // The caption with its blanks, bold, and a gap on both sides.
    EXPECT_NEAR(l.ColWidths[2], Printed("备注    ", 9, true) + 120, 1.5);
}

// Columns are measured in the font they print in: Latin letters and digits are wider than half a
// full-width character, and a text the grid shows gets its whole width where the paper has it.
TEST_F(DefaultLayoutTest, TextsAreMeasuredInThePrintingFont) {
    const QString latin = QStringLiteral("Order 2026-1204-0087 WWW MMM 100%");
    const QString loaded = QStringLiteral("2026-12-12 10:00:00");
    TableGrid g = MakeGrid(2, 3, 480);
    g.SetTextMatrix(1, 1, latin);
    g.SetTextMatrix(2, 2, loaded);
    ASSERT_TRUE(WriteMissingLayout(ini, 7, {}, &g));
    const PrintLayout l = Read(7, g);
    EXPECT_EQ(l.BodySize, 9);
    // More than half an em a character, which is what they were once given.
    ASSERT_GT(Printed(latin, 9), latin.size() * 90.0);
    EXPECT_GE(l.ColWidths[1], Printed(latin, 9) + 100);
    EXPECT_GE(l.ColWidths[2], Printed(loaded, 9) + 100);
    EXPECT_TRUE(CutColumns(l, &g).isEmpty());
}

// A layout first made from an empty list gives each column room for what its field can hold (within the
// paper), not for the rows of the moment: later texts print whole. Fixed forms come first.
TEST_F(DefaultLayoutTest, AnEmptyListGetsRoomForWhatItsColumnsCanHold) {
    TableGrid g = MakeGrid(0, 4, 480);
    g.SetTextMatrix(0, 0, "提取时间");
    g.SetTextMatrix(0, 1, "事由");
    g.SetTextMatrix(0, 2, "批准人");
    g.SetTextMatrix(0, 3, "金额");
    LayoutDefaults d;
    d.Landscape = true;
    d.Holds = {{"提取时间", 0, "0000-00-00 00:00:00"}, {"事由", 50, {}}, {"批准人", 20, {}}};
    ASSERT_TRUE(WriteMissingLayout(ini, 8, d, &g));
    const PrintLayout l = Read(8, g);
    const QString reason = QStringLiteral("周末赶工处理客户紧急订单") + QStringLiteral("并且加班到深夜完成");
    EXPECT_GE(l.ColWidths[0], Printed("2026-12-12 10:00:00", 9) + 100);
    EXPECT_GE(l.ColWidths[1], Printed(reason, 9) + 100);
    EXPECT_GE(l.ColWidths[1], Printed(QStringLiteral("WWW MMM 100% Order 2026-1204"), 9) + 100);
    EXPECT_GE(l.ColWidths[2], Printed(QStringLiteral("王经理"), 9) + 100);
    EXPECT_FLOAT_EQ(l.ColWidths[3], 480);  // no field named: the grid's width
    EXPECT_LE(l.TableWidth, (297 - 2 * kDefaultMarginMm) * kTwipsPerMm);

    // In portrait the paper has less to spare: the form still gets its room, the reason what is left.
    ASSERT_TRUE(WriteMissingLayout(ini, 9, Defaults(d, false), &g));
    const PrintLayout p = Read(9, g);
    EXPECT_GE(p.ColWidths[0], Printed("2026-12-12 10:00:00", 9) + 100);
    EXPECT_GE(p.ColWidths[1], Printed(QStringLiteral("周末赶工处理客户紧急订单"), 9) + 100);
    EXPECT_LE(p.TableWidth, (210 - 2 * kDefaultMarginMm) * kTwipsPerMm);
    EXPECT_TRUE(CutColumns(p, &g).isEmpty());
}

TEST_F(DefaultLayoutTest, ExistingSectionsAreLeftAsTheyAre) {
    const QByteArray before = "[Common6]\r\nBodySize=12\r\n[CUSTOM6]\r\nA=1,1,甲\r\n";
    folder.WriteFile("File/ZUZA.ini", before);
    LayoutDefaults d;
    d.Custom = {{"A", "2,2,乙"}, {"B", "3,3,丙"}};
    const TableGrid g = MakeGrid(1);
    ASSERT_TRUE(WriteMissingLayout(ini, 6, d, &g));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_EQ(ini::Sections(ini), (QStringList{"Common6", "CUSTOM6", "Table6"}));
    EXPECT_EQ(ini::ReadString(ini, "CUSTOM6", "B"), "");

    // A file that cannot be written is said so.
    QString error;
    EXPECT_FALSE(WriteMissingLayout(folder.Path("no/such/ZUZA.ini"), 6, d, &g, &error));
    EXPECT_FALSE(error.isEmpty());
}

// One long text on screen when the layout is made takes what the paper has to spare only after every
// other text column has room for a short text of its field: a name or a department printed later is not
// cut to a character or two.
TEST_F(DefaultLayoutTest, OneLongTextLeavesTheOtherColumnsRoomForShortTexts) {
    const QStringList captions = {"员工编号",     "姓名",     "开始日期", "开始时间",
                                  "是否复核刷卡", "复核日期", "复核时间", "加班小时数",
                                  "事由",         "批准人",   "部门"};
    LayoutDefaults d;
    d.Landscape = true;
    d.Holds = {{"员工编号", 10, {}},
               {"姓名", 20, {}},
               {"部门", 50, {}},
               {"事由", 50, {}},
               {"批准人", 20, {}},
               {"开始日期", 0, "0000-00-00"},
               {"复核日期", 0, "0000-00-00"},
               {"开始时间", 0, "00:00"},
               {"复核时间", 0, "00:00"}};
    TableGrid g(2, static_cast<int>(captions.size()));
    for (int c = 0; c < captions.size(); ++c) {
        g.SetColWidth(c, 1000);
        g.SetTextMatrix(0, c, captions[c]);
    }
    const QString longReason = QString(50, QChar(0x56FD));
    g.SetTextMatrix(1, 8, longReason);
    ASSERT_TRUE(WriteMissingLayout(ini, 10, d, &g));
    const PrintLayout l = Read(10, g);
    const struct {
        int col;
        QString text;
    } later[] = {{0, "00001234"}, {1, "欧阳明月"}, {9, "王经理"}, {10, "生产一车间"}};
    for (const auto& t : later)
        EXPECT_GE(l.ColWidths[t.col], Printed(t.text, l.BodySize) + 100) << t.text.toStdString();
    // The long text still has the rest of the paper: more than a short text's room.
    EXPECT_GE(l.ColWidths[8], Printed(QString(20, QChar(0x56FD)), l.BodySize) + 100);
    EXPECT_LE(l.TableWidth, (297 - 2 * kDefaultMarginMm) * kTwipsPerMm);
}

// A long list's first layout reads each of its cells once and is sized by the widest of them all: its
// columns are as wide as those of a short list showing the same texts, among them a wide one on its first
// page, one a single row deep in the list holds and one on its last row.
TEST_F(DefaultLayoutTest, ALongListsLayoutReadsEachCellOnceAndFitsItsWidestTexts) {
    QStringList captions = {"员工编号", "姓名", "日期", "备注"};
    for (int c = 0; c < 12; ++c) captions << QStringLiteral("计数%1").arg(c);
    const int cols = static_cast<int>(captions.size());
    LayoutDefaults d;
    d.Landscape = true;
    d.Holds = {{"员工编号", 10, {}}, {"姓名", 20, {}}, {"日期", 0, "0000-00-00"}, {"备注", 50, {}}};
    const QString firstPage = QStringLiteral("WWW MMM 100% 2026");
    const QString deep = QStringLiteral("年底盘点加班核对报表");
    const QString lastRow = QStringLiteral("88888888");
    // Rows of texts as wide whatever their number.
    const auto make = [&](int rows) {
        TableGrid g(rows + 1, cols);
        for (int c = 0; c < cols; ++c) {
            g.SetColWidth(c, 800);
            g.SetTextMatrix(0, c, captions[c]);
        }
        for (int r = 1; r <= rows; ++r) {
            g.SetTextMatrix(r, 0, QStringLiteral("E%1").arg(r / 31 % 10000, 4, 10, QChar('0')));
            g.SetTextMatrix(r, 1, QStringLiteral("员工%1").arg(r / 31 % 90 + 10));
            g.SetTextMatrix(r, 2, QStringLiteral("2026-03-%1").arg(r % 31 + 1, 2, 10, QChar('0')));
            g.SetTextMatrix(r, 3, QStringLiteral("病假"));
            for (int c = 4; c < cols; ++c) g.SetTextMatrix(r, c, QString::number(r % 9));
        }
        g.SetTextMatrix(7, 1, firstPage);
        g.SetTextMatrix(rows / 2 + 17, 3, deep);
        g.SetTextMatrix(rows, cols - 1, lastRow);
        return g;
    };
    struct Made {
        long long reads;
        PrintLayout layout;
    };
    int mode = 20;
    const auto layoutOf = [&](int rows) {
        const TableGrid g = make(rows);
        const CountingGrid counted(g);
        EXPECT_TRUE(WriteMissingLayout(ini, ++mode, d, &counted));
        return Made{counted.reads, Read(mode, g)};
    };
    const Made shorter = layoutOf(1000);
    const Made longer = layoutOf(100000);
    EXPECT_EQ(shorter.reads, 1000LL * cols);
    EXPECT_EQ(longer.reads, 100000LL * cols);
    EXPECT_EQ(longer.layout.BodySize, shorter.layout.BodySize);
    EXPECT_EQ(longer.layout.ColWidths, shorter.layout.ColWidths);
    EXPECT_GE(longer.layout.ColWidths[1], Printed(firstPage, longer.layout.BodySize) + 100);
    EXPECT_GE(longer.layout.ColWidths[3], Printed(deep, longer.layout.BodySize) + 100);
    EXPECT_GE(longer.layout.ColWidths[cols - 1], Printed(lastRow, longer.layout.BodySize) + 100);
}
