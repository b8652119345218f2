#include <QFile>

#include "ReportFixture.h"
#include "ini/Ini.h"
#include "library/DefaultLayout.h"
#include "library/LayoutFile.h"

using namespace olvaster;
using printtest::MakeGrid;

namespace {

struct DefaultLayoutTest : printtest::ReportTest {
    PrintLayout Read(int mode, const TableGrid& g) {
        return ReadLayout(ini, ReadSectionNames(mode), &g, false);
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
    EXPECT_FLOAT_EQ(l.ColWidths[2], (2 * 2 + 4) * 9 * 10 + 120);  // two full-width characters and 4 blanks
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
