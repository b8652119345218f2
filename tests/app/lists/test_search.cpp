#include <QApplication>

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

TEST_F(SearchByKind, NothingFoundAFaultyConditionAndAKindWithoutTheSearchAllGiveAnEmptyGrid) {
    struct Case {
        eQUERY_KIND kind;
        const char* where;
    };
    const Case cases[] = {
        {QK_BJ, " F_EmpID='999' "},
        {QK_BJ, " F_Nowhere=1 "},
        {QK_BJ, " F_EmpID='001 "},
        {QK_LOG, " 1=1 "},
        {static_cast<eQUERY_KIND>(0), " 1=1 "},
        {static_cast<eQUERY_KIND>(13), " 1=1 "},
    };
    for (const Case& c : cases) {
        Stale();
        wait.shown.clear();
        int32_t count = -1;
        SearchToGrid(c.kind, c.where, &grid, count);
        EXPECT_EQ(count, 0) << c.kind << c.where;
        EXPECT_EQ(grid.Rows(), grid.FixedRows()) << c.kind << c.where;
        EXPECT_EQ(grid.Cols(), 12);
        EXPECT_EQ(wait.shown, QStringList{kWaitText}) << c.kind << c.where;
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(SearchByKind, RecordsetOnlyForItsKinds) {
    ado::RecordsetPtr rs = SearchToRecordset(QK_LOG, " F_Date='2024-03-01' ");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(SearchToRecordset(QK_LOG, " F_Date='2000-01-01' "), nullptr);
    EXPECT_EQ(SearchToRecordset(QK_LOG, " F_Nowhere=1 "), nullptr);
    EXPECT_EQ(SearchToRecordset(QK_BJ, " 1=1 "), nullptr);
    EXPECT_EQ(wait.shown.size(), 4);
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes.Count(), 0);
    for (int k = QK_BJ; k <= QK_ROSTER; ++k) {
        const auto kind = static_cast<eQUERY_KIND>(k);
        EXPECT_EQ(HasGridSearch(kind), k != QK_LOG) << k;
        EXPECT_EQ(HasRecordsetSearch(kind), k == QK_TRANS || k == QK_KQ || k == QK_MTJ || k == QK_LOG) << k;
    }
}
