/*
 * Exercises the grid helpers on a bare FlexGrid: the common and highlighted styles, filling from a
 * block of tab-separated cells with carriage-return line ends, removing or clearing rows in the
 * two grid kinds, and laying an edit box over the current cell. Block produces cells that name
 * their own source row and column, so after a removal the remaining texts show which rows moved
 * up. A form is built only where geometry matters.
 */
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ShellTest.h"
#include "shell/modPub.h"
#include "ui/Controls.h"

using grid::FlexGrid;
using GridHelpers = ShellTest;

namespace {
// Each cell ends with a tab and each line with a carriage return; Block(2, 2) gives
// "r0c0\tr0c1\t\rr1c0\tr1c1\t\r".
QString Block(int rows, int cols) {
    QString s;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) s += QStringLiteral("r%1c%2\t").arg(r).arg(c);
        s += QLatin1Char('\r');
    }
    return s;
}
}  // namespace

TEST_F(GridHelpers, StyleSetsTheCommonLookAndTheHighlightedOne) {
    struct Case {
        bool highlighted;
        uint32_t back, fixedBack, fixedFore, gridColor;
        int appearance;
    } cases[] = {
        {false, 0xFFFFFF, 0xE0E0E0, 0x80000012, 0xE0E0E0, 1},
        {true, 0x80000018, 0xC0E0FF, 0xC00000, 0x808080, 0},
    };
    for (const Case& c : cases) {
        FlexGrid g;
        // Fixed rows are cleared first, so the check below shows that SetGridStyle itself sets one
        // header row.
        g.SetFixedRows(0);
        SetGridStyle(&g, c.highlighted);
        EXPECT_EQ(g.FixedRows(), 1);
        EXPECT_EQ(g.BackColor(), c.back);
        EXPECT_EQ(g.BackColorBkg(), c.back);
        EXPECT_EQ(g.BackColorFixed(), c.fixedBack);
        EXPECT_EQ(g.ForeColorFixed(), c.fixedFore);
        EXPECT_EQ(g.ForeColor(), 0u);
        EXPECT_EQ(g.GridColor(), c.gridColor);
        EXPECT_EQ(g.GridColorFixed(), c.gridColor);
        EXPECT_EQ(g.AllowUserResizing(), grid::flexResizeColumns);
        EXPECT_EQ(g.ScrollBars(), grid::flexScrollBarBoth);
        EXPECT_EQ(g.Appearance(), c.appearance);
        EXPECT_EQ(g.BorderStyle(), 0);
        EXPECT_EQ(g.CellBackColorShown(1, 0), ui::VbColor(c.back));
    }
    FlexGrid g;
    SetGridSelColors(&g);
    EXPECT_EQ(g.ForeColorSel(), 0xFFFFFFu);
    EXPECT_EQ(g.BackColorSel(), 0x800000u);
}

TEST_F(GridHelpers, FillGridFromClipLoadsTheBlockAndLeavesTheRestEmpty) {
    FlexGrid g;
    SetGridStyle(&g, false);
    g.SetFormatString("^a|^b|^c");
    int32_t rows = 4;  // 3 data rows wanted, the block holds 2 lines
    int16_t cols = 3;
    // The block has 2 lines. The first carries an extra cell past the 3 columns, which is dropped.
    // The second has only two cells, so cell (2,2) and all of row 3 stay empty.
    FillGridFromClip(&g, "1\t2\t3\tbeyond\t\r4\t5\r", rows, cols);
    ASSERT_EQ(g.Rows(), 4);
    ASSERT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.TextMatrix(0, 0), "a");  // the header stays
    EXPECT_EQ(g.TextMatrix(1, 2), "3");
    EXPECT_EQ(g.TextMatrix(2, 1), "5");
    EXPECT_EQ(g.TextMatrix(2, 2), "");
    EXPECT_EQ(g.TextMatrix(3, 0), "");
    // After the fill the cursor is on the first data cell, and the selection is on the same row.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.RowSel(), 1);
    EXPECT_TRUE(g.Redraw());
}

TEST_F(GridHelpers, FillGridFromClipReplacesOldRowsAndSwitchesRedrawOn) {
    FlexGrid g;
    SetGridStyle(&g, false);
    int32_t rows = 6;
    int16_t cols = 4;
    FillGridFromClip(&g, Block(5, 4), rows, cols);
    EXPECT_EQ(g.TextMatrix(5, 3), "r4c3");
    // Redraw is switched off before the second fill; the check below shows the fill turns it back
    // on.
    g.SetRedraw(false);
    rows = 3;
    cols = 4;
    FillGridFromClip(&g, Block(2, 4), rows, cols);
    // The second fill asks for 3 rows, so the 5 data rows of the first fill do not survive.
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(2, 3), "r1c3");
    EXPECT_TRUE(g.Redraw());
}

TEST_F(GridHelpers, EmptyBlockLeavesOnlyTheHeaderAndTheColumns) {
    FlexGrid g;
    SetGridStyle(&g, false);
    g.SetFormatString("^a|^b|^c|^d|^e");
    int32_t rows = 3;
    int16_t cols = 5;
    FillGridFromClip(&g, Block(2, 5), rows, cols);
    g.SetRedraw(false);
    // Asking for exactly the fixed rows with an empty block leaves only the header, and the 2
    // columns asked for do not shrink the 5 already set.
    rows = g.FixedRows();
    cols = 2;
    FillGridFromClip(&g, QString(), rows, cols);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.Cols(), 5);
    EXPECT_FALSE(g.Redraw());  // nothing loaded: redrawing is left as it was
}

TEST_F(GridHelpers, RemovingRowsFromBothGridKinds) {
    // Builds a styled grid with one header row and dataRows rows of Block data in 2 columns.
    auto make = [](int dataRows) {
        auto g = std::make_unique<FlexGrid>();
        SetGridStyle(g.get(), false);
        int32_t rows = dataRows + 1;
        int16_t cols = 2;
        FillGridFromClip(g.get(), Block(dataRows, 2), rows, cols);
        return g;
    };
    {
        auto g = make(1);
        RemoveGridRow(g.get(), 1);
        EXPECT_EQ(g->Rows(), 1);  // no data row left
    }
    {
        auto g = make(1);
        // With one data row, RemoveGridRow drops it entirely, while the H variant keeps a blank
        // data row in its place.
        RemoveHGridRow(g.get(), 1);
        ASSERT_EQ(g->Rows(), 2);  // one blank data row stays
        EXPECT_EQ(g->TextMatrix(1, 0), "");
        EXPECT_EQ(g->TextMatrix(1, 1), "");
    }
    {
        auto g = make(4);
        RemoveGridRow(g.get(), 2);
        ASSERT_EQ(g->Rows(), 4);
        EXPECT_EQ(g->TextMatrix(1, 0), "r0c0");
        EXPECT_EQ(g->TextMatrix(2, 0), "r2c0");  // the rows below moved up
        EXPECT_EQ(g->TextMatrix(3, 0), "r3c0");
        // Data row 3 is removed outright here because other data rows remain.
        RemoveHGridRow(g.get(), 3);
        EXPECT_EQ(g->Rows(), 3);
        g->SetRow(2);
        RemoveGridRow(g.get());  // no row given: the current row
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->TextMatrix(1, 0), "r0c0");
    }
    {
        auto g = make(5);
        // From five data rows, ClearHGridRow leaves a single blank one.
        ClearHGridRow(g.get());
        ASSERT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->TextMatrix(1, 0), "");
        EXPECT_EQ(g->TextMatrix(1, 1), "");
    }
    {
        auto g = make(3);
        g->SetRow(2);
        // With three data rows, the count and row 2's text are unchanged right after the call
        // returns; with a single data row, the grid is down to its header.
        RemoveGridRowLate(g.get());
        EXPECT_EQ(g->Rows(), 3);
        EXPECT_EQ(g->TextMatrix(2, 0), "r2c0");
        auto one = make(1);
        RemoveGridRowLate(one.get());
        EXPECT_EQ(one->Rows(), 1);
    }
}

// Rows past 32,767 are removed by their number; a row that is not a data row is refused, never replaced by
// the current row.
TEST_F(GridHelpers, RowRemovalTakesAnyDataRowAndRefusesOthers) {
    FlexGrid g;
    SetGridStyle(&g, false);
    int32_t rows = 40001;
    int16_t cols = 2;
    FillGridFromClip(&g, Block(40000, 2), rows, cols);
    g.SetRow(5);
    // 32768 is beyond the 16-bit range, so the row number must be carried in 32 bits: r32767c0 is
    // gone, row 32767 still holds r32766c0, and r32768c0 moved up.
    EXPECT_TRUE(RemoveHGridRow(&g, 32768));
    EXPECT_EQ(g.Rows(), 40000);
    EXPECT_EQ(g.TextMatrix(32767, 0), "r32766c0");
    EXPECT_EQ(g.TextMatrix(32768, 0), "r32768c0");
    // The grid now has 40000 rows, so 40000 is one past the last data row, 0 is the header, and
    // the rest are out of range.
    for (int32_t row : {0, -2, -32768, 40000, 70000}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(RemoveGridRow(&g, row));
        EXPECT_FALSE(RemoveHGridRow(&g, row));
    }
    EXPECT_EQ(g.Rows(), 40000);
    // Row 5 still holds r4c0, so none of the refused calls fell back to the current row.
    EXPECT_EQ(g.TextMatrix(5, 0), "r4c0");
    // kCurrentRow asks for the current row 5 explicitly, and r5c0 moves up into it.
    EXPECT_TRUE(RemoveGridRow(&g, kCurrentRow));
    EXPECT_EQ(g.TextMatrix(5, 0), "r5c0");
}

TEST_F(GridHelpers, PlaceTextOnCellCoversTheCurrentCell) {
    QWidget form;
    form.resize(500, 300);
    auto* g = new FlexGrid(&form);
    g->setGeometry(20, 30, 400, 200);
    auto* box = new QLineEdit(&form);
    box->hide();
    SetGridStyle(g, false);
    int32_t rows = 5;
    int16_t cols = 3;
    FillGridFromClip(g, Block(4, 3), rows, cols);
    // 1200 and 1500 become the 80 and 100 pixels the checks below expect, 15 units to a pixel.
    g->SetColWidth(0, 1200);
    g->SetColWidth(1, 1500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    g->SetRow(3);
    g->SetCol(1);
    PlaceTextOnCell(g, box);
    EXPECT_TRUE(box->isVisible());
    // Grid row 3 holds Block row 2, so the box takes the text r2c1.
    EXPECT_EQ(box->text(), "r2c1");
    EXPECT_EQ(box->width(), 100);
    // Column 1 starts after column 0's 80 pixels, offset by the grid's x of 20 and by its
    // viewport.
    EXPECT_EQ(box->x(), 20 + g->viewport()->x() + 80);
    // Model row 3 is converted with ToViewRow before the view is asked for its rectangle.
    const QRect cell = g->visualRect(g->Model()->index(g->Model()->ToViewRow(3), 1));
    EXPECT_EQ(box->y(), 30 + g->viewport()->y() + cell.y());
    // Focus is accepted either way it can show, and skipped when the window manager never
    // activates the form.
    EXPECT_TRUE(box->hasFocus() || QApplication::focusWidget() == box || !form.isActiveWindow());
}
