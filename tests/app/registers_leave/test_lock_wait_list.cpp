// A register list's deletion whose commit waits for another workstation that is reading.
#include <sqlite3.h>

#include "RegTest.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "registers/frmJiaQi.h"

using testsupport::requireChild;

namespace {

class ListLockWait : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddStaff();
        for (int id : {1, 2})
            Sql(QStringLiteral(
                    "insert into T_SJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,"
                    "F_Ratify) values(%1,'001','2026-03-0%1','08:00','2026-03-0%1','17:00',8,'事由',"
                    "'王经理')")
                    .arg(id));
        list = std::make_unique<frmJiaQi>();
        list->setProperty("LeaveKind", static_cast<int>(QK_SJ));
        ShowAll(list.get());
        boxes.Clear();
    }
    void TearDown() override {
        list.reset();
        RegTest::TearDown();
    }
    std::unique_ptr<frmJiaQi> list;
};

}  // namespace

// The commit waits a write's time for B's read and fails; the deletion is then not tried again with a second
// wait (which B's end would have let through after the user was told it failed): told once, the record
// and its row stay.
TEST_F(ListLockWait, ACommitThatWaitedInVainForAReaderIsToldAtOnceAndDeletesNothing) {
    // Longer than the wait the database layer tells of, so each wait is counted.
    constexpr int kWaitMs = ado::kLockWaitToldAfterMs + 500;
    gConn->SetBusyTimeout(kWaitMs);
    ado::Connection b;
    b.Open(folder->DbPath(), testsupport::TestDbKey());
    b.ExecuteNative("BEGIN");
    ado::Recordset reading;
    reading.Open("select count(*) from T_SJ", b);  // B's read keeps its shared lock until B ends it
    int waits = 0;
    const ado::LockWaitHook before = ado::SetLockWaitHook({[](qint64) {}, [&] { ++waits; }, {}});
    grid::FlexGrid* g = list->Grid();
    ASSERT_EQ(g->TextMatrix(1, 10), "1");
    g->SetRow(1);
    g->SetRowSel(1);
    boxes.Answer(ui::vbYes);
    regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
    ado::SetLockWaitHook(before);
    sqlite3_exec(b.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(waits, 1) << "the deletion waited a second time";
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("删除未成功！")) << boxes.Last().prompt.toStdString();
    EXPECT_TRUE(boxes.Last().prompt.contains(ado::BusyText()));
    EXPECT_EQ(Rows("select F_ID from T_SJ order by F_ID"), (QStringList{"1", "2"}));
    EXPECT_EQ(g->TextMatrix(1, 10), "1");
    EXPECT_FALSE(gConn->InTransaction());
}
