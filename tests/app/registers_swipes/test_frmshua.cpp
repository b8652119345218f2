// The accepted-swipe list and the collection log: the two recordset-bound lists.
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <QToolBar>

#include "SwipeTest.h"
#include "registers/RegisterWindows.h"
#include "registers/frmLog.h"
#include "registers/frmShua.h"
#include "shell/frmMsg.h"
#include "shell/modForms.h"
#include "shell/modRight.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "terminals/frmSKao.h"
#include "support/WaitPaints.h"
#include "support/FileSizeLimit.h"

using testsupport::requireChild;

namespace {

class Shua : public SwipeTest {
protected:
    void Open() {
        form = std::make_unique<frmShua>();
        form->resize(800, 502);
        form->show();
        g = requireChild<grid::FlexGrid>(form.get(), "msfGrid");
        count = requireChild<QLabel>(form.get(), "lblCount");
        msg = requireChild<QLabel>(form.get(), "lblMsg");
    }
    void Button(const char* key) { requireChild<QAction>(form.get(), key)->trigger(); }
    void Refresh() {
        boxes.Answer(ui::vbYes);
        Button("BTN_REFRESH");
    }
    // Five swipes, listed by date, employee and time.
    void FiveSwipes() {
        AddTrans("2026-03-02", "08:00", "002");
        AddTrans("2026-03-01", "17:00", "001");
        AddTrans("2026-03-01", "08:00", "001");
        AddTrans("2026-03-01", "09:00", "002");
        AddTrans("2026-03-03", "08:00", "001", "手工输入");
    }

    // n swipes on one day, employee numbers 00001 upwards, so the list shows them in that order.
    void NumberedSwipes(int n) {
        ado::Transaction work(Db());
        Db().Execute(
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                           "insert into T_Trans(F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) "
                           "select '2026-03-01','08:00','C'||i,substr('00000'||i,-5),'名'||i,'一部' from n")
                .arg(n));
        work.Commit();
    }

    std::unique_ptr<frmShua> form;
    grid::FlexGrid* g = nullptr;
    QLabel* count = nullptr;
    QLabel* msg = nullptr;
};

TEST_F(Shua, OpensEmptyAndRefreshShowsEverySwipeInOrder) {
    FiveSwipes();
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("刷卡记录"));
    EXPECT_EQ(count->text(), "0");
    ASSERT_EQ(g->Cols(), 11);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(GridRow(g, 0).mid(0, 4), (QStringList{"刷卡日期    ", "刷卡时间 ", "卡号    ", "员工编号 "}));
    EXPECT_EQ(g->ColWidth(9), 0);
    EXPECT_GT(g->ColWidth(10), 0);

    // No leaves everything as it was, the condition text too.
    msg->setText("查询条件 {[员工编号]=001}");
    boxes.Answer(ui::vbNo);
    Button("BTN_REFRESH");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("您真的想显示所有记录吗？"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("刷新提示"));
    EXPECT_EQ(count->text(), "0");
    EXPECT_FALSE(msg->text().isEmpty());

    Refresh();
    EXPECT_TRUE(msg->text().isEmpty());
    EXPECT_EQ(count->text(), "5");
    EXPECT_EQ(g->Cols(), 11);
    EXPECT_EQ(g->ColWidth(9), 0);
    EXPECT_EQ(GridColumn(g, 0),
              (QStringList{"2026-03-01", "2026-03-01", "2026-03-01", "2026-03-02", "2026-03-03"}));
    EXPECT_EQ(GridColumn(g, 3), (QStringList{"001", "001", "002", "002", "001"}));
    EXPECT_EQ(GridColumn(g, 1), (QStringList{"08:00", "17:00", "09:00", "08:00", "08:00"}));
    EXPECT_EQ(g->TextMatrix(5, 8), "手工输入");
    testsupport::SaveScreenshot(form.get(), "frmShua");
}

TEST_F(Shua, DeletingASelectionTakesTheSameRowsWhicheverWayItWasDragged) {
    for (const bool upward : {false, true}) {
        SCOPED_TRACE(upward ? "upward" : "downward");
        Db().Execute("delete from T_Trans");
        FiveSwipes();
        Open();
        Refresh();
        const QStringList ids = GridColumn(g, 9);
        upward ? Select(g, 5, 3) : Select(g, 3, 5);
        boxes.Answer(ui::vbYes);
        Button("BTN_DEL");
        EXPECT_EQ(boxes.Last().prompt, QStringLiteral("数据删除不能恢复，您真的要删除所选的数据吗?"));
        EXPECT_EQ(count->text(), "2");
        EXPECT_EQ(GridColumn(g, 9), ids.mid(0, 2));
        EXPECT_EQ(Rows("select F_ID from T_Trans order by F_Date,F_EmpID,F_Time"), ids.mid(0, 2));
    }
}

// A swipe another workstation deleted meanwhile is told as gone and leaves the list with the others.
TEST_F(Shua, ARowGoneMeanwhileIsToldAndLeavesTheListWithTheOthers) {
    FiveSwipes();
    Open();
    Refresh();
    // Another workstation removed the middle swipe meanwhile.
    Db().Execute(QStringLiteral("delete from T_Trans where F_ID=%1").arg(g->TextMatrix(2, 9)));
    Select(g, 1, 3);
    boxes.Answer(ui::vbYes);
    Button("BTN_DEL");
    ASSERT_EQ(boxes.Count(), 3) << Prompts().join("/").toStdString();
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral("已删除 2 条记录。\r\n\r\n1 条记录在此之前已被删除：2026-03-01 17:00 C001。"));
    EXPECT_EQ(boxes.Last().buttons, ui::vbExclamation);
    EXPECT_EQ(count->text(), "2");
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"2"});
}

TEST_F(Shua, DeletingTheOnlyRowLeavesABlankRowAndThenNothingToDelete) {
    AddTrans("2026-03-01", "08:00", "001");
    Open();
    Refresh();
    boxes.Answer(ui::vbYes);
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_TRUE(g->TextMatrix(1, 9).isEmpty());
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});
    boxes.Clear();
    Button("BTN_DEL");
    Button("BTN_EXCEL");
    EXPECT_EQ(boxes.Count(), 0);
    // Refresh of an empty table: count 0, blank row, no message.
    Refresh();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->Cols(), 11);
}

// Past 32,767 rows: the rows deleted are the rows selected, in the database and in the grid alike.
TEST_F(Shua, DeletingBeyondRow32767TakesExactlyTheSelectedRows) {
    constexpr int kRows = 32800;
    NumberedSwipes(kRows);
    // A second opener sees what was stored.
    ado::Connection observer;
    observer.Open(folder.DbPath(), testsupport::TestDbKey());
    for (const bool upward : {false, true}) {
        SCOPED_TRACE(upward ? "upward" : "downward");
        Open();
        Refresh();
        ASSERT_EQ(g->Rows(), g->FixedRows() + kRows - (upward ? 3 : 0));
        const QStringList before = GridColumn(g, 9);
        const QStringList gone = before.mid(32767, 3);  // grid rows 32768 to 32770
        upward ? Select(g, 32770, 32768) : Select(g, 32768, 32770);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Button("BTN_DEL");
        EXPECT_EQ(Prompts(), QStringList{QStringLiteral("数据删除不能恢复，您真的要删除所选的数据吗?")});
        QStringList left = before;
        for (const QString& id : gone) left.removeOne(id);
        EXPECT_EQ(Mismatch(GridColumn(g, 9), left), "");
        EXPECT_EQ(count->text(), QString::number(left.size()));
        EXPECT_EQ(Mismatch(testsupport::QueryRows(observer,
                                                  "select F_ID from T_Trans order by F_Date,F_EmpID,F_Time"),
                           left),
                  "");
    }
}

// A deletion of many rows shows how far it is in the wait window, goes in batches that each leave the
// grid at once, and leaves the database and the grid agreeing.
TEST_F(Shua, ALongDeletionShowsItsProgressAndTakesEverySelectedRow) {
    constexpr int kRows = 60003;
    NumberedSwipes(kRows);
    // A second opener sees what was stored.
    ado::Connection observer;
    observer.Open(folder.DbPath(), testsupport::TestDbKey());
    Open();
    Refresh();
    const QStringList before = GridColumn(g, 9);
    ASSERT_EQ(before.size(), kRows);
    // All but the first and the last two rows.
    Select(g, kRows - 2, 2);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    testsupport::WaitPaints wait;
    Button("BTN_DEL");
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("数据删除不能恢复，您真的要删除所选的数据吗?")});
    EXPECT_EQ(wait.DeletionProgress(60000, 60000), "");
    EXPECT_GT(wait.shown.size(), 2) << wait.shown.join(" | ").toStdString();
    EXPECT_FALSE(frmMsg::IsLoaded());
    const QStringList left = {before[0], before[kRows - 2], before[kRows - 1]};
    EXPECT_EQ(GridColumn(g, 9), left);
    EXPECT_EQ(count->text(), "3");
    EXPECT_EQ(testsupport::QueryRows(observer, "select F_ID from T_Trans order by F_Date,F_EmpID,F_Time"),
              left);
    // The rows that moved up were not chosen: nothing is selected, and a second 删除 offers nothing.
    EXPECT_LT(std::max(g->Row(), g->RowSel()), g->FixedRows());
    boxes.Clear();
    Button("BTN_DEL");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(GridColumn(g, 9), left);
}

TEST_F(Shua, RightClickShowsTheEditMenuWhoseDeleteWorks) {
    FiveSwipes();
    Open();
    Refresh();
    auto* menu = requireChild<QMenu>(form.get(), "mnuEdit");
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualRect(g->model()->index(0, 0)).center());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(requireChild<QAction>(form.get(), "mnuEditAdd")->isEnabled());
    EXPECT_FALSE(requireChild<QAction>(form.get(), "mnuEditMod")->isEnabled());
    menu->hide();
    Select(g, 2, 2);
    const QString id = g->TextMatrix(2, 9);
    boxes.Answer(ui::vbYes);
    requireChild<QAction>(form.get(), "mnuEditDel")->trigger();
    EXPECT_EQ(count->text(), "4");
    EXPECT_FALSE(GridColumn(g, 9).contains(id));
}

TEST_F(Shua, CollectionWindowOpensBesideTheList) {
    forms::RegisterAllWindows();
    Open();
    Button("BTN_COLLECTION");
    auto* collection = qobject_cast<frmSKao*>(forms::Existing("frmSKao"));
    ASSERT_NE(collection, nullptr);
    EXPECT_TRUE(collection->isVisible());
    EXPECT_EQ(collection->parentWidget(), nullptr);
    collection->close();
}

TEST_F(Shua, TheMainWindowNamesOpenTheseWindows) {
    forms::RegisterAllWindows();
    for (const char* name : {"frmShou", "frmShua", "frmLost", "frmLog"}) {
        SCOPED_TRACE(name);
        QWidget* w = forms::Instance(QString::fromLatin1(name), nullptr);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->metaObject()->className(), QByteArray(name));
        EXPECT_EQ(forms::Instance(QString::fromLatin1(name), nullptr), w);
        delete w;
    }
}

// ---- The collection log ----

class Log : public SwipeTest {
protected:
    void Open() {
        form = std::make_unique<frmLog>();
        form->show();
        g = requireChild<grid::FlexGrid>(form.get(), "msfGrid");
        count = requireChild<QLabel>(form.get(), "lblCount");
    }
    void Button(const char* key) { requireChild<QAction>(form.get(), key)->trigger(); }
    void Refresh() {
        boxes.Answer(ui::vbYes);
        form->DoRefresh();
    }
    void FourRows() {
        AddLog("2026-03-02", "10:00:00", 5, "完成从-一号(1)提取刷卡记录");
        AddLog("2026-03-01", "09:00:01", 0, "开始从-一号(1)提取刷卡记录");
        AddLog("2026-03-01", "09:00:09", 7, "完成从-一号(1)提取刷卡记录");
        AddLog("2026-03-02", "09:59:59", 0, "开始从-一号(1)提取刷卡记录");
    }

    std::unique_ptr<frmLog> form;
    grid::FlexGrid* g = nullptr;
    QLabel* count = nullptr;
};

TEST_F(Log, ListsTheLogByDateAndTime) {
    FourRows();
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("日志管理"));
    EXPECT_EQ(g->Cols(), 7);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(count->text(), "0");
    // Nothing listed: the delete keys do nothing.
    Button("BTN_DEL");
    Button("BTN_DELALL");
    EXPECT_EQ(boxes.Count(), 0);

    Refresh();
    EXPECT_EQ(count->text(), "4");
    EXPECT_EQ(g->Cols(), 7);
    EXPECT_EQ(g->ColWidth(5), 0);
    EXPECT_EQ(GridRow(g, 0).mid(0, 5), (QStringList{"日期", "时间", "记录数", "操作员", "备注"}));
    EXPECT_EQ(GridColumn(g, 1), (QStringList{"09:00:01", "09:00:09", "09:59:59", "10:00:00"}));
    EXPECT_EQ(GridRow(g, 2).mid(0, 5),
              (QStringList{"2026-03-01", "09:00:09", "7", "管理员", "完成从-一号(1)提取刷卡记录"}));
}

TEST_F(Log, DeletesTheSelectionOrEveryListedRowButNoOtherRow) {
    FourRows();
    Open();
    Refresh();
    const QStringList ids = GridColumn(g, 5);
    Select(g, 3, 2);
    boxes.Answer(ui::vbYes);
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(count->text(), "2");
    EXPECT_EQ(GridColumn(g, 5), (QStringList{ids[0], ids[3]}));

    // A count that no longer matches never goes below 0.
    count->setText("0");
    Select(g, 1, 1);
    boxes.Answer(ui::vbYes);
    Button("BTN_DEL");
    EXPECT_EQ(count->text(), "0");

    // All listed rows go; a row written after the listing stays.
    AddLog("2026-03-04", "08:00:00", 1, "开始从-二号(2)提取刷卡记录");
    boxes.Answer(ui::vbYes);
    Button("BTN_DELALL");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("数据删除不能恢复，您真的删除当前所有的记录吗?"));
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_TRUE(g->TextMatrix(1, 5).isEmpty());
    EXPECT_EQ(Rows("select F_Date from T_Log"), QStringList{"2026-03-04"});
}

// A delete-all the database partly refuses: the count says how many rows are still listed.
TEST_F(Log, AfterAPartlyRefusedDeleteAllTheCountIsTheRowsLeft) {
    FourRows();
    // The database keeps the rows that counted swipes.
    Db().ExecuteNative(
        "create trigger KeepCounted before delete on T_Log when old.F_RecCnt>0 begin select "
        "raise(abort,'1'); end");
    Open();
    Refresh();
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    Button("BTN_DELALL");
    // The question and one message for the kept rows.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(boxes.Last().prompt.startsWith("已删除 2 条记录。\r\n\r\n2 条记录删除未成功："))
        << boxes.Last().prompt.toStdString();
    EXPECT_EQ(GridColumn(g, 2), (QStringList{"7", "5"}));
    EXPECT_EQ(Rows("select count(*) from T_Log"), QStringList{"2"});
    EXPECT_EQ(count->text(), "2");
}

// Deleting every row on a disk that takes no more (a file-size limit on the journal): nothing is deleted,
// the rows stay listed, and the message gives the database layer's reason in Chinese.
TEST_F(Log, ADeleteAllOnAFullDiskKeepsEveryRowAndSaysWhyInChinese) {
    Db().ExecuteNative(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<299) "
        "insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
        "select '2026-03-01', time('08:00:00','+'||i||' seconds'), i, '管理员', '完成提取' from n");
    Open();
    Refresh();
    const QStringList ids = GridColumn(g, 5);
    ASSERT_EQ(ids.size(), 300);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    ASSERT_TRUE(testsupport::WithFileSizeLimit(2048, [&] { Button("BTN_DELALL"); }));
    ASSERT_EQ(boxes.Count(), 2) << Prompts().join(" / ").toStdString();
    const QString told = boxes.Last().prompt;
    EXPECT_TRUE(told.startsWith("删除未成功！")) << told.toStdString();
    EXPECT_TRUE(told.contains("文件超过了系统允许的大小")) << told.toStdString();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}|\\(-?\\d+\\)"));
    EXPECT_FALSE(QString(told).remove(QDir::toNativeSeparators(folder.DbPath())).contains(latin))
        << told.toStdString();
    EXPECT_EQ(Rows("select count(*) from T_Log"), QStringList{"300"});
    EXPECT_EQ(GridColumn(g, 5), ids);
    EXPECT_EQ(count->text(), "300");
}

// The log is the collections' audit trail: only a user with the system right deletes from it.
TEST_F(Log, DeletingNeedsTheSystemRight) {
    FourRows();
    const QString admin = gUserName;
    gUserName = QStringLiteral("录入员");
    gUserRight = 0x3FFFF & ~RIGHT_SYS;
    Open();
    Refresh();
    for (const char* key : {"BTN_DEL", "BTN_DELALL", "mnuEditDel"})
        EXPECT_FALSE(requireChild<QAction>(form.get(), key)->isEnabled()) << key;
    boxes.Clear();
    Select(g, 1, 2);
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    form->DeleteRecords(true);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select count(*) from T_Log"), QStringList{"4"});
    EXPECT_EQ(count->text(), "4");

    // With the right (a new login while the list stays open) the same keys delete.
    gUserRight = RIGHT_SYS;
    form->hide();
    form->show();
    EXPECT_TRUE(requireChild<QAction>(form.get(), "BTN_DEL")->isEnabled());
    boxes.Answer(ui::vbYes);
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Rows("select count(*) from T_Log"), QStringList{"2"});
    EXPECT_EQ(count->text(), "2");
    gUserName = admin;
    gUserRight = 0;
}

}  // namespace
