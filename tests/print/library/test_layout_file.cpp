#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFileInfo>

#include "library/LayoutFile.h"
#include "library/TableGrid.h"
#include "support/TestFolder.h"

using namespace olvaster;

namespace {

struct LayoutFileTest : ::testing::Test {
    testsupport::TempProgramFolder folder;
    QString ini = folder.IniPath();
    void Write(const QString& text) { folder.WriteFile("File/ZUZA.ini", text.toUtf8()); }
    PrintLayout Read(int mode, const GridSource* grid = nullptr, bool onlyCustom = false) {
        return ReadLayout(ini, ReadSectionNames(mode), grid, onlyCustom);
    }
};

void ExpectDefaults(const PrintLayout& l) {
    EXPECT_FLOAT_EQ(l.PrintWidth, 210);
    EXPECT_FLOAT_EQ(l.PrintHeight, 297);
    EXPECT_FLOAT_EQ(l.LeftMargin, 4);
    EXPECT_FLOAT_EQ(l.TopMargin, 8);
    EXPECT_FLOAT_EQ(l.HFix, 0);
    EXPECT_FLOAT_EQ(l.VFix, 0);
    EXPECT_EQ(l.RowsPerPage, 42);
    EXPECT_FLOAT_EQ(l.RowDistance, 6);
    EXPECT_EQ(l.HeaderSize, 11);
    EXPECT_EQ(l.BodySize, 9);
    EXPECT_EQ(l.FooterSize, 9);
    EXPECT_EQ(l.AddSize, 9);
    EXPECT_EQ(l.CustomSize, 9);
    EXPECT_EQ(l.PFontName, "宋体");
    EXPECT_TRUE(l.TitleSpec.isEmpty());
    EXPECT_FALSE(l.PrintName || l.PrintAddress || l.PrintDate || l.PrintUnderLine || l.PrintPage ||
                 l.IsCustom);
    EXPECT_FALSE(l.PrintColHeader || l.PrintTableLine || l.PrintLeaveLine);
    EXPECT_EQ(l.FirstRowX, 0);
    EXPECT_EQ(l.PageY, 0);
}

}  // namespace

TEST(SplitPos, SplitsPositionsAndPlacedItems) {
    struct Case {
        QString text;
        float x, y;
        QString rest;
    };
    const Case cases[] = {
        {"abc", 0, 0, "abc"},
        {"  公司报表  ", 0, 0, "公司报表"},
        {"10,5", 10, 5, ""},
        {"10,5,", 10, 5, ""},
        {"12.5,-3,a, b ,c", 12.5f, -3, "a, b ,c"},
        {" 3 , 4 ,  t ", 3, 4, "  t "},
        {",,x", 0, 0, "x"},
        {"abc,7x,z", 0, 7, "z"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        float x = 99, y = 99;
        QString rest = "old";
        SplitPos(c.text, x, y, rest);
        EXPECT_FLOAT_EQ(x, c.x) << c.text.toStdString();
        EXPECT_FLOAT_EQ(y, c.y) << c.text.toStdString();
        EXPECT_EQ(rest, c.rest) << c.text.toStdString();
    }
    float x1, y1, x2, y2;
    SplitLine("10,20,100", x1, y1, x2, y2);  // the rest "100" holds no comma: the end is the corner
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({10, 20, 0, 0}));
    SplitLine("1,2,3,4,5", x1, y1, x2, y2);
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({1, 2, 3, 4}));
}

TEST(SectionNames, WordThenNumberKeepingTheSign) {
    const SectionNames s = ReadSectionNames(3);
    EXPECT_EQ(QStringList({s.Common, s.Table, s.AddString, s.AddLine, s.Custom}),
              QStringList({"Common3", "Table3", "AddString3", "AddLine3", "CUSTOM3"}));
    EXPECT_EQ(ReadSectionNames(-2).Common, "Common-2");
}

TEST_F(LayoutFileTest, MissingFileAndMissingSectionGiveTheDefaults) {
    ExpectDefaults(Read(7));  // no file at all
    Write("[Common3]\r\nPrintWidth=100\r\n[QUELVIXSET]\r\nPORTCOM=1\r\n");
    ExpectDefaults(Read(7));
    EXPECT_FLOAT_EQ(Read(3).PrintWidth, 100);
}

TEST_F(LayoutFileTest, ReadsEveryKeyForm) {
    Write(
        "[Common5]\r\n"
        "PrintWidth=148\r\nPrintHeight=210\r\nPrintManner=2\r\nHFix=1.5\r\nVFix=-2\r\nLeftMargin=10\r\n"
        "TopMargin=12.5\r\nRowsPerPage=30\r\nRowDistance=7.5\r\nHeaderSize=16\r\nBodySize=10\r\nFooterSize="
        "8\r\n"
        "AddSize=12\r\nCustomSize=14\r\nPrintName=1\r\nPrintAddress=-1\r\nPrintDate=0.5\r\nPrintUnderLine="
        "1\r\n"
        "PrintPage=1\r\nIsCustom=1\r\nPFontName=黑体\r\nFirstRowPos=12.5,20\r\nPagePos=150,280,ignored\r\n"
        "Title=0,0,考勤月报表\r\nPrinterIndex=1\r\n"
        "[Table5]\r\nPrintColHeader=1\r\nPrintTableLine=1\r\nPrintLeaveLine=1\r\n"
        "Col1=0,0,2\r\nCol2=1,0,0\r\nCol3=0,1500.4,1\r\nCol4=0.6,800,7\r\n");
    TableGrid grid(1, 4);
    const double widths[] = {1000, 2000, 3000, 4000};
    for (int k = 0; k < 4; ++k) grid.SetColWidth(k, widths[k]);
    const PrintLayout l = Read(5, &grid);
    // Landscape: width and height exchanged after reading.
    EXPECT_FLOAT_EQ(l.PrintWidth, 210);
    EXPECT_FLOAT_EQ(l.PrintHeight, 148);
    EXPECT_EQ(l.PrintManner, 2);
    EXPECT_FLOAT_EQ(l.HFix, 1.5);
    EXPECT_FLOAT_EQ(l.VFix, -2);
    EXPECT_FLOAT_EQ(l.LeftMargin, 10);
    EXPECT_FLOAT_EQ(l.TopMargin, 12.5);
    EXPECT_EQ(l.RowsPerPage, 30);
    EXPECT_FLOAT_EQ(l.RowDistance, 7.5);
    EXPECT_EQ(std::vector<short>({l.HeaderSize, l.BodySize, l.FooterSize, l.AddSize, l.CustomSize}),
              std::vector<short>({16, 10, 8, 12, 14}));
    EXPECT_TRUE(l.PrintName && l.PrintAddress && l.PrintDate && l.PrintUnderLine && l.PrintPage &&
                l.IsCustom);
    EXPECT_EQ(l.PFontName, "黑体");
    EXPECT_FLOAT_EQ(l.FirstRowX, 12.5);
    EXPECT_FLOAT_EQ(l.FirstRowY, 20);
    EXPECT_FLOAT_EQ(l.PageX, 150);
    EXPECT_FLOAT_EQ(l.PageY, 280);
    EXPECT_EQ(l.TitleSpec, "0,0,考勤月报表");
    EXPECT_EQ(l.PrinterIndex, "1");
    EXPECT_TRUE(l.PrintColHeader && l.PrintTableLine && l.PrintLeaveLine);
    // Col1 centred at the grid's width, Col2 not printed, Col3 its own width right-aligned, Col4 a flag
    // that rounds to 1 (not printed) and an unknown alignment (left).
    EXPECT_EQ(l.ColPrinted, std::vector<bool>({true, false, true, false}));
    EXPECT_EQ(l.ColWidths, std::vector<float>({1000, 2000, 1500.4f, 800}));
    EXPECT_EQ(l.ColAlign, std::vector<short>({2, 0, 1, 0}));
    EXPECT_EQ(l.TableWidth, 2500);  // 1000, then 2500.4 rounded
}

TEST_F(LayoutFileTest, ZerosBadNumbersAndOutOfRangeValues) {
    struct Case {
        const char* key;
        const char* value;
        int rowsPerPage;
        int headerSize;
        float width;
    };
    const Case cases[] = {
        {"PrintWidth", "abc", 42, 11, 210},  // not a number reads 0: the default
        {"PrintWidth", "-20", 42, 11, 1},    // a paper of no size is clamped
        {"PrintWidth", "1e9", 42, 11, 1500},
        {"RowsPerPage", "0.4", 42, 11, 210},  // rounds to 0, which is the default
        {"RowsPerPage", "2.5", 2, 11, 210},   // halves to even
        {"RowsPerPage", "-5", 1, 11, 210},    // at least one row per page
        {"RowsPerPage", "99999", 32767, 11, 210},
        {"HeaderSize", "5000", 42, 720, 210},
        {"HeaderSize", "-3", 42, 1, 210},
        {"HeaderSize", "  14pt", 42, 14, 210},
    };
    for (const Case& c : cases) {
        Write(QString("[Common1]\r\n%1=%2\r\n").arg(c.key, c.value));
        const PrintLayout l = Read(1);
        EXPECT_EQ(l.RowsPerPage, c.rowsPerPage) << c.key << "=" << c.value;
        EXPECT_EQ(l.HeaderSize, c.headerSize) << c.key << "=" << c.value;
        EXPECT_FLOAT_EQ(l.PrintWidth, c.width) << c.key << "=" << c.value;
    }
}

TEST_F(LayoutFileTest, ColumnTablesFollowTheGridAndTextsAreCut) {
    // Columns without a key print at the grid's width, left-aligned; a key for a column the grid does
    // not have is ignored. A custom-items-only report keeps one element.
    Write("[Table2]\r\nCol3=1,0,0\r\nCol9=0,5,2\r\n[Common2]\r\nTitle=" + QString(300, 'a') +
          "\r\nPFontName=" + QString(200, QChar(0x5B8B)) + "\r\n");
    TableGrid grid(1, 3);
    grid.SetColWidth(0, 500);
    grid.SetColWidth(1, 700);
    grid.SetColWidth(2, 900);
    const PrintLayout l = Read(2, &grid);
    EXPECT_EQ(l.ColPrinted, std::vector<bool>({true, true, false}));
    EXPECT_EQ(l.ColWidths, std::vector<float>({500, 700, 900}));
    EXPECT_EQ(l.TableWidth, 1200);
    EXPECT_EQ(l.TitleSpec.size(), 255);  // 255 bytes of ASCII
    EXPECT_EQ(l.PFontName.size(), 127);  // two bytes per Chinese character, never split
    const PrintLayout custom = Read(2, &grid, true);
    EXPECT_EQ(custom.ColPrinted.size(), 1u);
    EXPECT_EQ(custom.TableWidth, 0);
}

// A layout reads its settings file once, however many keys it takes: a file holding a very long line (a
// pasted text of 20 MB) took minutes when every key read the whole file again. The opens are counted by the
// system (inotify), not by the program.
TEST_F(LayoutFileTest, ALayoutReadsItsSettingsFileOnce) {
    const QByteArray text = "[Other]\r\nNote=" + QByteArray(20 * 1024 * 1024, 'x') +
                            "\r\n[Common5]\r\nPrintWidth=148\r\nPrintDate=1\r\nTitle=0,0,考勤月报表\r\n"
                            "[Table5]\r\nPrintColHeader=1\r\nCol1=0,0,2\r\n";
    folder.WriteFile("File/ZUZA.ini", text);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(QFileInfo(ini).absolutePath()).constData(), IN_OPEN),
              0);
    auto opens = [&] {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t len; (len = ::read(watch, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + len;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && QString::fromUtf8(e->name) == QFileInfo(ini).fileName()) ++n;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    };
    TableGrid grid(1, 3);
    PrintLayout l = Read(5, &grid);
    EXPECT_EQ(opens(), 1);
    EXPECT_FLOAT_EQ(l.PrintWidth, 148);
    EXPECT_TRUE(l.PrintDate && l.PrintColHeader);
    EXPECT_EQ(l.TitleSpec, "0,0,考勤月报表");
    EXPECT_EQ(l.ColAlign, std::vector<short>({2, 0, 0}));
    // Each layout read reads the file once.
    l = Read(5, &grid);
    EXPECT_EQ(opens(), 1);
    EXPECT_FLOAT_EQ(l.PrintWidth, 148);

    Write("[Common5]\r\nPrintWidth=100\r\n");
    opens();  // the write's own
    EXPECT_FLOAT_EQ(Read(5, &grid).PrintWidth, 100);
    EXPECT_EQ(opens(), 1);
    ::close(watch);
}
