// A list whose read fails says so and keeps what it showed: the database file replaced under the running
// program, or a read that another workstation's lock refuses. The export refuses rows read from a file that
// is no longer the database.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolBar>
#include <cstdio>
#include <memory>

#include "CalcFormsTest.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "shell/LockWait.h"
#include "support/DatabaseHeld.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

const QString kReplaced = QStringLiteral("数据库已被其他工作站恢复或修复，请重新登录。");

class FailedReads : public ListWindowsTest {
protected:
    // Another workstation puts a copy of the database in its place (the same rows, a new file).
    void ReplaceFile() {
        const QString copy = folder->Path("Data/copy.mdb");
        ASSERT_TRUE(QFile::copy(folder->DbPath(), copy));
        ASSERT_EQ(
            std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(folder->DbPath()).constData()),
            0);
        ASSERT_TRUE(gConn->FileReplaced());
    }
};

TEST_F(FailedReads, AReplacedFileIsToldAndTheListsKeepTheirRowsAndRefuseTheExport) {
    MTJ("001", 2004, 5);
    MTJ("003", 2004, 5);
    KQ("001", "2004-05-03", "上班");
    mtj = new frmMTJ;
    mtj->show();
    boxes.Answer(ui::vbYes);
    Click(mtj, "BTN_REFRESH");
    ASSERT_EQ(Count(mtj), "2");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" 1=1 ");
    ASSERT_EQ(Count(kq), "1");
    const QStringList shown = Column(mtj->Grid(), 3);
    ASSERT_EQ(shown, QStringList({"003", "001"}));

    ReplaceFile();
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    Click(mtj, "BTN_REFRESH");
    EXPECT_EQ(Prompts(), QStringList({"您真的想显示所有记录吗？", kReplaced}));
    EXPECT_EQ(Column(mtj->Grid(), 3), shown) << "the rows shown before stay";
    EXPECT_EQ(Count(mtj), "2");

    boxes.Clear();
    kq->DoRefreshWith(" F_EmpID='001' ");
    EXPECT_EQ(Prompts(), QStringList{kReplaced});
    EXPECT_EQ(Column(kq->Grid(), 1), QStringList{"001"});
    EXPECT_EQ(Count(kq), "1");

    // The export asks for no file and writes none.
    boxes.Clear();
    testsupport::ModalDriver user([](QWidget* w) { w->close(); }, 300);
    Click(mtj, "BTN_EXCEL");
    EXPECT_EQ(user.Handled(), 0) << "no save dialog";
    EXPECT_EQ(Prompts(), QStringList{kReplaced});
    EXPECT_TRUE(QDir(folder->Root()).entryList({"*.xlsx"}, QDir::Files).isEmpty());
}

// A deletion from a list whose file was replaced says so, as the read does, and not that the row is in use;
// the row stays, in the list and in the file that is now the database.
TEST_F(FailedReads, ADeletionFromAReplacedFileIsToldAsSuch) {
    MTJ("001", 2004, 5);
    MTJ("003", 2004, 5);
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" 1=1 ");
    ASSERT_EQ(Count(mtj), "2");
    ReplaceFile();
    mtj->Grid()->SetRow(1);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    Click(mtj, "BTN_DEL");
    const QStringList prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2) << prompts.join(" | ").toStdString();
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("删除未成功！\r\n\r\n") + kReplaced))
        << prompts[1].toStdString();
    EXPECT_EQ(Column(mtj->Grid(), 3), QStringList({"003", "001"}));
    EXPECT_EQ(Count(mtj), "2");
    ado::Connection now;
    now.Open(folder->DbPath(), testsupport::TestDbKey());
    ado::Recordset rs;
    rs.Open("select count(*) from T_MTJ", now);
    EXPECT_EQ(rs.Field(0).toInt(), 2);
}

// Another workstation keeps the database locked longer than the program waits: the read fails in Chinese,
// the list keeps its rows; once the lock is gone the same refresh reads again.
TEST_F(FailedReads, AReadTheDatabaseRefusesIsToldAndKeepsTheRows) {
    MTJ("001", 2004, 5);
    mtj = new frmMTJ;
    mtj->show();
    mtj->DoRefreshWith(" 1=1 ");
    ASSERT_EQ(Count(mtj), "1");
    MTJ("002", 2004, 5);
    gConn->SetBusyTimeout(100);
    conn.ExecuteNative("BEGIN EXCLUSIVE");
    boxes.Clear();
    mtj->DoRefreshWith(" 1=1 ");
    EXPECT_EQ(Prompts(),
              QStringList{QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。")});
    EXPECT_EQ(Column(mtj->Grid(), 3), QStringList{"001"});
    EXPECT_EQ(Count(mtj), "1");
    conn.ExecuteNative("COMMIT");
    boxes.Clear();
    mtj->DoRefreshWith(" 1=1 ");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Count(mtj), "2");
}

// Another workstation holds the database longer than a read waits: from before 刷新, or from the moment the
// list looks at how its days are written, after it has read its rows. The read is told as the lock, as the
// start tells it (重试/取消), never as a record that could not be read. Tried again once it let go (it does
// as the user is asked), the list comes whole and nothing else is said; given up while it still holds the
// database, the failed read is told and the list shows what it did: when only the look at the days was
// given up, it says its rows are all listed and what was not looked at.
TEST_F(FailedReads, ARefreshUnderAnotherWorkstationsLockAsksToTryAgainAndIsWholeOnceItIsLetGo) {
    KQ("001", "2004-05-03", "上班");
    kq = new frmKQ;
    kq->show();
    kq->DoRefreshWith(" 1=1 ");
    ASSERT_EQ(Count(kq), "1");
    KQ("002", "2004-05-03", "上班");
    KQ("003", "2004-05-04", "上班");
    const QStringList stored = Rows("select F_EmpID from T_KQ order by F_EmpID");
    ASSERT_EQ(stored.size(), 3);
    const QString busy = QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。");
    const QString daysUnread = QStringLiteral(
        "记录已全部列出，但核对日期（F_Date）时读取数据未成功，写法不对的日期未能指出。\r\n\r\n"
        "数据库正被其他工作站使用，请稍后再试。");
    ShowLockWaits(true);
    struct Case {
        const char* name;
        bool atTheDays;  // taken as the look at the days starts, not before the refresh
        bool retry;
        QStringList shown;  // the employees the list shows afterwards
    } cases[] = {
        {"held from before, tried again", false, true, stored},
        {"held from before, given up", false, false, {"001"}},
        {"taken at the days, tried again", true, true, stored},
        {"taken at the days, given up", true, false, stored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kq->DoRefreshWith(" F_EmpID='001' ");
        ASSERT_EQ(Count(kq), "1");
        std::unique_ptr<testsupport::DatabaseHeld> held;
        auto take = [&] { held = std::make_unique<testsupport::DatabaseHeld>(folder->DbPath(), 60000); };
        if (!c.atTheDays) take();
        gConn->SetStatementObserver([&](const QString& sql) {
            if (c.atTheDays && !held && sql.contains(QStringLiteral("CAST(F_Date AS BLOB)"))) take();
        });
        bool heldWhenAsked = false;
        const ui::OpeningCheck check = ui::SetOpeningCheck([&](const QString& what) {
            if (what != ReadRefusedText() || !held) return;
            heldWhenAsked = held->Held();
            if (c.retry) held->Release();
        });
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        boxes.Answer(c.retry ? ui::vbRetry : ui::vbCancel);
        Click(kq, "BTN_REFRESH");
        ui::SetOpeningCheck(check);
        gConn->SetStatementObserver({});
        ASSERT_TRUE(held) << "the lock was taken";
        const bool heldAfter = held->Held();
        held.reset();
        EXPECT_TRUE(heldWhenAsked);
        ASSERT_GE(boxes.Count(), 2);
        EXPECT_EQ(boxes.Calls()[1].prompt, ReadRefusedText());
        EXPECT_EQ(boxes.Calls()[1].buttons, ui::vbRetryCancel | ui::vbExclamation);
        QStringList expected{"您真的想显示所有记录吗？", ReadRefusedText()};
        if (!c.retry) expected << (c.atTheDays ? daysUnread : busy);
        EXPECT_EQ(Prompts(), expected);
        EXPECT_EQ(heldAfter, !c.retry) << "given up while the other workstation held the database";
        QStringList shown = Column(kq->Grid(), 1);
        shown.sort();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Count(kq), QString::number(c.shown.size()));
    }
    ShowLockWaits(false);
}

}  // namespace
}  // namespace calcforms
