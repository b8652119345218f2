#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <functional>
#include <memory>
#include <vector>

#include "grid/GridModel.h"

using grid::GridModel;

// Every structural change keeps the model consistent for its views.
TEST(GridModel, StaysConsistentThroughEveryChange) {
    GridModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.SetCols(5);
    m.SetRows(10);
    m.SetText(0, 1, "header");
    m.SetText(3, 2, "x");
    m.SetBlock(1, 0, 9, 4, u"a\tb\tc\rd\te\r\nf");
    m.InsertRow(2, u"new\trow");
    m.InsertRow(m.Rows(), u"last");
    m.InsertRow(0, u"before header");
    m.RemoveRow(0);
    m.RemoveRow(5);
    m.SetCols(3);
    m.SetFixedRows(0);
    m.SetFixedRows(1);
    m.SetRows(1);
    m.SetRows(4);
    m.SetMergeCells(2);
    m.SetMergeCol(0, true);
    m.Reset(4, {{"h1", "h2"}, {"a"}, {"b", "c", "d", "e", "dropped"}});
    m.SetRows(0);
    m.SetRows(3);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 4);
}

TEST(GridModel, HeaderRowIsTheViewsHeaderAndDataRowsFollow) {
    GridModel m;
    m.SetCols(2);
    m.SetRows(3);
    m.SetText(0, 0, "部门");
    m.SetText(1, 0, "a");
    m.SetText(2, 1, "b");
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("部门"));
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("a"));
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), QStringLiteral("b"));
    m.SetFixedRows(0);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("部门"));
}

TEST(GridModel, BlockFillsOnlyItsRangeAndCountsCrLfAsOneBreak) {
    GridModel m;
    m.SetCols(3);
    m.SetRows(5);
    m.SetText(4, 2, "keep");
    m.SetBlock(1, 0, 3, 1, u"a\tb\tbeyond\r\nc\r\rlast\tx\textra\rnot shown");
    EXPECT_EQ(m.Text(1, 0), "a");
    EXPECT_EQ(m.Text(1, 1), "b");
    EXPECT_EQ(m.Text(1, 2), "");  // outside the block
    EXPECT_EQ(m.Text(2, 0), "c");
    EXPECT_EQ(m.Text(2, 1), "");  // line with fewer fields
    EXPECT_EQ(m.Text(3, 0), "");  // the empty line
    EXPECT_EQ(m.Text(4, 0), "");  // beyond the block's last row
    EXPECT_EQ(m.Text(4, 2), "keep");
    EXPECT_EQ(m.Block(1, 0, 2, 1), "a\tb\rc\t");
}

TEST(GridModel, MergedCellsShowTheirTextOnceButKeepIt) {
    GridModel m;
    m.SetCols(3);
    m.SetRows(5);
    const char* rows[][3] = {{"A", "1", "x"}, {"A", "1", "x"}, {"B", "1", "x"}, {"B", "2", "x"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.SetText(r + 1, c, rows[r][c]);
    m.SetMergeCol(0, true);
    m.SetMergeCol(1, true);
    auto shown = [&](int gridRow, int col) { return m.data(m.index(m.ToViewRow(gridRow), col)).toString(); };
    EXPECT_EQ(shown(2, 0), "A");  // merging is off until MergeCells is set
    m.SetMergeCells(2);
    EXPECT_EQ(shown(1, 0), "A");
    EXPECT_EQ(shown(2, 0), "");
    EXPECT_EQ(shown(3, 0), "B");
    EXPECT_EQ(shown(2, 1), "");   // same department above: joins
    EXPECT_EQ(shown(3, 1), "1");  // restricted: the department changed, so it does not join
    EXPECT_EQ(shown(2, 2), "x");  // column not merged
    EXPECT_EQ(m.Text(2, 0), "A");
    m.SetMergeCells(1);  // free merging ignores the columns before
    EXPECT_EQ(shown(3, 1), "");
}

// Every way the model lets go of many rows at once hands them to its release function, the rows that stay
// keep their cells, and a few rows let go of are freed in the step itself.
TEST(GridModel, RowsLetGoOfInBulkGoToTheReleaseFunction) {
    constexpr int kMany = GridModel::kReleaseRows;
    const QString many = QString::number(kMany);
    struct Case {
        const char* what;
        int rows;  // data rows before, each showing its number
        std::function<void(GridModel&)> change;
        size_t released;      // rows handed over at least; 0: none handed over
        int left;             // data rows after
        QString first, last;  // what the first and last data rows show after
    } cases[] = {
        {"rows cut off", 3 * kMany, [](GridModel& m) { m.SetRows(1 + kMany); }, 2 * kMany, kMany, "1", many},
        {"most rows cut off", 3 * kMany, [](GridModel& m) { m.SetRows(2); }, 3 * kMany - 1, 1, "1", "1"},
        {"a block off the end", 2 * kMany + 5, [](GridModel& m) { m.RemoveRows(1 + kMany + 5, kMany); },
         kMany, kMany + 5, "1", QString::number(kMany + 5)},
        {"a block from the middle", 3 * kMany, [](GridModel& m) { m.RemoveRows(1 + kMany, kMany); }, kMany,
         2 * kMany, "1", QString::number(3 * kMany)},
        {"a reset", 2 * kMany,
         [](GridModel& m) {
             m.Reset(3, std::vector<std::vector<QString>>{{"h"}, {"x", "new"}});
         },
         1 + 2 * kMany, 1, "new", "new"},
        {"below the fixed rows", kMany, [](GridModel& m) { m.SetRows(0); }, 1 + kMany, 0, {}, {}},
        {"a few rows", 3 * kMany, [](GridModel& m) { m.RemoveRows(5, kMany - 1); }, 0, 2 * kMany + 1, "1",
         QString::number(3 * kMany)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridModel m;
        m.SetCols(3);
        m.SetRows(1 + c.rows);
        for (int r = 1; r <= c.rows; ++r) m.SetText(r, 1, QString::number(r));
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        std::vector<std::shared_ptr<std::vector<GridModel::Row>>> handed;
        m.SetRelease([&](std::shared_ptr<std::vector<GridModel::Row>> rows) { handed.push_back(rows); });
        c.change(m);
        EXPECT_EQ(m.rowCount(), c.left);
        size_t released = 0;
        for (const auto& rows : handed) released += rows->size();
        if (c.released == 0)
            EXPECT_TRUE(handed.empty());
        else
            EXPECT_GE(released, c.released);
        if (c.left == 0) continue;
        EXPECT_EQ(m.Text(1, 1), c.first);
        EXPECT_EQ(m.Text(m.Rows() - 1, 1), c.last);
    }
}
