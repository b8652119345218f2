// The calculations as a dialog starts them: input checks with their messages, the wait window and its
// Cancel button, the program's globals, the failure message.
#include <sqlite3.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "CalcFixture.h"
#include "ado/Connection.h"
#include "calc/frmKQ.h"
#include "calc/modCalc.h"
#include "calc/modCalcWindows.h"
#include "shell/frmMsg.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/DatabaseHeld.h"
#include "support/MsgBoxRecorder.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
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

// The daily-record list names a row whose day another program stored otherwise exactly when the runs name its
// employee for it, with the reader's words: a byte after the date, a blob spelling one, no date, a day no
// calendar has; a date as the editors store it is named by neither. The list is read first, then the daily
// run of 2004-02-29..2004-03-14 and the monthly runs of February and March.
TEST_F(ModCalc, TheDailyListNamesTheDaysOfExactlyTheRowsTheRunsName) {
    const struct {
        const char* what;
        const char* date;  // as SQL
    } cases[] = {
        {"a NUL after the date", "'2004-03-05'||char(0)"},
        {"a blob spelling a date", "CAST('2004-03-04' AS BLOB)"},
        {"no date", "NULL"},
        {"30 February", "'2004-02-30'"},
        {"a date as stored", "'2004-03-20'"},
    };
    gDoubleCrLf = QStringLiteral("\r\n\r\n");  // as the program's start sets it
    int named = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM T_KQ");
        Exec("DELETE FROM T_MTJ");
        // Another program's row, beside one the editors would store.
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        other.ExecuteNative(
            QStringLiteral("INSERT INTO T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ) "
                           "VALUES ('E03', '王五', '生产部', '上班', %1, 8), "
                           "('E02', '李四', '生产部', '上班', '2004-03-22', 8)")
                .arg(QString::fromLatin1(c.date)));
        other.Close();
        boxes.Clear();
        {
            frmKQ list;
            list.show();
            list.DoRefreshWith(" 1=1 ");
            ASSERT_EQ(list.Grid()->Rows(), 3);
        }
        QStringList listed;  // the rows the list names
        for (const ui::MsgBoxCall& call : boxes.Calls())
            for (const QString& line : call.prompt.split("\r\n"))
                if (line.endsWith(QStringLiteral("（F_Date）"))) listed << line;
        QStringList run;  // the reasons the runs give for E03's daily records, each once
        auto take = [&](const CalcOutcome& out) {
            ASSERT_TRUE(out.Ok) << out.Error.toStdString();
            // For his daily records: without a roster in February, some are left out whatever they hold.
            for (const LeftOutEmployee& e : out.LeftOut)
                if (e.EmpID == "E03" && e.Reason.startsWith(QStringLiteral("考勤记录（")) &&
                    !run.contains(e.Reason))
                    run << e.Reason;
        };
        take(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}));
        take(MakeMonthlyRun().Run(2004, 2, CalcScope{}));
        take(MakeMonthlyRun().Run(2004, 3, CalcScope{}));
        const QStringList told = boxes.Prompts();
        ASSERT_EQ(listed.size(), run.isEmpty() ? 0 : 1) << told.join('\n').toStdString();
        ASSERT_LE(run.size(), 1) << run.join('\n').toStdString();
        if (run.isEmpty()) continue;
        ++named;
        // "…的日期无法读取：<fault>" and "E03 <day as listed>：<fault>（F_Date）".
        const QString fault = run[0].section(QStringLiteral("无法读取："), 1);
        ASSERT_FALSE(fault.isEmpty()) << run[0].toStdString();
        EXPECT_TRUE(listed[0].startsWith("E03 ")) << listed[0].toStdString();
        EXPECT_TRUE(listed[0].endsWith(QStringLiteral("：") + fault + QStringLiteral("（F_Date）")))
            << listed[0].toStdString() << " / " << run[0].toStdString();
    }
    // Not vacuous: all but the stored date are named.
    EXPECT_EQ(named, 4);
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

namespace calctest {
namespace {

// Another workstation takes the database at one moment of the program's work and lets go at the next:
// it takes it as the program's `at`-th statement begins outside a transaction of the program's own (the
// only moments another connection can take it), and lets go as the program's next statement begins. The
// program's statement of that moment waits in vain; the ones after it find the database free.
class HeldAtOneMoment {
public:
    HeldAtOneMoment(ado::Connection& program, ado::Connection& other, int at, std::function<bool()> counting)
        : program_(program), other_(other), at_(at), counting_(std::move(counting)) {
        sqlite3_busy_timeout(other_.Handle(), 0);  // it takes the database only when it is free at once
        sqlite3_trace_v2(program_.Handle(), SQLITE_TRACE_STMT, &HeldAtOneMoment::Trace, this);
    }
    ~HeldAtOneMoment() {
        sqlite3_trace_v2(program_.Handle(), 0, nullptr, nullptr);
        LetGo();
    }
    HeldAtOneMoment(const HeldAtOneMoment&) = delete;
    HeldAtOneMoment& operator=(const HeldAtOneMoment&) = delete;

    bool Reached() const { return moments_ >= at_; }  // the program came as far as the moment
    bool Held() const { return held_; }               // and the database was taken then

private:
    static int Trace(unsigned type, void* self, void* statement, void*) {
        auto* me = static_cast<HeldAtOneMoment*>(self);
        if (type != SQLITE_TRACE_STMT) return 0;
        // A trigger's statements are part of the statement that fired it.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && sql[0] == '-' && sql[1] == '-') return 0;
        if (me->holding_) me->LetGo();
        if (!me->counting_() || sqlite3_get_autocommit(me->program_.Handle()) == 0) return 0;
        if (++me->moments_ != me->at_) return 0;
        me->holding_ =
            sqlite3_exec(me->other_.Handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        me->held_ = me->holding_;
        return 0;
    }
    void LetGo() {
        if (!holding_) return;
        holding_ = false;
        sqlite3_exec(other_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    }

    ado::Connection& program_;
    ado::Connection& other_;
    const int at_;
    std::function<bool()> counting_;
    int moments_ = 0;
    bool holding_ = false, held_ = false;
};

class RunWindows : public ModCalc {
protected:
    void SetUp() override {
        ModCalc::SetUp();
        RegisterCalcWindows();
    }
    void TearDown() override {
        CloseWindows();
        ModCalc::TearDown();
    }
    static void CloseWindows() {
        for (const char* name : {"frmKQ", "frmMTJ", "frmCalLi", "frmCalSu"})
            if (QWidget* w = forms::Existing(QString::fromLatin1(name))) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void SelectAllAndType(QWidget* box, const QString& keys) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, keys);
    }

    struct Run {
        bool monthly;
        CalcScope scope;
    };
    // Opens the run's dialog and fills it in as a user does; the run starts with a click on 开始计算.
    QPointer<QWidget> Fill(const Run& r) {
        QPointer<QWidget> dialog =
            forms::Instance(QString::fromLatin1(r.monthly ? "frmCalSu" : "frmCalLi"), nullptr);
        if (!dialog) return dialog;
        dialog->show();
        if (r.monthly) {
            SelectAllAndType(testsupport::requireChild<QLineEdit>(dialog, "txtYear"), "2004");
            SelectAllAndType(testsupport::requireChild<QLineEdit>(dialog, "txtMonth"), "3");
        } else {
            SelectAllAndType(testsupport::requireChild<ui::DateBox>(dialog, "dtDateFr"), "2004-03-01");
            SelectAllAndType(testsupport::requireChild<ui::DateBox>(dialog, "dtDateTo"), "2004-03-14");
        }
        if (r.scope.kind == CalcScope::DEPT) {
            QTest::mouseClick(testsupport::requireChild<QRadioButton>(dialog, "optByDept"), Qt::LeftButton);
            auto* dept = testsupport::requireChild<QComboBox>(dialog, "cboDept");
            dept->setCurrentIndex(dept->findText(r.scope.Value));
        } else if (r.scope.kind == CalcScope::EMP) {
            QTest::mouseClick(testsupport::requireChild<QRadioButton>(dialog, "optByEmp"), Qt::LeftButton);
            SelectAllAndType(testsupport::requireChild<QLineEdit>(dialog, "txtEmpID"), r.scope.Value);
        }
        return dialog;
    }
    static void Start(QWidget* dialog) {
        QTest::mouseClick(testsupport::requireChild<QPushButton>(dialog, "cmdSaveClose"), Qt::LeftButton);
    }
    QStringList Stored(bool monthly) { return monthly ? MTJTable(false) : KQTable(false); }
    void Clear() {
        conn.Execute("DELETE FROM T_KQ WHERE F_Note<>'手工'");
        conn.Execute("DELETE FROM T_MTJ");
    }
};

// Another workstation holds the database at one moment of a run started from its window, in turn at
// every moment the run gives it, and lets go at the next: the run either computes what it computes
// undisturbed and opens its list, or says it did not compute with the reason and opens no list. Never a
// list opened as if the run had computed what it did not.
TEST_F(RunWindows, ARunWhoseReadIsRefusedByAnotherWorkstationSaysSoAndOpensNoList) {
    gConn->SetBusyTimeout(50);
    ado::Connection other;
    other.Open(folder->DbPath(), testsupport::TestDbKey());
    const Run runs[] = {
        {false, CalcScope{}},
        {false, CalcScope{CalcScope::DEPT, QStringLiteral("生产部")}},
        {true, CalcScope{}},
        {true, CalcScope{CalcScope::EMP, QStringLiteral("E01")}},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE((r.monthly ? "monthly " : "daily ") + r.scope.Value.toStdString());
        const QString failed =
            r.monthly ? QStringLiteral("计算月统计报表未成功！") : QStringLiteral("计算考勤记录未成功！");
        const char* listName = r.monthly ? "frmMTJ" : "frmKQ";
        // Undisturbed, as a second connection reads it.
        Clear();
        const QStringList before = Stored(r.monthly);
        QPointer<QWidget> dialog = Fill(r);
        ASSERT_TRUE(dialog);
        Start(dialog);
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
        ASSERT_TRUE(forms::Existing(QString::fromLatin1(listName)));
        const QStringList computed = Stored(r.monthly);
        ASSERT_NE(computed, before);
        CloseWindows();

        int told = 0;
        for (int at = 1;; ++at) {
            SCOPED_TRACE(at);
            Clear();
            boxes.Clear();
            dialog = Fill(r);
            ASSERT_TRUE(dialog);
            bool reached = false, held = false;
            {
                // Only the run's own moments: once its dialog has gone the list reads for itself.
                HeldAtOneMoment b(*gConn, other, at, [&dialog] { return dialog && dialog->isVisible(); });
                Start(dialog);
                reached = b.Reached();
                held = b.Held();
            }
            if (!reached) {
                CloseWindows();
                break;
            }
            EXPECT_FALSE(gConn->InTransaction());
            const QStringList stored = Stored(r.monthly);
            if (boxes.Count() == 0) {
                // Nothing in the run's way, or a read that could wait for its turn.
                EXPECT_EQ(stored, computed);
                EXPECT_TRUE(forms::Existing(QString::fromLatin1(listName)));
                EXPECT_FALSE(dialog && dialog->isVisible());
            } else {
                ++told;
                EXPECT_TRUE(held);
                ASSERT_EQ(boxes.Count(), 1);
                const QString prompt = boxes.Last().prompt;
                EXPECT_TRUE(prompt.startsWith(failed + "数据库正被其他工作站使用，请稍后再试。"))
                    << prompt.toStdString();
                // The moments before any employee was written: nothing of the run is stored.
                EXPECT_EQ(stored, before) << prompt.toStdString();
                EXPECT_FALSE(forms::Existing(QString::fromLatin1(listName)));
                EXPECT_TRUE(dialog && dialog->isVisible() && dialog->isEnabled());
            }
            CloseWindows();
        }
        // Reading the employees, the data version and the names, and opening the run's transactions.
        EXPECT_GE(told, 3);
    }
}

// Another workstation reads the database for longer than a read of this one waits, from before a daily
// run started from its window: the run reads beside it, and its commit waits for that read past a read's
// time-out (the other workstation lets go only then) and completes whole: everyone computed as undisturbed,
// no message, the list open.
TEST_F(RunWindows, ADailyRunsCommitWaitsThroughAnotherWorkstationsLongReadAndCompletesWhole) {
    gConn->SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
    const Run daily{false, CalcScope{}};
    Clear();
    QPointer<QWidget> dialog = Fill(daily);
    ASSERT_TRUE(dialog);
    Start(dialog);
    ASSERT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
    const QStringList computed = Stored(false);
    ASSERT_GE(computed.size(), 8);
    CloseWindows();

    Clear();
    const QStringList before = Stored(false);
    dialog = Fill(daily);
    ASSERT_TRUE(dialog);
    testsupport::DatabaseHeld reading(folder->DbPath(), 60000, testsupport::DatabaseHeld::Hold::Reading);
    ASSERT_TRUE(reading.Held());
    qint64 longest = 0;
    bool heldPastARead = false;
    const ado::LockWaitHook program = ado::SetLockWaitHook({});
    ado::SetLockWaitHook({[&](qint64 ms) {
                              longest = std::max(longest, ms);
                              if (ms > gConn->BusyTimeout() && reading.Held()) {
                                  heldPastARead = true;
                                  reading.Release();
                              }
                              if (program.waiting) program.waiting(ms);
                          },
                          program.over, program.refused});
    Start(dialog);
    ado::SetLockWaitHook(program);
    reading.Release();
    EXPECT_TRUE(heldPastARead) << "the commit waited past a read's time-out: " << longest << " ms";
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().prompt.toStdString() : std::string());
    EXPECT_FALSE(gConn->InTransaction());
    const QStringList stored = Stored(false);
    EXPECT_NE(stored, before);
    EXPECT_EQ(stored, computed) << "every employee computed and stored";
    EXPECT_TRUE(forms::Existing(QStringLiteral("frmKQ")));
    EXPECT_FALSE(dialog && dialog->isVisible());
}

// A run that a full disk stops part-way says how many employees keep their computed rows, which ones the
// failure undid and which ones the run never reached, each by number, however the run ordered them.
TEST_F(ModCalc, ARunStoppedPartWayCountsWhoKeepsWhoLostAndWhoWasNeverReached) {
    // 60 more employees in two departments: the run goes department by department, the message by number.
    {
        ado::Transaction tx(conn);
        for (int i = 1; i <= 60; ++i)
            conn.Execute(QStringLiteral("INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES "
                                        "('M%1', '员工%1', '%2', 1)")
                             .arg(i, 2, 10, QLatin1Char('0'))
                             .arg(i % 2 ? QStringLiteral("质检部") : QStringLiteral("生产部")));
        tx.Commit();
    }
    std::vector<EmpInfo> order;
    for (const EmpInfo& e : SelectEmployees(conn, CalcScope{}))
        if (e.IsKQ != 0) order.push_back(e);
    ASSERT_EQ(order.size(), 66u);
    const size_t slow = 10, failing = 40;  // in run order
    // The names a message gives: by number, the first 20 and how many more.
    auto named = [](std::vector<EmpInfo> list) {
        std::sort(list.begin(), list.end(),
                  [](const EmpInfo& a, const EmpInfo& b) { return a.EmpID < b.EmpID; });
        QStringList names;
        for (size_t i = 0; i < list.size() && i < 20; ++i) names << list[i].EmpID + " " + list[i].Name;
        return names.join("、") +
               (list.size() > 20 ? QStringLiteral("……另有%1名").arg(list.size() - 20) : QString());
    };
    struct Case {
        bool monthly;
        QString table;
    };
    for (const Case& c : {Case{false, "T_KQ"}, Case{true, "T_MTJ"}}) {
        SCOPED_TRACE(c.table.toStdString());
        conn.Execute("DELETE FROM T_KQ WHERE F_Note<>'手工'");
        conn.Execute("DELETE FROM T_MTJ");
        boxes.Clear();
        // The disk fills up as the failing employee's first row is written; the run stops there and the
        // database undoes everything since the last commit.
        conn.ExecuteNative(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON %1 WHEN NEW.F_EmpID='%2' "
                                          "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END")
                               .arg(c.table, order[failing].EmpID));
        // A slow moment at the start of an early employee: the run commits the employees finished by then.
        // It is his first statement of his own, by his number (the monthly run's look-over of everyone's
        // registers names the whole list at the start).
        struct Slow {
            QByteArray id;
            bool done = false;
        } pause{"='" + order[slow].EmpID.toUtf8() + "'"};
        sqlite3_trace_v2(
            gConn->Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* statement, void*) {
                auto* p = static_cast<Slow*>(self);
                if (p->done) return 0;
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                if (sql && QByteArray(sql).contains(p->id)) {
                    p->done = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(700));
                }
                sqlite3_free(sql);
                return 0;
            },
            &pause);
        const bool done = c.monthly ? CalcMonthStat(&dialog, "2004", "3", CalcScope{})
                                    : CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-03", CalcScope{});
        sqlite3_trace_v2(gConn->Handle(), 0, nullptr, nullptr);
        conn.ExecuteNative("DROP TRIGGER full");
        EXPECT_FALSE(done);
        EXPECT_TRUE(pause.done);

        // Who keeps rows of the run, as a second connection reads them: the employees before the last commit.
        QStringList keeping = testsupport::QueryRows(
            conn, c.monthly ? QStringLiteral("SELECT DISTINCT F_EmpID FROM T_MTJ")
                            : QStringLiteral("SELECT DISTINCT F_EmpID FROM T_KQ WHERE F_Note<>'手工'"));
        size_t kept = 0;
        while (kept < order.size() && keeping.contains(order[kept].EmpID)) ++kept;
        EXPECT_EQ(size_t(keeping.size()), kept) << "only a first part of the run keeps rows";
        ASSERT_GT(kept, slow);
        ASSERT_LT(kept, failing);
        const std::vector<EmpInfo> undone(order.begin() + long(kept), order.begin() + long(failing) + 1);
        const std::vector<EmpInfo> never(order.begin() + long(failing) + 1, order.end());

        ASSERT_EQ(boxes.Count(), 1);
        const QString prompt = boxes.Last().prompt;
        const QString heading =
            c.monthly ? QStringLiteral("计算月统计报表未成功！") : QStringLiteral("计算考勤记录未成功！");
        EXPECT_TRUE(prompt.startsWith(heading)) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains("出错的员工：" + order[failing].EmpID + " " + order[failing].Name))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("已计算并保存%1名员工的记录。").arg(kept)))
            << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("以下%1名员工本次计算的记录已撤销：").arg(undone.size()) +
                                    named(undone)))
            << prompt.toStdString();
        EXPECT_TRUE(
            prompt.contains(QStringLiteral("以下%1名员工没有计算：").arg(never.size()) + named(never)))
            << prompt.toStdString();
        EXPECT_FALSE(prompt.contains(" 至 ")) << prompt.toStdString();
    }
}

}  // namespace
}  // namespace calctest

namespace calctest {
namespace {

// Two workstations run the same month. Started together, the run that finds the other's rows written
// meanwhile writes them by their key: both are done and each employee has his month once. When one holds
// its transaction open past the other's wait, the other says so in the program's words with the employee
// in hand, and stores nothing of its own.
TEST_F(ModCalc, TwoMonthlyRunsOfOneMonthAtOnceStoreEachMonthOnceOrSaySo) {
    ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
    ASSERT_TRUE(MakeMonthlyRun().Run(2004, 3, CalcScope{}).Ok);
    ado::Connection observer;
    observer.Open(folder->DbPath(), testsupport::TestDbKey());
    const QStringList computed = MTJTable(false, &observer);
    ASSERT_EQ(computed.size(), 6);
    gConn->SetBusyTimeout(100);
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        for (const bool heldOpen : {false, true}) {
            SCOPED_TRACE(std::string(path == CalcPath::Fast ? "fast" : "reference") +
                         (heldOpen ? ", held open" : ", together"));
            conn.Execute("DELETE FROM T_MTJ");
            boxes.Clear();
            // This workstation's run, from its dialog, while the other (A) is under way.
            int steps = 0;
            bool thisDone = true;
            auto runHere = [&] { thisDone = CalcMonthStat(&dialog, "2004", "3", CalcScope{}); };
            CalcProgress progress;
            if (heldOpen) {
                progress.OnStep = [&](const EmpInfo&, const QString&) {
                    if (++steps == 2) runHere();
                };
            } else {
                progress.IsCancelled = [&] {
                    if (++steps == 1) runHere();
                    return false;
                };
            }
            const CalcOutcome a = MakeMonthlyRun(path).Run(2004, 3, CalcScope{}, progress);
            EXPECT_TRUE(a.Ok) << a.Error.toStdString();
            EXPECT_EQ(MTJTable(false, &observer), computed);
            if (!heldOpen) {
                EXPECT_TRUE(thisDone);
                EXPECT_EQ(boxes.Count(), 0) << boxes.Last().prompt.toStdString();
                continue;
            }
            EXPECT_FALSE(thisDone);
            ASSERT_EQ(boxes.Count(), 1);
            const QString prompt = boxes.Last().prompt;
            EXPECT_TRUE(prompt.startsWith("计算月统计报表未成功！数据库正被其他工作站使用，请稍后再试。"))
                << prompt.toStdString();
            // The employee in hand, or, where the other run held the database before the first one, every
            // employee the run did not reach.
            EXPECT_TRUE(prompt.contains("出错的员工：") || prompt.contains("以下6名员工没有计算："))
                << prompt.toStdString();
            EXPECT_TRUE(prompt.contains("已计算并保存0名员工的记录。")) << prompt.toStdString();
            EXPECT_FALSE(prompt.contains("constraint", Qt::CaseInsensitive)) << prompt.toStdString();
        }
    }
}

// 取消 in the wait window, clicked as the run reaches an employee: the run stops before the next one, keeps
// what it computed, and says so in one message, as a run stopped part-way does; the list still opens.
TEST_F(ModCalc, ACancelledRunSaysHowManyEmployeesItComputedAndKept) {
    {
        ado::Transaction tx(conn);
        for (int i = 1; i <= 30; ++i)
            conn.Execute(QStringLiteral("INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES "
                                        "('M%1', '员工%1', '生产部', 1)")
                             .arg(i, 2, 10, QLatin1Char('0')));
        tx.Commit();
    }
    int inAttendance = 0;
    for (const EmpInfo& e : SelectEmployees(conn, CalcScope{}))
        if (e.IsKQ != 0) ++inAttendance;
    ado::Connection observer;
    observer.Open(folder->DbPath(), testsupport::TestDbKey());
    const int reachedWhenClicked = 5;
    for (const bool monthly : {false, true}) {
        SCOPED_TRACE(monthly ? "monthly" : "daily");
        conn.Execute("DELETE FROM T_KQ WHERE F_Note<>'手工'");
        conn.Execute("DELETE FROM T_MTJ");
        boxes.Clear();
        // The employees the wait window has named so far; 取消 when it names the fifth.
        QStringList shown;
        bool clicked = false;
        SetCalcStepObserver([&] {
            if (clicked || !frmMsg::IsLoaded()) return;
            const QString who = frmMsg::Load()->lblMsg()->text().section('(', 0, monthly ? 1 : 0);
            if (!shown.contains(who)) shown << who;
            if (shown.size() < reachedWhenClicked) return;
            clicked = true;
            QTest::mouseClick(frmMsg::Load()->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        const bool done = monthly ? CalcMonthStat(&dialog, "2004", "3", CalcScope{})
                                  : CalcDayKaoQin(&dialog, "2004-03-01", "2004-03-03", CalcScope{});
        SetCalcStepObserver(nullptr);
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(done);
        const int kept =
            testsupport::QueryRows(observer, monthly ? QStringLiteral("SELECT DISTINCT F_EmpID FROM T_MTJ")
                                                     : QStringLiteral("SELECT DISTINCT F_EmpID FROM T_KQ "
                                                                      "WHERE F_Note<>'手工'"))
                .size();
        EXPECT_EQ(kept, reachedWhenClicked);
        ASSERT_EQ(boxes.Count(), 1);
        const QString prompt = boxes.Last().prompt;
        EXPECT_EQ(boxes.Last().title,
                  monthly ? ui::LoadResString(1450) : QStringLiteral("计算和生成考勤明细报表"));
        EXPECT_TRUE(prompt.startsWith("计算已取消。")) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("已计算并保存%1名员工的记录。").arg(kept)))
            << prompt.toStdString();
        EXPECT_TRUE(
            prompt.contains(QStringLiteral("计算在此停止，以下%1名员工没有计算：").arg(inAttendance - kept)))
            << prompt.toStdString();
        EXPECT_FALSE(frmMsg::IsLoaded());
    }
}

}  // namespace
}  // namespace calctest
