/*
 * Checks how PrnCls drives a RecordingSurface, built as a printer (true) or a preview (false),
 * which records its drawing steps. Each test binds a new PrnCls to a surface through PrintStartDoc
 * or PrintInit and then reads back the recorded lines, texts and counts of ops. The cases pin
 * paper sizes by name, font scaling by zoom on previews only, colours that differ between printer
 * and preview, and the geometry BoxOut gives a cell.
 */
#include <gtest/gtest.h>

#include "library/PrnCls.h"
#include "library/RecordingSurface.h"

using namespace olvaster;

TEST(OutputLayer, PaperNamesAreComparedUpperCased) {
    struct Case {
        QString name;
        double x, y, w, h;
    };
    // A named paper takes its size from the name whatever x and y are passed; "Customer" takes x
    // and y as width and height.
    const Case cases[] = {
        {"a4", 1, 2, 11907, 16832},
        {"A5", 1, 2, 8392, 11907},
        {"Customer", 11907, 8000, 11907, 8000},
    };
    for (const Case& c : cases) {
        PrnCls out;
        out.PrintSetPsize(c.name, c.x, c.y);
        EXPECT_EQ(out.PaperW(), c.w) << c.name.toStdString();
        EXPECT_EQ(out.PaperH(), c.h) << c.name.toStdString();
    }
}

TEST(OutputLayer, PreviewScalesFontSizesByTheZoomPrinterDoesNot) {
    RecordingSurface preview(false);
    PrnCls out;
    out.PrintSetPsize("Customer", 11907, 8000);
    out.PrintStartDoc(&preview, 0.5);
    out.SetFontSize(10);
    // At zoom 0.5 the preview gets 10 × 0.5 = 5 points, while PrnCls still reports the 10 the
    // caller set.
    EXPECT_DOUBLE_EQ(preview.FontSize(), 5);
    EXPECT_DOUBLE_EQ(out.FontSize(), 10);
    // The page is sized from the layout's paper at the zoom, with a scale of the paper itself.
    EXPECT_DOUBLE_EQ(preview.PaperWidth(), 0.5 * 11907);
    EXPECT_DOUBLE_EQ(preview.ScaleWidth(), 11907);
    EXPECT_DOUBLE_EQ(preview.ScaleHeight(), 8000);
    EXPECT_EQ(preview.Count(DrawOp::Cls), 1);

    RecordingSurface printer(true);
    out.PrintStartDoc(&printer, 0.5);
    out.SetFontSize(10);
    EXPECT_DOUBLE_EQ(printer.FontSize(), 10);
    EXPECT_DOUBLE_EQ(out.FontSize(), 10);
}

TEST(OutputLayer, PrinterContainerColourReadsZeroAndIgnoresWrites) {
    RecordingSurface printer(true);
    // The red set before the job is what must survive the job's write of green.
    printer.SetContainerColor(Qt::red);
    PrnCls out;
    out.PrintStartDoc(&printer, 1);
    // On a printer the container colour reads as black, not the surface's red.
    EXPECT_EQ(out.ContainerColor(), QColor(Qt::black));
    out.SetContainerColor(Qt::green);
    EXPECT_EQ(printer.ContainerColor(), QColor(Qt::red));

    RecordingSurface preview(false);
    out.PrintStartDoc(&preview, 1);
    out.SetContainerColor(Qt::green);
    EXPECT_EQ(out.ContainerColor(), QColor(Qt::green));
}

TEST(OutputLayer, LinesAreBlackOnThePrinterAndInForeColourOnThePreview) {
    for (const bool isPrinter : {true, false}) {
        RecordingSurface s(isPrinter);
        PrnCls out;
        out.PrintStartDoc(&s, 1);
        out.SetForeColor(Qt::blue);
        out.PrintLine(1, 2, 3, 4);
        const auto lines = s.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].color, isPrinter ? QColor(Qt::black) : QColor(Qt::blue));
        // NewPage starts a sheet on the printer and clears the page on the preview.
        out.NewPage();
        EXPECT_EQ(s.Count(DrawOp::NewPage), isPrinter ? 1 : 0);
        EXPECT_EQ(s.Count(DrawOp::Cls), isPrinter ? 0 : 2);
    }
}

TEST(OutputLayer, BoxOutShortensTheTextAndDrawsTheSidesItIsTold) {
    RecordingSurface s(false);
    PrnCls out;
    out.PrintStartDoc(&s, 1);
    out.SetFontSize(10);  // model: 100 twips per ASCII character
    out.SetCurrentX(1000);
    out.SetCurrentY(2000);
    out.SetDrawWidth(3);
    QString text = "ABCDEFGH";
    // Width 450 at 100 twips a character keeps four letters; the mask "1010" gives the left and
    // right sides only.
    out.BoxOut(text, 450, "L", 0, "1010");
    EXPECT_EQ(text, "ABCD");  // the caller's text is shortened too
    const auto lines = s.Lines();
    ASSERT_EQ(lines.size(), 2u);  // left and right only
    // The cell reaches 10 twips past its width and one line height plus 10 down: x2 = 1000 + 450 +
    // 10 = 1460.
    const double x2 = 1000 + 450 + 10, y2 = 2000 + RecordingSurface::ModelHeight(10) * 1 + 10;
    EXPECT_DOUBLE_EQ(lines[0].x1, 1000);
    EXPECT_DOUBLE_EQ(lines[0].y2, y2);
    EXPECT_DOUBLE_EQ(lines[1].x1, x2);
    EXPECT_EQ(out.DrawWidth(), 3);  // restored
    const auto texts = s.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The text is inset 10 twips from the left side and 5 from the top.
    EXPECT_DOUBLE_EQ(texts[0].x1, 1000 + 10);
    EXPECT_DOUBLE_EQ(texts[0].y1, 2000 + 5);
    // The pen waits at the cell's top-right corner.
    EXPECT_DOUBLE_EQ(out.CurrentX(), x2);
    EXPECT_DOUBLE_EQ(out.CurrentY(), 2000);

    QString right = "AB";
    out.BoxOut(right, 450, "r", 0, "0000");
    EXPECT_EQ(s.Lines().size(), 2u);  // no side
    // Right alignment ends the 200-twip "AB" at x2 + 450, so it starts at x2 + 250.
    EXPECT_DOUBLE_EQ(s.Texts().back().x1, x2 + 450 - 200);

    QString untouched = "ABCDEFGHIJ";
    out.BoxOutA(untouched, 0, "c", 0);
    EXPECT_EQ(untouched, "ABCDEFGHIJ");  // len1 0 does not shorten
    EXPECT_EQ(s.Count(DrawOp::Box), 1);
}

TEST(OutputLayer, PreviewInitPlacesThePenAndFallsBackToA4) {
    RecordingSurface s(false);
    PrnCls out;
    out.PrintInit(&s);  // no paper size set: A4
    EXPECT_DOUBLE_EQ(s.PaperWidth(), 11907);
    EXPECT_DOUBLE_EQ(s.ScaleHeight(), 16832);
    EXPECT_DOUBLE_EQ(out.CurrentX(), 0);  // an area as wide as the page
    // A 9907-twip width centred on the 11907-twip page leaves (11907 − 9907) / 2 = 1000 on the
    // left.
    out.CenterPrn(11907 - 2000);
    EXPECT_DOUBLE_EQ(out.CurrentX(), 1000);
    EXPECT_DOUBLE_EQ(out.CurrentY(), 50);
    // A width of 0 puts the pen at the 50-twip left offset instead.
    out.CenterPrn(0);
    EXPECT_DOUBLE_EQ(out.CurrentX(), 50);
    out.SetFontSize(10);
    out.NewLineBG(5);
    // NewLineBG(5) moves down one line height plus 10 plus the 5 asked, and returns x to 50.
    EXPECT_DOUBLE_EQ(out.CurrentY(), 50 + RecordingSurface::ModelHeight(10) + 10 + 5);
    EXPECT_DOUBLE_EQ(out.CurrentX(), 50);
}
