#include <QApplication>
#include <QFile>
#include <cstdio>

#include "ListTest.h"
#include "WaitWatch.h"
#include "shell/modSearch.h"

namespace {

const QString kWaitText = "系统正在取您要的数据，请耐心等待...";

class SearchByKind : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        conn.Execute(
            "insert into T_Emp(F_EmpID,F_Name,F_Dept) values('001','张三','生产部'),('002','李四','财务部')");
        conn.Execute(
            "insert into T_BJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Reason,F_Ratify,F_Hour) "
            "values"
            "(1,'001','2024-03-01','08:00','2024-03-02','17:00','感冒','王五',8),"
            "(2,'002','2024-03-05','08:00','2024-03-05','12:00','发烧','王五',4),"
            "(3,'001','2024-04-01','08:00','2024-04-01','17:00','复查','王五',8)");
        conn.Execute(
            "insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) values"
            "('2024-03-01','08:00:00',12,'管理员','开始'),('2024-03-01','08:01:00',12,'管理员','结束')");
    }
    // A grid with one stale data row, as a list has after an earlier search.
    void Stale() {
        grid.SetCols(12);
        grid.SetRows(3);
        grid.SetTextMatrix(1, 0, "旧");
    }
    grid::FlexGrid grid;
    WaitWatch wait;
};

}  // namespace

TEST_F(SearchByKind, GridGetsTheMatchingRowsAndKeepsItsColumns) {
    Stale();
    int32_t count = -1;
    SearchToGrid(QK_BJ, " F_EmpID='001' ", &grid, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Cols(), 12);
    // Employee, name, first day and time, last day and time, hours, reason, approver, department, id.
    EXPECT_EQ(GridRows(&grid, 11),
              (QStringList{"001|张三|2024-03-01|08:00|2024-03-02|17:00|8|感冒|王五|生产部|1",
                           "001|张三|2024-04-01|08:00|2024-04-01|17:00|8|复查|王五|生产部|3"}));
    SearchToGrid(QK_BJ, " 1=1 ", &grid, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(wait.shown, (QStringList{kWaitText, kWaitText}));
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SearchByKind, NothingFoundAndAKindWithoutTheSearchGiveAnEmptyGrid) {
    struct Case {
        eQUERY_KIND kind;
        const char* where;
    };
    const Case cases[] = {
        {QK_BJ, " F_EmpID='999' "},
        {QK_LOG, " 1=1 "},
        {static_cast<eQUERY_KIND>(0), " 1=1 "},
        {static_cast<eQUERY_KIND>(13), " 1=1 "},
    };
    for (const Case& c : cases) {
        Stale();
        wait.shown.clear();
        int32_t count = -1;
        EXPECT_TRUE(SearchToGrid(c.kind, c.where, &grid, count));
        EXPECT_EQ(count, 0) << c.kind << c.where;
        EXPECT_EQ(grid.Rows(), grid.FixedRows()) << c.kind << c.where;
        EXPECT_EQ(grid.Cols(), 12);
        EXPECT_EQ(wait.shown, QStringList{kWaitText}) << c.kind << c.where;
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(boxes.Count(), 0);
}

// A condition the database refuses is a failed read, not an empty list: the user is told, the grid and the
// count keep what they showed.
TEST_F(SearchByKind, AFailedSearchIsToldAndKeepsTheGrid) {
    for (const char* where : {" F_Nowhere=1 ", " F_EmpID='001 "}) {
        Stale();
        boxes.Clear();
        int32_t count = 7;
        EXPECT_FALSE(SearchToGrid(QK_BJ, where, &grid, count)) << where;
        EXPECT_EQ(count, 7) << where;
        EXPECT_EQ(grid.Rows(), 3) << where;
        EXPECT_EQ(grid.TextMatrix(1, 0), "旧") << where;
        ASSERT_EQ(boxes.Count(), 1) << where;
        EXPECT_TRUE(boxes.Calls()[0].prompt.startsWith("读取数据未成功！"))
            << boxes.Calls()[0].prompt.toStdString();
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A stored value the reader cannot convert (late minutes beyond 32 bits, from another program) fails the
// search outside the database layer; it is told all the same, and the grid keeps what it showed.
TEST_F(SearchByKind, AValueTheReaderCannotConvertIsToldAndKeepsTheGrid) {
    conn.Execute(
        "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_CD_Minute) "
        "values(2004,5,'001','张三','生产部',3000000000)");
    Stale();
    int32_t count = 7;
    EXPECT_FALSE(SearchToGrid(QK_MTJ, " 1=1 ", &grid, count));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 0), "旧");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Calls()[0].prompt,
              QStringLiteral("读取数据未成功！\r\n\r\n数据库中有一项数值超出了能显示的范围（溢出）。"));
    // The value that fits is read as before.
    conn.Execute("update T_MTJ set F_CD_Minute=2000000000");
    boxes.Clear();
    EXPECT_TRUE(SearchToGrid(QK_MTJ, " 1=1 ", &grid, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SearchByKind, RecordsetOnlyForItsKinds) {
    ado::RecordsetPtr rs = SearchToRecordset(QK_LOG, " F_Date='2024-03-01' ").value_or(nullptr);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 2);
    const auto none = SearchToRecordset(QK_LOG, " F_Date='2000-01-01' ");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, nullptr);
    const auto other = SearchToRecordset(QK_BJ, " 1=1 ");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(*other, nullptr);
    EXPECT_EQ(boxes.Count(), 0);
    // A failed search is no empty result: no value, and the user is told.
    EXPECT_FALSE(SearchToRecordset(QK_LOG, " F_Nowhere=1 ").has_value());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Calls()[0].prompt.startsWith("读取数据未成功！"));
    EXPECT_EQ(wait.shown.size(), 4);
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (int k = QK_BJ; k <= QK_ROSTER; ++k) {
        const auto kind = static_cast<eQUERY_KIND>(k);
        EXPECT_EQ(HasGridSearch(kind), k != QK_LOG) << k;
        EXPECT_EQ(HasRecordsetSearch(kind), k == QK_TRANS || k == QK_KQ || k == QK_MTJ || k == QK_LOG) << k;
    }
}

// The database file replaced under the running program: the grid search says so and keeps the rows.
TEST_F(SearchByKind, AReplacedFileIsToldAndTheGridKeepsItsRows) {
    Stale();
    int32_t count = 1;
    const QString copy = folder->Path("Data/copy.mdb");
    ASSERT_TRUE(QFile::copy(folder->DbPath(), copy));
    ASSERT_EQ(
        std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(folder->DbPath()).constData()), 0);
    EXPECT_FALSE(SearchToGrid(QK_BJ, " 1=1 ", &grid, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 0), "旧");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Calls()[0].prompt, "数据库已被其他工作站恢复或修复，请重新登录。");
    EXPECT_FALSE(SearchToRecordset(QK_LOG, " 1=1 ").has_value());
    EXPECT_EQ(boxes.Count(), 2);
}
