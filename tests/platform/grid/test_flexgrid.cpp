#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "ui/Controls.h"

using grid::FlexGrid;

TEST(FlexGrid, StartsLikeTheControlAndRefusesCellsOutside) {
    FlexGrid g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 0);
    EXPECT_TRUE(g.Redraw());
    EXPECT_THROW(g.TextMatrix(2, 0), std::out_of_range);
    EXPECT_THROW(g.SetTextMatrix(0, 2, "x"), std::out_of_range);
    EXPECT_THROW(g.TextMatrix(-1, 0), std::out_of_range);
    EXPECT_THROW(g.SetRow(5), std::out_of_range);
}

TEST(FlexGrid, FormatStringSetsColumnsCaptionsAlignmentAndWidths) {
    FlexGrid g;
    g.SetFormatString("^员工编号 |<姓名          |>金额|id");
    ASSERT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("员工编号 "));  // blanks are kept: they set the width
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("姓名          "));
    EXPECT_EQ(g.TextMatrix(0, 3), QStringLiteral("id"));
    EXPECT_EQ(g.ColAlignment(0), grid::flexAlignCenterCenter);
    EXPECT_EQ(g.ColAlignment(1), grid::flexAlignLeftCenter);
    EXPECT_EQ(g.ColAlignment(2), grid::flexAlignRightCenter);
    EXPECT_EQ(g.ColAlignment(3), grid::flexAlignLeftCenter);  // no mark: left
    EXPECT_GT(g.ColWidth(1), g.ColWidth(3));
    EXPECT_GT(g.ColWidth(3), 0);
    EXPECT_EQ(g.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("员工编号 "));
}

TEST(FlexGrid, ZeroWidthHidesAColumnAndWidthsAreTwips) {
    FlexGrid g;
    g.SetCols(3);
    g.SetColWidth(2, 0);
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_EQ(g.ColWidth(2), 0);
    g.SetColWidth(1, 1500);
    EXPECT_EQ(g.ColWidth(1), 1500);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 100);
    g.SetColWidth(2, 600);
    EXPECT_FALSE(g.isColumnHidden(2));
    // New columns keep the widths of the old ones.
    g.SetCols(5);
    EXPECT_EQ(g.ColWidth(1), 1500);
}

TEST(FlexGrid, RowAndColCollapseTheSelectionAndClipReadsAndFillsIt) {
    FlexGrid g;
    g.SetCols(3);
    g.SetRows(4);
    g.SetRow(1);
    g.SetCol(0);
    g.SetRowSel(3);
    g.SetColSel(2);
    g.SetClip("a\tb\tc\rd\te\tf\rg\th\ti");
    EXPECT_EQ(g.TextMatrix(3, 2), "i");
    EXPECT_EQ(g.Clip(), "a\tb\tc\rd\te\tf\rg\th\ti");
    g.SetRow(2);
    EXPECT_EQ(g.RowSel(), 2);
    EXPECT_EQ(g.ColSel(), 0);
    EXPECT_EQ(g.Text(), "d");
    g.SetText("D");
    EXPECT_EQ(g.TextMatrix(2, 0), "D");
    EXPECT_EQ(g.Clip(), "D");
}

TEST(FlexGrid, UserSelectionSetsRowToTheAnchorAndRowSelToTheMovingEnd) {
    FlexGrid g;
    g.SetCols(3);
    g.SetRows(6);
    g.SetSelectionMode(grid::flexSelectionByRow);
    int changes = 0;
    QObject::connect(&g, &FlexGrid::SelChange, [&] { ++changes; });
    // The user drags from grid row 4 up to grid row 2: Qt's current index is the moving end.
    auto* sm = g.selectionModel();
    const auto idx = [&](int gridRow, int col) {
        return g.Model()->index(g.Model()->ToViewRow(gridRow), col);
    };
    sm->setCurrentIndex(idx(2, 1), QItemSelectionModel::NoUpdate);
    sm->select(QItemSelection(idx(2, 0), idx(4, 2)), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.RowSel(), 2);
    EXPECT_GT(changes, 0);
    // And the program's own selection shows in the view.
    g.SetRow(1);
    g.SetRowSel(3);
    const auto rows = sm->selectedRows();
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(g.Row(), 1);  // not changed back by the view
}

TEST(FlexGrid, RedrawOffDefersTheViewUntilSwitchedOn) {
    FlexGrid g;
    g.SetCols(2);
    g.SetRows(5);
    g.SetRedraw(false);
    g.SetRow(3);
    EXPECT_NE(g.Model()->ToGridRow(g.selectionModel()->currentIndex().row()), 3);
    g.SetRedraw(true);
    EXPECT_EQ(g.Model()->ToGridRow(g.selectionModel()->currentIndex().row()), 3);
}

TEST(FlexGrid, AddItemAndRemoveItemKeepAtLeastOneDataRow) {
    FlexGrid g;
    g.SetCols(2);
    g.SetRows(1);
    g.AddItem("a\t1");
    g.AddItem("b\t2");
    g.AddItem("c\t3", 1);
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), "c");
    EXPECT_EQ(g.TextMatrix(3, 1), "2");
    EXPECT_TRUE(g.RemoveItem(1));
    EXPECT_EQ(g.TextMatrix(1, 0), "a");
    EXPECT_TRUE(g.RemoveItem(2));
    EXPECT_FALSE(g.RemoveItem(1));  // the last data row cannot go
    EXPECT_EQ(g.Rows(), 2);
}

TEST(FlexGrid, CellColoursApplyToTheCurrentCellOnly) {
    FlexGrid g;
    g.SetCols(3);
    g.SetRows(3);
    g.SetRow(2);
    g.SetCol(1);
    g.SetCellBackColor(0x80C0FF);  // light orange, red in the low byte
    EXPECT_EQ(g.CellBackColorShown(2, 1), QColor(255, 192, 128));
    EXPECT_EQ(g.CellBackColorShown(2, 0), QColor(255, 255, 255));
    EXPECT_EQ(g.CellBackColorShown(1, 1), QColor(255, 255, 255));
    EXPECT_EQ(g.CellBackColor(), 0x80C0FFu);
    // Rows below move up with their colours when a row goes.
    g.RemoveItem(1);
    EXPECT_EQ(g.CellBackColorShown(1, 1), QColor(255, 192, 128));
}

TEST(FlexGrid, CellGeometryFollowsColumnWidthsInTwips) {
    FlexGrid g;
    g.resize(400, 200);
    g.SetCols(3);
    g.SetRows(4);
    g.SetColWidth(0, 1200);
    g.SetColWidth(1, 900);
    g.SetRowHeightMin(300);
    g.show();
    g.SetRow(2);
    g.SetCol(1);
    EXPECT_EQ(g.CellWidth(), 900);
    EXPECT_GE(g.CellHeight(), 300);
    EXPECT_EQ(g.CellLeft(), 1200 + static_cast<int>(g.viewport()->pos().x() * 15));
    EXPECT_GT(g.CellTop(), g.RowHeight(0));
}

class BoundGrid : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        conn.Create(dir.filePath("t.db"), QString());
        conn.ExecuteNative("create table T (a text, b real, c integer, d text)");
        conn.ExecuteNative("insert into T values ('甲', 7.5, 3, null), ('乙', 0, -1, 'x')");
    }
    QTemporaryDir dir;
    ado::Connection conn;
};

TEST_F(BoundGrid, ShowsFieldsAsColumnsAndRowsAsDataRows) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("select a as 姓名, b as 小时, c as 次数, d as 备注 from T order by c desc", conn);
    FlexGrid g;
    g.SetColWidth(1, 0);
    g.SetRecordset(rs);
    ASSERT_EQ(g.Cols(), 4);
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("姓名"));
    EXPECT_EQ(g.TextMatrix(0, 3), QStringLiteral("备注"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("甲"));
    EXPECT_EQ(g.TextMatrix(1, 1), "7.5");
    EXPECT_EQ(g.TextMatrix(1, 2), "3");
    EXPECT_EQ(g.TextMatrix(1, 3), "");  // null
    EXPECT_EQ(g.TextMatrix(2, 1), "0");
    EXPECT_EQ(g.TextMatrix(2, 2), "-1");
    EXPECT_TRUE(g.isColumnHidden(1));  // widths set before binding stay
    EXPECT_EQ(g.Recordset(), rs);
    EXPECT_EQ(g.Row(), 1);
}

TEST_F(BoundGrid, EmptyResultOrNoRecordsetLeavesOneBlankDataRow) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("select a, b from T where 1=0", conn);
    FlexGrid g;
    g.SetRecordset(rs);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(0, 1), "b");
    EXPECT_EQ(g.TextMatrix(1, 0), "");
    g.SetRecordset(nullptr);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(0, 1), "b");
}

// A merged block scrolled partly out of view still says what it holds in its first row in view, and a
// row below it inside the block stays blank.
TEST(FlexGrid, MergedCellShowsItsTextInTheFirstRowInView) {
    FlexGrid g;
    g.resize(300, 120);
    g.SetCols(2);
    g.SetRows(41);
    for (int r = 1; r <= 40; ++r) {
        g.SetTextMatrix(r, 0, r <= 30 ? QStringLiteral("生产部") : QStringLiteral("财务部"));
        g.SetTextMatrix(r, 1, QString::number(r));
    }
    g.SetMergeCells(grid::flexMergeRestrictRows);
    g.SetMergeCol(0, true);
    g.show();
    auto shown = [&](int gridRow) {
        return g.Model()->data(g.Model()->index(gridRow - 1, 0), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(1), QStringLiteral("生产部"));
    EXPECT_EQ(shown(2), QString());
    g.SetTopRow(12);
    const int top = g.TopRow();
    ASSERT_GT(top, 2);
    ASSERT_LT(top, 30);
    EXPECT_EQ(shown(top), QStringLiteral("生产部"));
    EXPECT_EQ(shown(top + 1), QString());
    EXPECT_EQ(shown(1), QStringLiteral("生产部"));
    EXPECT_EQ(shown(31), QStringLiteral("财务部"));
    // Scrolled back, the row that was on top is blank again inside its block.
    g.SetTopRow(1);
    EXPECT_EQ(shown(top), QString());
}

TEST(FlexGrid, FitColumnWidthWidensToTheTextButNeverNarrows) {
    FlexGrid g;
    g.SetFormatString("<日期|<原因                              ");
    const int wide = g.ColWidth(1);
    g.FitColumnWidth(1, QStringLiteral("短"));
    EXPECT_EQ(g.ColWidth(1), wide);
    const QString date = QStringLiteral("2026-03-08");
    g.FitColumnWidth(0, date);
    EXPECT_GE(ui::TwipsToPixels(g.ColWidth(0)), g.fontMetrics().horizontalAdvance(date));
    EXPECT_THROW(g.FitColumnWidth(2, date), std::out_of_range);
}

namespace {

// A grid in a window after a text box, as the lists have it: the box first in the tab order.
struct GridWindow {
    GridWindow() {
        window.resize(400, 300);
        box = new QLineEdit(&window);
        box->setGeometry(0, 0, 100, 20);
        g = new FlexGrid(&window);
        g->setGeometry(0, 30, 400, 260);
        g->SetCols(3);
        g->SetRows(5);
        for (int r = 1; r < 5; ++r) g->SetTextMatrix(r, 0, QString::number(r));
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::OtherFocusReason);
    }
    // Grid rows highlighted in the view.
    QList<int> Highlighted() const {
        QList<int> rows;
        for (const QModelIndex& i : g->selectionModel()->selectedIndexes())
            if (!rows.contains(g->Model()->ToGridRow(i.row()))) rows << g->Model()->ToGridRow(i.row());
        return rows;
    }
    QPoint CellCentre(int gridRow, int col) const {
        return g->visualRect(g->Model()->index(g->Model()->ToViewRow(gridRow), col)).center();
    }
    QWidget window;
    QLineEdit* box = nullptr;
    FlexGrid* g = nullptr;
};

}  // namespace

// No row chosen stays so through whatever the user did not aim at a row: the focus coming by Tab or by the
// window being activated again, a click on a caption, a click beside the rows, rows added. Only a row the
// user highlights is chosen, and then Row and RowSel name it.
TEST(FlexGrid, NothingChosenLastsUntilTheUserHighlightsARow) {
    GridWindow w;
    FlexGrid& g = *w.g;
    g.SetRow(2);
    g.SelectNone();
    const auto none = [&](const char* after) {
        EXPECT_TRUE(g.NothingChosen()) << after;
        EXPECT_EQ(g.Row(), 0) << after;
        EXPECT_EQ(g.RowSel(), 0) << after;
        EXPECT_TRUE(w.Highlighted().isEmpty()) << after;
        EXPECT_FALSE(g.selectionModel()->currentIndex().isValid()) << after;
    };
    none("SelectNone");
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    QWidget other;
    other.show();
    const Step steps[] = {
        {"Tab", [&] { QTest::keyClick(w.box, Qt::Key_Tab); }},
        {"window activated again",
         [&] {
             QApplication::setActiveWindow(&other);
             QApplication::setActiveWindow(&w.window);
         }},
        {"click on a caption",
         [&] {
             QHeaderView* h = g.horizontalHeader();
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                               QPoint(h->sectionViewportPosition(1) + 5, 5));
         }},
        {"click beside the rows",
         [&] { QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(390, 250)); }},
        {"rows added", [&] { g.AddItem("5"), g.SetRows(8); }},
    };
    for (const Step& s : steps) {
        s.act();
        if (QByteArray(s.name) != "rows added") {
            EXPECT_TRUE(g.hasFocus()) << s.name;
        }
        none(s.name);
    }
    // The arrow key starts from the first row and highlights it.
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_FALSE(g.NothingChosen());
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(w.Highlighted(), QList<int>{1});
    // A click on a row chooses it; a click beside the rows takes the highlight and the choice away.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, w.CellCentre(3, 1));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(w.Highlighted(), QList<int>{3});
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(390, 250));
    none("click beside the rows after a choice");
    // After a click from no choice the arrow keys go on from the row clicked.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, w.CellCentre(2, 0));
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(w.Highlighted(), QList<int>{3});
    // Shift+click from a chosen row chooses the block between.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, w.CellCentre(2, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, w.CellCentre(4, 0));
    EXPECT_EQ(std::min(g.Row(), g.RowSel()), 2);
    EXPECT_EQ(std::max(g.Row(), g.RowSel()), 4);
    EXPECT_EQ(w.Highlighted(), (QList<int>{2, 3, 4}));
    // The whole grid highlighted with the current cell in its middle is chosen whole.
    QTest::keyClick(&g, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(std::min(g.Row(), g.RowSel()), 1);
    EXPECT_EQ(std::max(g.Row(), g.RowSel()), g.Rows() - 1);
}

// A refill keeps no row chosen; a grid that had a row chosen starts its new rows on the first, as before.
TEST_F(BoundGrid, ARefillKeepsNoRowChosen) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("select a, b from T", conn);
    FlexGrid g;
    g.SetRecordset(rs);
    EXPECT_EQ(g.Row(), 1);
    g.SelectNone();
    g.SetRecordset(rs);
    EXPECT_TRUE(g.NothingChosen());
    EXPECT_EQ(g.Row(), 0);
    EXPECT_TRUE(g.selectionModel()->selectedIndexes().isEmpty());
    g.SetRow(2);
    EXPECT_FALSE(g.NothingChosen());
    g.SetRecordset(rs);
    EXPECT_EQ(g.Row(), 1);
}
