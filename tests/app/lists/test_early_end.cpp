// A block deletion that another workstation's lock ends part-way: the user reads how many rows went and
// that the rest did not, with the reason; the list and its count then hold exactly what is stored. Every
// deletion of the block runs under the wait window, painted from the start, and a lock is waited for once.
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "ListTest.h"
#include "calc/frmKQ.h"
#include "core/mdlConst.h"
#include "reference/frmEmp.h"
#include "reference/frmIList.h"
#include "registers/frmJBan.h"
#include "registers/frmShua.h"
#include "shell/frmMsg.h"
#include "shell/modForms.h"
#include "support/WaitPaints.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class EarlyEnd : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        other = std::make_unique<ado::Connection>();
        other->Open(folder->DbPath(), testsupport::TestDbKey());
    }
    void TearDown() override {
        sqlite3_trace_v2(conn.Handle(), 0, nullptr, nullptr);
        conn.SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
        if (other->InTransaction()) other->ExecuteNative("ROLLBACK");
        other.reset();
        ListTest::TearDown();
    }
    // What another workstation reads, on its own connection.
    QStringList Stored(const QString& sql) { return testsupport::QueryRows(*other, sql); }
    // Chooses the rows from `skip` rows below the top to the last by a click and a shift-click.
    static void ChooseFrom(grid::FlexGrid* g, int skip) {
        ClickRow(g, g->FixedRows() + skip);
        ClickRow(g, g->Rows() - 1, Qt::ShiftModifier);
        ASSERT_EQ(std::min(g->Row(), g->RowSel()), g->FixedRows() + skip);
        ASSERT_EQ(std::max(g->Row(), g->RowSel()), g->Rows() - 1);
    }

public:
    // A register list, shown with every row.
    template <class List>
    std::unique_ptr<QWidget> ShowAll() {
        auto l = std::make_unique<List>();
        l->resize(1000, 600);
        l->show();
        boxes.Answer(ui::vbYes);
        requireChild<QAction>(l.get(), "BTN_REFRESH")->trigger();
        return l;
    }

protected:
    std::unique_ptr<ado::Connection> other;
};

QString Numbers(int count) {
    return QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ")
        .arg(count);
}

// Employees N001 onwards, none with records.
QString NewEmployees(int count) {
    return Numbers(count) +
           "insert into T_Emp(F_EmpID,F_Name,F_Dept) select 'N'||substr('000'||i,-3),'新员工'||i,'生产部' "
           "from n";
}

// The employee list, shown.
std::unique_ptr<QWidget> ShowEmployees(EarlyEnd&) {
    auto l = std::make_unique<frmEmp>();
    l->resize(1000, 600);
    l->show();
    return l;
}

// The lists that delete many rows, each in its way of batching.
struct ListCase {
    const char* what;
    QString fill;
    std::function<std::unique_ptr<QWidget>(EarlyEnd&)> open;
    QString table, key;  // the key the list shows in column keyCol
    int keyCol;
    int skip = 0;  // rows at the top left out of the block
};

// Another workstation takes the database as soon as the first batch of a block deletion has been
// committed, and keeps it. The deletion ends there: the message counts the rows that went and says the
// rest did not, and why; the list and its count show exactly what a fresh read finds.
TEST_F(EarlyEnd, ALockTakenAfterTheFirstBatchIsToldWithWhatWentAndTheListShowsWhatIsStored) {
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('E01','张三','生产部',1)");
    const ListCase cases[] = {
        {"overtime register (compared in batches)",
         Numbers(30000) +
             "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason) "
             "select i,'E01',date('1950-01-01','+'||i||' days'),'18:00',"
             "date('1950-01-01','+'||i||' days'),'20:00',2,'赶工' from n",
         [](EarlyEnd& t) { return t.ShowAll<frmJBan>(); }, "T_JB", "F_ID", 11},
        {"daily records (calculation list)",
         Numbers(30000) + "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType) "
                          "select i,'E01','张三','生产部',date('1950-01-01','+'||i||' days'),'上班' from n",
         [](EarlyEnd& t) { return t.ShowAll<frmKQ>(); }, "T_KQ", "F_ID", 23},
        {"accepted swipes (by id)",
         Numbers(30000) +
             "insert into T_Trans(F_ID,F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) "
             "select i,date('1950-01-01','+'||i||' days'),'08:00','C1','E01','张三','生产部' from n",
         [](EarlyEnd& t) { return t.ShowAll<frmShua>(); }, "T_Trans", "F_ID", 9},
        {"employees (one at a time)", NewEmployees(300), ShowEmployees,
         // E01, who has records, is listed first and left out.
         "T_Emp", "F_EmpID", 0, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(c.fill);
        std::unique_ptr<QWidget> list = c.open(*this);
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        const int before = g->Rows() - g->FixedRows();
        ASSERT_EQ(QString::number(before), Stored("select count(*) from " + c.table).value(0));
        ChooseFrom(g, c.skip);
        const int chosen = before - c.skip;

        struct Watch {
            ado::Connection* other;
            bool slow;  // one row at a time, each deletion slowed down
            bool taken = false;
        } watch{other.get(), c.table == "T_Emp"};
        conn.SetBusyTimeout(300);
        sqlite3_trace_v2(
            conn.Handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void* ctx, void* stmt, void*) {
                auto* w = static_cast<Watch*>(ctx);
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (!sql) return 0;
                const QByteArray text = QByteArray(sql).trimmed().toUpper();
                // One at a time, each employee's deletion takes a while, as on a slow disk: the walk then
                // commits in several batches.
                if (w->slow && text.startsWith("DELETE FROM T_EMP"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(3));
                if (text == "COMMIT" && !w->taken &&
                    sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt)))) {
                    w->taken = true;
                    w->other->ExecuteNative("BEGIN EXCLUSIVE");
                }
                return 0;
            },
            &watch);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), "BTN_DEL");
        sqlite3_trace_v2(conn.Handle(), 0, nullptr, nullptr);
        conn.SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
        ASSERT_TRUE(watch.taken);
        other->ExecuteNative("ROLLBACK");

        const QStringList stored = Stored("select " + c.key + " from " + c.table + " order by " + c.key);
        const int went = before - static_cast<int>(stored.size());
        ASSERT_GT(went, 0);
        ASSERT_LT(went, chosen);
        const QStringList told = Prompts();
        ASSERT_EQ(told.size(), 2) << told.join("\n---\n").toStdString();
        EXPECT_TRUE(
            told[1].startsWith(QStringLiteral("删除没有完成！已删除 %1 条记录，其余 %2 条记录没有删除。")
                                   .arg(went)
                                   .arg(chosen - went)))
            << told[1].toStdString();
        EXPECT_TRUE(told[1].contains(ado::BusyText())) << told[1].toStdString();
        // The list: exactly the rows still stored, and their count.
        QStringList shown = Column(g, c.keyCol);
        QStringList expected = stored;
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), QString::number(stored.size()));
        list.reset();
    }
}

// The wait window is up and painted from the answer on: every statement that deletes a row of the block
// runs while it shows, in a register list and in the employee list, which took their rows in silence.
TEST_F(EarlyEnd, EveryDeletionOfABlockRunsUnderThePaintedWaitWindow) {
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('E01','张三','生产部',1)");
    const ListCase cases[] = {
        {"overtime register",
         Numbers(300) +
             "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason) "
             "select i,'E01',date('2000-01-01','+'||i||' days'),'18:00',"
             "date('2000-01-01','+'||i||' days'),'20:00',2,'赶工' from n",
         [](EarlyEnd& t) { return t.ShowAll<frmJBan>(); }, "T_JB", "F_ID", 11},
        {"employees", NewEmployees(300), ShowEmployees, "T_Emp", "F_EmpID", 0, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(c.fill);
        std::unique_ptr<QWidget> list = c.open(*this);
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        ChooseFrom(g, c.skip);
        struct Watch {
            testsupport::WaitPaints* wait;
            QByteArray deletion;
            int deletions = 0;
            int unseen = 0;  // deletions while the wait window was not showing or not yet painted
        };
        testsupport::WaitPaints wait;
        Watch watch{&wait, "DELETE FROM " + c.table.toUpper().toLatin1()};
        sqlite3_trace_v2(
            conn.Handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void* ctx, void* stmt, void*) {
                auto* w = static_cast<Watch*>(ctx);
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (!sql || !QByteArray(sql).trimmed().toUpper().startsWith(w->deletion)) return 0;
                ++w->deletions;
                if (!frmMsg::IsLoaded() || !frmMsg::Load()->isVisible() || w->wait->paintedAt.empty())
                    ++w->unseen;
                return 0;
            },
            &watch);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), "BTN_DEL");
        sqlite3_trace_v2(conn.Handle(), 0, nullptr, nullptr);
        EXPECT_EQ(Prompts().size(), 1) << Prompts().join("\n---\n").toStdString();
        ASSERT_GT(watch.deletions, 0);
        EXPECT_EQ(watch.unseen, 0);
        EXPECT_EQ(Stored("select count(*) from " + c.table), QStringList{QString::number(c.skip)});
        EXPECT_EQ(g->Rows() - g->FixedRows(), c.skip);
        EXPECT_FALSE(frmMsg::IsLoaded());
        list.reset();
    }
}

// Another workstation holds the database throughout: the block's deletion waits for it once, not once a
// row, and says in one message that nothing was deleted, and why. The department list says it too, where
// its first line was missing.
TEST_F(EarlyEnd, ALockHeldThroughoutIsWaitedForOnceAndToldOnce) {
    conn.Execute(NewEmployees(20));
    conn.Execute(Numbers(20) + "insert into T_Dept(F_ID,F_Name) select i,'部门'||substr('000'||i,-3) from n");
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
        std::function<void(QWidget*)> remove;
        QString count;
    } cases[] = {
        {"employees",
         [] {
             auto l = std::make_unique<frmEmp>();
             l->show();
             return std::unique_ptr<QWidget>(std::move(l));
         },
         [](QWidget* l) { testsupport::PressToolButton(l, "BTN_DEL"); }, "select count(*) from T_Emp"},
        {"departments",
         [] {
             auto l = std::make_unique<frmIList>();
             // The main window sets these by name.
             EXPECT_TRUE(forms::SetMembers(l.get(), {{"IsEditMode", true}, {"TableIndex", C_ITEM_DEPT}}));
             l->show();
             return std::unique_ptr<QWidget>(std::move(l));
         },
         [](QWidget* l) { QTest::mouseClick(requireChild<QPushButton>(l, "cmdDel"), Qt::LeftButton); },
         "select count(*) from T_Dept"},
    };
    constexpr int kWaitMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> list = c.open();
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        ASSERT_EQ(g->Rows() - g->FixedRows(), 20);
        ChooseFrom(g, 0);
        other->ExecuteNative("BEGIN EXCLUSIVE");
        conn.SetBusyTimeout(kWaitMs);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        const quint64 errorsBefore = conn.ErrorCount();
        c.remove(list.get());
        const quint64 failed = conn.ErrorCount() - errorsBefore;
        conn.SetBusyTimeout(ado::Connection::kDefaultBusyTimeoutMs);
        other->ExecuteNative("ROLLBACK");
        // Twenty rows would each wait in turn and fail: one wait, failed, ends the deletion.
        EXPECT_EQ(failed, 1u) << "the deletion went on waiting row after row";
        const QStringList told = Prompts();
        ASSERT_EQ(told.size(), 2) << told.join("\n---\n").toStdString();
        EXPECT_EQ(told[1], "删除未成功！\r\n\r\n" + ado::BusyText());
        EXPECT_EQ(Stored(c.count), QStringList{"20"});
        EXPECT_EQ(g->Rows() - g->FixedRows(), 20);
        list.reset();
    }
}

}  // namespace
