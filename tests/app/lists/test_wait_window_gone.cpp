// The wait window is forgotten before it is destroyed: destroying it hides it, which sends events, and
// whatever asks for the wait window meanwhile finds none, never a window half destroyed.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <utility>

#include "ListTest.h"
#include "ado/Recordset.h"
#include "calc/frmKQ.h"
#include "shell/JobWindow.h"
#include "shell/LockWait.h"
#include "shell/frmMsg.h"
#include "support/DatabaseHeld.h"
#include "support/Widgets.h"
#include "ui/Controls.h"

using testsupport::requireChild;

namespace {

const QString kWaiting = QStringLiteral("正在等待其他工作站…");

// Asks for the wait window at every event, as the program's paints and filters do: through
// ui::WaitWindow and frmMsg::Load. A window that is no longer a frmMsg is one whose destructor runs: the
// asker counts the events such a window gets (proof that it looked while one was destroyed) and every
// time it was handed one.
class WaitWindowAsker : public QObject {
public:
    WaitWindowAsker() { qApp->installEventFilter(this); }
    ~WaitWindowAsker() override { qApp->removeEventFilter(this); }
    WaitWindowAsker(const WaitWindowAsker&) = delete;
    WaitWindowAsker& operator=(const WaitWindowAsker&) = delete;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<frmMsg*>(o)) shown_ = o;
        if (shown_ && o == shown_ && !qobject_cast<frmMsg*>(o)) {
            ++eventsWhileDestroyed;
            if (whileDestroyed) std::exchange(whileDestroyed, nullptr)();
        }
        if (QWidget* w = ui::WaitWindow()) Check(w);
        if (frmMsg::IsLoaded()) Check(frmMsg::Load());
        if (e->type() == QEvent::Paint && frmMsg::IsLoaded() && o == frmMsg::Load()->lblMsg() &&
            frmMsg::Load()->lblMsg()->text() == kWaiting && onLockWait)
            std::exchange(onLockWait, nullptr)();
        return false;
    }

    int eventsWhileDestroyed = 0;
    int handedDestroyed = 0;
    int asked = 0;
    std::function<void()> whileDestroyed;  // once, at the first event of a window being destroyed
    std::function<void()> onLockWait;      // once, when a lock wait's window is painted

private:
    void Check(QObject* w) {
        ++asked;
        if (!qobject_cast<frmMsg*>(w)) ++handedDestroyed;
    }
    QPointer<QObject> shown_;
};

class WaitWindowGone : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        conn.Execute(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
            "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1) "
            "select i,'E'||(i%30),'员工'||(i%30),'生产部',date('2025-01-01','+'||(i/30)||' days'),'上班',"
            "'白班','08:00','17:00' from n");
        ShowLockWaits(true);
    }
    void TearDown() override {
        ShowLockWaits(false);
        ListTest::TearDown();
    }
    // A refresh of the daily list, which shows the wait window for as long as it reads.
    void Refresh() {
        frmKQ list;
        list.resize(1000, 600);
        list.show();
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        requireChild<QAction>(&list, "BTN_REFRESH")->trigger();
        EXPECT_EQ(list.Grid()->Rows() - list.Grid()->FixedRows(), 300);
    }
    // A read on the program's connection while another workstation holds the database: it waits, its wait
    // window shows, and the other lets go once that window is seen painted with its text. The rows it
    // counted, and whether that window was seen.
    std::pair<QString, bool> ReadUnderLock(WaitWindowAsker& asker) {
        testsupport::DatabaseHeld held(folder->DbPath(), 60000);
        bool seen = false;
        asker.onLockWait = [&] {
            seen = true;
            held.Release();
        };
        ado::Recordset rs;
        rs.Open("select count(*) from T_KQ", conn);
        asker.onLockWait = nullptr;
        return {rs.Field(0).toString(), seen};
    }
};

}  // namespace

TEST_F(WaitWindowGone, NothingAskingForTheWaitWindowIsHandedOneBeingDestroyed) {
    struct Case {
        const char* what;
        std::function<void(WaitWindowAsker&)> run;
    };
    const Case cases[] = {
        {"a refresh", [this](WaitWindowAsker&) { Refresh(); }},
        {"a job window",
         [](WaitWindowAsker&) {
             JobWindow job(QStringLiteral("正在清理数据，请稍候..."));
             job.Step(QStringLiteral("第一步"));
             job.Run([] {});
         }},
        {"a lock wait's end",
         [this](WaitWindowAsker& asker) {
             EXPECT_EQ(ReadUnderLock(asker), std::make_pair(QStringLiteral("300"), true));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitWindowAsker asker;
        c.run(asker);
        EXPECT_GT(asker.eventsWhileDestroyed, 0) << "no event of the wait window while it was destroyed";
        EXPECT_GT(asker.asked, 0);
        EXPECT_EQ(asker.handedDestroyed, 0);
        EXPECT_FALSE(frmMsg::IsLoaded());
        EXPECT_EQ(ui::WaitWindow(), nullptr);
    }
}

// A lock wait that starts while the wait window is destroyed opens a window of its own; it never joins the
// one that goes, and its read ends as any read under another's lock does.
TEST_F(WaitWindowGone, ALockWaitThatStartsWhileTheWaitWindowGoesShowsAWindowOfItsOwn) {
    WaitWindowAsker asker;
    std::pair<QString, bool> read;
    int windowsAfterTheRead = -1;
    asker.whileDestroyed = [&] {
        read = ReadUnderLock(asker);
        windowsAfterTheRead = frmMsg::IsLoaded();
    };
    Refresh();
    EXPECT_EQ(read, std::make_pair(QStringLiteral("300"), true)) << "the read's own wait window was not seen";
    EXPECT_EQ(windowsAfterTheRead, 0) << "the read's window went with its wait";
    EXPECT_GT(asker.eventsWhileDestroyed, 0);
    EXPECT_EQ(asker.handedDestroyed, 0);
    EXPECT_FALSE(frmMsg::IsLoaded());
}
