// The calculations as a dialog starts them: input checks with their messages, the wait window and its
// Cancel button, the program's globals, the failure message.
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "CalcFixture.h"
#include "calc/modCalc.h"
#include "shell/frmMsg.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "ui/ResString.h"

namespace calctest {
namespace {

class ModCalc : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(folder->DbPath(), testsupport::TestDbKey());
        gRestName = ui::LoadResString(100);
        gWorkHours = 8;
        LoadItemArray(C_ITEM_DEPT, gDeptList);
        LoadItemArray(C_ITEM_ROSTCODE, gRostCodeList);
    }
    void TearDown() override {
        if (frmMsg::IsLoaded()) frmMsg::Unload();
        gConn.reset();
        ResetGlobals();
        CalcTest::TearDown();
    }
    int Count(const char* table) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT count(*) AS n FROM %1").arg(table), conn);
        return rs.Field("n").toInt();
    }
    testsupport::MsgBoxRecorder boxes;
    QWidget dialog;
};

TEST_F(ModCalc, RefusedInputsSayWhyAndPointAtTheBox) {
    struct Case {
        bool daily;
        QString a, b;
        CalcScope scope;
        CalcInput input;
        QString message;
    };
    const Case cases[] = {
        {true,
         "2004-03-01",
         "2004-03-14",
         {CalcScope::DEPT, " "},
         CalcInput::Dept,
         "若想按部门统计，请先选择部门。"},
        {true,
         "2004-03-01",
         "2004-03-14",
         {CalcScope::EMP, ""},
         CalcInput::EmpID,
         "若想按单个员工统计，请输入员工ID。"},
        {true, "2004-03-14", "2004-03-01", {}, CalcInput::Dates, ""},
        {false, "1900", "3", {}, CalcInput::Year, "请输入正确的统计年份"},
        {false, "99999", "3", {}, CalcInput::Year, "请输入正确的统计年份"},
        {false, "2004", "13", {}, CalcInput::Month, "请输入正确的统计月份"},
        {false, "2004", "0", {}, CalcInput::Month, "请输入正确的统计月份"},
        {false, "2004", "5", {CalcScope::DEPT, ""}, CalcInput::Dept, "若想按部门统计，请先选择部门。"},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        CalcInput refused = CalcInput::None;
        const bool done = c.daily ? CalcDayKaoQin(&dialog, c.a, c.b, c.scope, &refused)
                                  : CalcMonthStat(&dialog, c.a, c.b, c.scope, &refused);
        EXPECT_FALSE(done) << c.a.toStdString();
        EXPECT_EQ(refused, c.input) << c.a.toStdString();
        ASSERT_EQ(boxes.Count(), 1) << c.a.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.Last().prompt, c.message);
        }
    }
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(Count("T_KQ"), 1);  // the record kept by hand only
    EXPECT_EQ(Count("T_MTJ"), 0);
}

TEST_F(ModCalc, RunsWithTheProgramsGlobalsAndTidiesUp) {
    ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-02-29", "2004-03-14", CalcScope{}));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Count("T_KQ"), 23);
    EXPECT_EQ(KQRows().at("E03 2004-03-01").type, QStringLiteral("公休"));  // department id from gDeptList
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_TRUE(dialog.isEnabled());
    ASSERT_TRUE(CalcMonthStat(&dialog, "2004", "03", CalcScope{CalcScope::DEPT, "生产部"}));
    EXPECT_EQ(Count("T_MTJ"), 3);
    EXPECT_FALSE(frmMsg::IsLoaded());
}

TEST_F(ModCalc, CancelInTheWaitWindowStopsBeforeTheNextEmployee) {
    // The click arrives with the first events the run lets through, while it shows the wait window.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(frmMsg::IsLoaded());
        frmMsg::Load()->findChild<QPushButton*>("cmdCancel")->click();
    });
    EXPECT_TRUE(CalcDayKaoQin(&dialog, "2004-02-29", "2004-03-14", CalcScope{}));
    EXPECT_EQ(Count("T_KQ"), 1);
    EXPECT_FALSE(frmMsg::IsLoaded());
}

TEST_F(ModCalc, AFailureIsReported) {
    gConn->Close();
    EXPECT_FALSE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-01", CalcScope{}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("计算考勤记录未成功！")) << boxes.Last().prompt.toStdString();
    EXPECT_FALSE(CalcMonthStat(&dialog, "2004", "3", CalcScope{}));
    EXPECT_TRUE(boxes.Last().prompt.startsWith("计算月统计报表未成功！"));
    EXPECT_TRUE(dialog.isEnabled());
}

TEST_F(ModCalc, AFailedRunNamesTheEmployeeWhoseRowsWereUndone) {
    conn.ExecuteNative(
        "CREATE TRIGGER refuse BEFORE INSERT ON T_KQ WHEN NEW.F_EmpID='E03' AND NEW.F_Date='2004-03-02' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", CalcScope{}));
    ASSERT_EQ(boxes.Count(), 1);
    const QString prompt = boxes.Last().prompt;
    EXPECT_TRUE(prompt.startsWith("计算考勤记录未成功！")) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains("refused")) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains("E03 王五")) << prompt.toStdString();
    EXPECT_EQ(Count("T_KQ WHERE F_EmpID='E03'"), 0);  // his first day went with the failing one
    EXPECT_GT(Count("T_KQ WHERE F_EmpID='E01'"), 0);

    conn.ExecuteNative(
        "CREATE TRIGGER refuseMonth BEFORE INSERT ON T_MTJ WHEN NEW.F_EmpID='E02' "
        "BEGIN SELECT RAISE(ABORT, 'no month'); END");
    EXPECT_FALSE(CalcMonthStat(&dialog, "2004", "3", CalcScope{}));
    EXPECT_TRUE(boxes.Last().prompt.startsWith("计算月统计报表未成功！"));
    EXPECT_TRUE(boxes.Last().prompt.contains("E02 李四")) << boxes.Last().prompt.toStdString();
}

}  // namespace
}  // namespace calctest

namespace calctest {
namespace {

// A write that ends the whole transaction, as a full disk does, undoes every employee finished since the
// last commit: the message names each of them, and every employee's rows are wholly as before the run or
// wholly as the run computes them.
TEST_F(ModCalc, AFailureThatEndsTheTransactionNamesEveryEmployeeItUndid) {
    auto byEmployee = [this] {
        std::map<QString, QStringList> rows;
        for (const QString& r : KQTable(false)) rows[r.section(' ', 0, 0).mid(8)] << r;
        return rows;
    };
    ASSERT_TRUE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", CalcScope{}));
    const auto computed = byEmployee();
    const QString clear = "DELETE FROM T_KQ WHERE F_Note<>'手工'";
    std::vector<EmpInfo> order;
    for (const EmpInfo& e : SelectEmployees(conn, CalcScope{}))
        if (e.IsKQ != 0) order.push_back(e);
    ASSERT_EQ(order.size(), 6u);

    struct Case {
        const char* what;
        std::function<void()> arm, disarm;
        QString failed;  // the employee in hand, when the case decides it
    } cases[] = {
        {"the transaction ended by a write",
         [&] {
             conn.ExecuteNative(
                 "CREATE TRIGGER full BEFORE INSERT ON T_KQ WHEN NEW.F_EmpID='E03' AND "
                 "NEW.F_Date='2004-03-02' "
                 "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
         },
         [&] { conn.ExecuteNative("DROP TRIGGER full"); }, "E03 王五"},
        {"no room for another page",
         [&] {
             conn.ExecuteNative("VACUUM");
             ado::Recordset rs;
             rs.Open("PRAGMA page_count", *gConn);
             gConn->ExecuteNative(QStringLiteral("PRAGMA max_page_count=%1").arg(rs.Field(0).toLongLong()));
         },
         [&] { gConn->ExecuteNative("PRAGMA max_page_count=1073741823"); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(clear);
        const auto before = byEmployee();
        boxes.Clear();
        c.arm();
        EXPECT_FALSE(CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-14", CalcScope{}));
        c.disarm();
        ASSERT_EQ(boxes.Count(), 1);
        const QString prompt = boxes.Last().prompt;
        EXPECT_TRUE(prompt.startsWith("计算考勤记录未成功！")) << prompt.toStdString();
        if (!c.failed.isEmpty()) {
            EXPECT_TRUE(prompt.contains("出错的员工：" + c.failed)) << prompt.toStdString();
        }
        const auto now = byEmployee();
        int lastNamed = -1;
        for (int i = 0; i < int(order.size()); ++i)
            if (prompt.contains(order[i].EmpID + " " + order[i].Name)) lastNamed = i;
        ASSERT_GE(lastNamed, 0) << prompt.toStdString();
        for (int i = 0; i < int(order.size()); ++i) {
            const QString id = order[i].EmpID;
            const bool named = prompt.contains(id + " " + order[i].Name);
            const QStringList stored = now.count(id) ? now.at(id) : QStringList();
            const QStringList was = before.count(id) ? before.at(id) : QStringList();
            ASSERT_NE(was, computed.at(id)) << id.toStdString();
            // Wholly before or wholly after; undone exactly when named, up to the last employee reached.
            EXPECT_TRUE(stored == was || stored == computed.at(id)) << id.toStdString();
            if (named) {
                EXPECT_EQ(stored, was) << id.toStdString() << " " << prompt.toStdString();
            } else if (i < lastNamed) {
                EXPECT_EQ(stored, computed.at(id)) << id.toStdString();
            } else if (i > lastNamed) {
                EXPECT_EQ(stored, was) << id.toStdString();  // not reached
            }
        }
        if (lastNamed > 0 && prompt.contains(order[0].EmpID + " " + order[0].Name)) {
            EXPECT_TRUE(prompt.contains("数据库撤销了自上次保存以来的全部计算结果")) << prompt.toStdString();
        }
    }
}

}  // namespace
}  // namespace calctest
