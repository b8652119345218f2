// A block of rows deleted while another workstation changed or deleted some of them: the rest go, the user
// reads one message that counts both and names a few, and the refused rows then show as stored.
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "ListTest.h"
#include "WaitWatch.h"
#include "calc/frmKQ.h"
#include "reference/frmHol.h"
#include "registers/frmJiaQi.h"
#include "registers/frmShua.h"
#include "shell/frmMsg.h"
#include "support/WaitPaints.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

class BlockRefusals : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        other = std::make_unique<ado::Connection>();
        other->Open(folder->DbPath(), testsupport::TestDbKey());
        conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('E01','张三','生产部',1)");
    }
    void TearDown() override {
        other.reset();
        ListTest::TearDown();
    }
    // Another workstation's statements, on its own connection.
    void Other(const QString& sql) { other->Execute(sql); }
    // Fills and shows the case's list; another workstation then changes every third record (their ids in
    // `refused`), and the user chooses every row by a click and a shift-click. Null after a failure.
    template <class Case>
    std::unique_ptr<QWidget> ShowAndChooseAll(const Case& c, QStringList& refused) {
        conn.Execute(c.fill);
        std::unique_ptr<QWidget> list = c.open();
        list->resize(1000, 600);
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        QStringList ids;
        for (int i = 1; i <= 300; ++i) ids << QString::number(i);
        EXPECT_EQ(Column(g, c.idCol), ids);
        for (int i = 1; i <= 300; ++i) {
            if (i % 3 == 0) {
                Other(c.change.arg(i));
                refused << QString::number(i);
            }
        }
        ClickRow(g, g->FixedRows(), {}, 1);
        ClickRow(g, g->Rows() - 1, Qt::ShiftModifier, 1);
        EXPECT_EQ(std::min(g->Row(), g->RowSel()), g->FixedRows());
        EXPECT_EQ(std::max(g->Row(), g->RowSel()), g->Rows() - 1);
        if (::testing::Test::HasFailure()) return nullptr;
        return list;
    }
    QStringList Stored(const QString& sql) { return testsupport::QueryRows(*other, sql); }

    std::unique_ptr<ado::Connection> other;
};

// A list of three hundred rows, every third of which another workstation changes (or deletes) after the
// list read them: the daily list, a leave register, the accepted swipes and the holidays.
struct RefusalCase {
    const char* what;
    QString table;
    QString fill;                                    // 300 rows, F_ID 1..300 in list order
    std::function<std::unique_ptr<QWidget>()> open;  // shows the list with every row
    const char* deleteKey;                           // the toolbar button that deletes
    int idCol, changedCol;                           // changedCol: where B's value shows; -1: B deletes
    QString change;                                  // B's statement for one id (%1)
    QString key;                                     // how the message names id 300
    QString refusal;                                 // the line about the refused rows
    bool counts = true;                              // the list shows how many rows it has
};

std::vector<RefusalCase> RefusalCases(testsupport::MsgBoxRecorder& boxes) {
    const QString n300 = "with recursive n(i) as (select 1 union all select i+1 from n where i<300) ";
    return {
        {"daily records", "T_KQ",
         n300 + "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_Note) "
                "select i,'E01','张三','生产部',date('2025-01-01','+'||i||' days'),'上班','白班','08:00',"
                "'17:00','n'||i from n",
         [&boxes] {
             auto l = std::make_unique<frmKQ>();
             l->show();
             boxes.Answer(ui::vbYes);
             requireChild<QAction>(l.get(), "BTN_REFRESH")->trigger();
             return std::unique_ptr<QWidget>(std::move(l));
         },
         "BTN_DEL", 23, 22, "update T_KQ set F_Note='B改' where F_ID=%1", "E01 2025-10-28",
         "100 条记录已被修改，没有删除："},
        {"leave register", "T_SJ",
         n300 +
             "insert into T_SJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "
             "select i,'E01',date('2025-01-01','+'||i||' days'),'08:00',date('2025-01-01','+'||i||' days'),"
             "'17:00',8,'事由'||i,'王经理' from n",
         [&boxes] {
             auto l = std::make_unique<frmJiaQi>();
             l->setProperty("LeaveKind", static_cast<int>(QK_SJ));
             l->show();
             boxes.Answer(ui::vbYes);
             testsupport::PressToolButton(l.get(), "BTN_REFRESH");
             return std::unique_ptr<QWidget>(std::move(l));
         },
         "BTN_DEL", 10, 7, "update T_SJ set F_Reason='B改' where F_ID=%1", "E01 2025-10-28 08:00",
         "100 条记录已被修改，没有删除："},
        {"accepted swipes", "T_Trans",
         n300 + "insert into T_Trans(F_ID,F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) "
                "select i,date('2025-01-01','+'||i||' days'),'08:00','C'||i,'E01','张三','生产部' from n",
         [&boxes] {
             auto l = std::make_unique<frmShua>();
             l->show();
             boxes.Answer(ui::vbYes);
             testsupport::PressToolButton(l.get(), "BTN_REFRESH");
             return std::unique_ptr<QWidget>(std::move(l));
         },
         "BTN_DEL", 9, -1, "delete from T_Trans where F_ID=%1", "2025-10-28 08:00 C300",
         "100 条记录在此之前已被删除："},
        {"holidays", "T_Holiday",
         n300 + "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
                "select i,'假日'||i,date('2025-01-01','+'||i||' days'),date('2025-01-01','+'||i||' days') "
                "from n",
         [] {
             auto l = std::make_unique<frmHol>();
             l->show();
             return std::unique_ptr<QWidget>(std::move(l));
         },
         "BTN_DEL", 0, 1, "update T_Holiday set F_Name='B改'||F_ID where F_ID=%1", "300 假日300",
         "100 条记录已被修改，没有删除：", false},
    };
}

// Three hundred rows: every third one changed (or deleted) by another workstation after the list read
// them; all selected by a click and a shift-click, then deleted.
TEST_F(BlockRefusals, TheRestGoAndOneMessageCountsAndNamesTheRefused) {
    for (const RefusalCase& c : RefusalCases(boxes)) {
        SCOPED_TRACE(c.what);
        QStringList refused;
        std::unique_ptr<QWidget> list = ShowAndChooseAll(c, refused);
        if (!list) return;
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), c.deleteKey);

        // One question, one message.
        const QStringList told = Prompts();
        ASSERT_EQ(told.size(), 2) << told.join("\n---\n").toStdString();
        EXPECT_TRUE(told[1].startsWith("已删除 200 条记录。")) << told[1].toStdString();
        EXPECT_TRUE(told[1].contains(c.refusal + c.key + "、")) << told[1].toStdString();
        EXPECT_TRUE(told[1].contains(" 等。")) << told[1].toStdString();
        // The database holds exactly the refused records, as B left them.
        const QStringList stored = Stored("select F_ID from " + c.table + " order by F_ID");
        if (c.changedCol >= 0) {
            EXPECT_EQ(stored, refused);
            // The list keeps them, each showing the stored record.
            EXPECT_EQ(Column(g, c.idCol), refused);
            const QStringList shown = Column(g, c.changedCol);
            EXPECT_EQ(
                shown.count(QStringLiteral("B改")) + shown.filter(QRegularExpression("^B改\\d+$")).size(),
                100);
            if (c.counts) {
                EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "100");
            }
        } else {
            EXPECT_EQ(stored, QStringList{});
            EXPECT_EQ(Column(g, c.idCol).join(""), "");
            EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "0");
        }
        list.reset();
    }
}

// The refused rows are brought up to date (a changed one shows the stored record, a gone one leaves) while
// the deletion's one wait window still shows, and only then is the user told: every change of the grid
// from the answer on happens under that window, and the message finds the grid as it stays.
TEST_F(BlockRefusals, TheWaitWindowStaysUpUntilTheRefusedRowsShowAsStoredThenOneMessageTellsAll) {
    for (const RefusalCase& c : RefusalCases(boxes)) {
        SCOPED_TRACE(c.what);
        QStringList refused;
        std::unique_ptr<QWidget> list = ShowAndChooseAll(c, refused);
        if (!list) return;
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        // Every change of the grid's cells or rows, noted with whether the wait window showed.
        int changes = 0, unseen = 0;
        const auto note = [&] {
            ++changes;
            if (!frmMsg::IsLoaded() || !frmMsg::Load()->isVisible()) ++unseen;
        };
        QObject::connect(g->Model(), &QAbstractItemModel::dataChanged, list.get(), note);
        QObject::connect(g->Model(), &QAbstractItemModel::rowsRemoved, list.get(), note);
        QObject::connect(g->Model(), &QAbstractItemModel::modelReset, list.get(), note);
        // What the grid holds when the message comes, and whether the wait window was still there.
        QStringList idsTold, changedTold;
        bool waitAtMessage = true;
        int messages = 0;
        ui::MsgBoxHandler recorder;
        recorder = ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
            if (++messages == 2) {
                idsTold = Column(g, c.idCol);
                if (c.changedCol >= 0) changedTold = Column(g, c.changedCol);
                waitAtMessage = frmMsg::IsLoaded();
            }
            return recorder(call);
        });
        WaitWatch windows;
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), c.deleteKey);
        ui::SetMsgBoxHandler(recorder);

        ASSERT_EQ(messages, 2) << Prompts().join("\n---\n").toStdString();
        EXPECT_GT(changes, 0);
        EXPECT_EQ(unseen, 0) << "of " << changes << " changes of the grid";
        EXPECT_EQ(windows.shown.size(), 1) << windows.shown.join(" | ").toStdString();
        EXPECT_FALSE(waitAtMessage);
        if (c.changedCol >= 0) {
            EXPECT_EQ(idsTold, refused);
            EXPECT_EQ(changedTold.filter(QRegularExpression("^B改\\d*$")).size(), 100)
                << changedTold.join(",").toStdString();
        } else {
            EXPECT_EQ(idsTold.join(""), "");
        }
        EXPECT_EQ(idsTold, Column(g, c.idCol));
        list.reset();
    }
}

// One chosen row keeps the words its own refusal always had.
TEST_F(BlockRefusals, OneChosenRowIsToldInItsOwnWords) {
    conn.Execute(
        "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values(1,'元旦','2025-01-01','2025-01-01'),"
        "(2,'春节','2025-01-28','2025-02-04')");
    frmHol list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    ASSERT_EQ(g->Rows() - g->FixedRows(), 2);
    Other("update T_Holiday set F_Name='新年' where F_ID=1");
    ClickRow(g, g->FixedRows(), {}, 1);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(&list, "BTN_DEL");
    EXPECT_EQ(Prompts().mid(1), QStringList{"该记录已被修改，没有删除。请刷新后再确认。"});
    EXPECT_EQ(g->TextMatrix(g->FixedRows(), 1), "新年");
    EXPECT_EQ(Stored("select F_Name from T_Holiday order by F_ID"), (QStringList{"新年", "春节"}));
}

// The commit of a register deletion meets another workstation still reading: the program waits, and tries
// once more. When the reader is done by then, the deletion went through and is told as nothing but done:
// the row leaves the list and the count. When it still reads, nothing was deleted, and the user is told so.
TEST_F(BlockRefusals, ACommitThatWaitedForAReaderIsToldAsItEnded) {
    struct Case {
        const char* what;
        bool readerEnds;  // after the first commit waited in vain
    } cases[] = {{"the reader ends meanwhile", true}, {"the reader goes on reading", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute("delete from T_SJ");
        conn.Execute(
            "insert into T_SJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason) values"
            "(1,'E01','2025-03-01','08:00','2025-03-01','17:00',8,'事由'),"
            "(2,'E01','2025-03-02','08:00','2025-03-02','17:00',8,'事由')");
        auto list = std::make_unique<frmJiaQi>();
        list->setProperty("LeaveKind", static_cast<int>(QK_SJ));
        list->show();
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), "BTN_REFRESH");
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        ASSERT_EQ(Column(g, 10), (QStringList{"1", "2"}));
        ASSERT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "2");

        // The other workstation reads (a shared lock held until its transaction ends).
        other->ExecuteNative("BEGIN");
        other->ExecuteNative("SELECT count(*) FROM T_SJ");
        conn.SetBusyTimeout(200);
        struct Watch {
            ado::Connection* reader;
            bool endReader;
            int failedCommits = 0;
        } watch{other.get(), c.readerEnds};
        sqlite3_trace_v2(
            conn.Handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void* ctx, void* stmt, void*) {
                auto* w = static_cast<Watch*>(ctx);
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt));
                if (sql && QByteArray(sql).trimmed().toUpper() == "COMMIT" && !sqlite3_get_autocommit(db)) {
                    // This commit waited in vain.
                    if (++w->failedCommits == 1 && w->endReader) w->reader->ExecuteNative("ROLLBACK");
                }
                return 0;
            },
            &watch);
        ClickRow(g, 2, {}, 1);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
        sqlite3_trace_v2(conn.Handle(), 0, nullptr, nullptr);
        conn.SetBusyTimeout(5000);
        if (other->InTransaction()) other->ExecuteNative("ROLLBACK");

        EXPECT_GE(watch.failedCommits, 1);
        const QStringList told = Prompts();
        ASSERT_GE(told.size(), 1);
        if (c.readerEnds) {
            EXPECT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
            EXPECT_EQ(Stored("select F_ID from T_SJ"), QStringList{"1"});
            EXPECT_EQ(Column(g, 10), QStringList{"1"});
            EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "1");
        } else {
            ASSERT_EQ(told.size(), 2);
            EXPECT_TRUE(told[1].startsWith("删除未成功！")) << told[1].toStdString();
            EXPECT_EQ(Stored("select F_ID from T_SJ order by F_ID"), (QStringList{"1", "2"}));
            EXPECT_EQ(Column(g, 10), (QStringList{"1", "2"}));
            EXPECT_EQ(requireChild<QLabel>(list.get(), "lblCount")->text(), "2");
        }
        list.reset();
    }
}

// The wait window is up and painted from the answer on: before the selection's records are compared with
// the database or any is deleted, not only once the first batch is done.
TEST_F(BlockRefusals, TheWaitWindowIsPaintedBeforeTheWorkReachesTheDatabase) {
    conn.Execute(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
        "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType) "
        "select i,'E01','张三','生产部',date('2025-01-01','+'||i||' days'),'上班' from n");
    frmKQ list;
    list.resize(1000, 600);
    list.show();
    boxes.Answer(ui::vbYes);
    requireChild<QAction>(&list, "BTN_REFRESH")->trigger();
    auto* g = list.Grid();
    ClickRow(g, g->FixedRows(), {}, 1);
    ClickRow(g, g->Rows() - 1, Qt::ShiftModifier, 1);
    struct Watch {
        testsupport::WaitPaints* wait;
        int statements = 0;     // of the deletion on T_KQ
        int paintedFirst = -1;  // paints of the wait window when the first of them had run
    };
    testsupport::WaitPaints wait;
    Watch watch{&wait};
    sqlite3_trace_v2(
        conn.Handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* ctx, void* stmt, void*) {
            auto* w = static_cast<Watch*>(ctx);
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql && QByteArray(sql).contains("T_KQ WHERE F_ID IN") && w->statements++ == 0)
                w->paintedFirst = static_cast<int>(w->wait->paintedAt.size());
            return 0;
        },
        &watch);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    requireChild<QAction>(&list, "BTN_DEL")->trigger();
    sqlite3_trace_v2(conn.Handle(), 0, nullptr, nullptr);
    ASSERT_GT(watch.statements, 0);
    EXPECT_GT(watch.paintedFirst, 0);
    EXPECT_EQ(Stored("select count(*) from T_KQ"), QStringList{"0"});
    EXPECT_EQ(wait.shown, (QStringList{"已删除 0 / 300 条记录", "已删除 300 / 300 条记录"}));
}

}  // namespace
