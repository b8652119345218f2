// A save that meets another workstation's write lock, through the real editor: the wait window while it
// waits, then the save's outcome as without the wait.
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>

#include "ListTest.h"
#include "ado/Connection.h"
#include "grid/FlexGrid.h"
#include "reference/EditorForm.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmHolE.h"
#include "shell/LockWait.h"
#include "shell/frmMsg.h"
#include "support/DatabaseHeld.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// Workstation B: takes the write lock now and lets it go at Release (or at the end of its life).
class OtherWriter {
public:
    explicit OtherWriter(const QString& path) {
        b_.Open(path, testsupport::TestDbKey());
        b_.ExecuteNative("BEGIN IMMEDIATE");
        b_.Execute(
            "insert into T_Log(F_Date,F_Time,F_RecCnt,F_Operator,F_Note) "
            "values('2024-01-01','08:00:00',1,'B','其他工作站')");
    }
    ~OtherWriter() { Release(); }
    void Release() {
        if (released_) return;
        released_ = true;
        sqlite3_exec(b_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
    bool Released() const { return released_; }

private:
    ado::Connection b_;
    bool released_ = false;
};

// What was painted while the save ran: each paint of the wait window's second line with its time, whether B
// still held the lock and how many messages had been shown; and whether the editor behind it repainted
// while the wait window showed.
class Paints : public QObject {
public:
    Paints(const OtherWriter& b, const testsupport::MsgBoxRecorder& boxes) : b_(b), boxes_(boxes) {
        qApp->installEventFilter(this);
        clock_.start();
    }
    ~Paints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        if (frmMsg::IsLoaded() && o == frmMsg::Load()->lblMsg()) {
            if (frmMsg::Load()->lblMsg()->text().isEmpty()) return false;
            waits << Wait{frmMsg::Load()->lblMsg()->text(), clock_.elapsed(), b_.Released(), boxes_.Count()};
            // Something behind the wait window asks to be painted again.
            if (editor) editor->update();
            if (onWait) std::exchange(onWait, nullptr)();
        } else if (editor && o == editor && !waits.isEmpty() && frmMsg::IsLoaded()) {
            editorPainted = true;
        }
        return false;
    }
    struct Wait {
        QString text;
        qint64 ms;
        bool released;
        int boxes;
    };
    QList<Wait> waits;
    QWidget* editor = nullptr;
    bool editorPainted = false;
    std::function<void()> onWait;  // once, at the wait window's first paint

private:
    const OtherWriter& b_;
    const testsupport::MsgBoxRecorder& boxes_;
    QElapsedTimer clock_;
};

class LockWait : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        ShowLockWaits(true);
        list = std::make_unique<frmHol>();
        list->resize(900, 520);
        list->show();
    }
    void TearDown() override {
        list.reset();
        ShowLockWaits(false);
        ListTest::TearDown();
    }
    QStringList Table() { return Rows("select F_Name from T_Holiday order by F_ID"); }

    std::unique_ptr<frmHol> list;
};

}  // namespace

TEST_F(LockWait, ASaveWaitingForAnotherWorkstationShowsTheWaitWindowThenItsOutcome) {
    const QString waiting = QStringLiteral("正在等待其他工作站…");
    struct Case {
        const char* name;
        bool letGoWhenSeen;  // B lets go once the wait window is painted; otherwise after the save
        int busyMs;          // how long the program waits for it
        bool stored;         // the save's outcome
    } cases[] = {
        {"B lets go within the wait: saved", true, ado::Connection::kDefaultBusyTimeoutMs, true},
        // A write waits three times a read's time-out.
        {"B keeps it beyond the wait: not saved, the editor stays", false, 800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute("delete from T_Holiday");
        conn.SetBusyTimeout(c.busyMs);
        boxes.Clear();
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* name = requireChild<QLineEdit>(w, "txtName");
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, "Golden Week");
            OtherWriter b(folder->DbPath());
            Paints paints(b, boxes);
            paints.editor = w;
            if (c.letGoWhenSeen) paints.onWait = [&b] { b.Release(); };
            QTest::mouseClick(requireChild<QPushButton>(w, "cmdSaveClose"), Qt::LeftButton);
            ASSERT_FALSE(paints.waits.isEmpty()) << "no wait window";
            const Paints::Wait& first = paints.waits.first();
            EXPECT_EQ(first.text, waiting);
            // Shown after about a second of waiting, while B still held the lock, before any message (a
            // window shown only as the wait ends never lets B go, and the save fails).
            EXPECT_GE(first.ms, 900);
            EXPECT_FALSE(first.released);
            for (const Paints::Wait& p : paints.waits) EXPECT_EQ(p.boxes, 0);
            EXPECT_TRUE(paints.editorPainted) << "the windows behind it did not repaint";
            EXPECT_FALSE(frmMsg::IsLoaded());
            if (c.stored) {
                EXPECT_FALSE(w->isVisible());
            } else {
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(requireChild<QLineEdit>(w, "txtName")->text(), "Golden Week");
                // The save that gave up says so, with the reason.
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_TRUE(boxes.Last().prompt.startsWith(QStringLiteral("保存未成功！")));
                EXPECT_TRUE(boxes.Last().prompt.contains(QStringLiteral("其他工作站")))
                    << boxes.Last().prompt.toStdString();
                boxes.Answer(ui::vbNo);
                requireChild<QPushButton>(w, "cmdClose")->click();
            }
        });
        QTest::keyClick(requireChild<grid::FlexGrid>(list.get(), "msfGrid"), Qt::Key_F3);
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
        // Another connection sees what the save stored.
        ado::Connection observer;
        observer.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Recordset rs;
        rs.Open("select count(*) from T_Holiday where F_Name='Golden Week'", observer);
        EXPECT_EQ(rs.Field(0).toInt(), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(boxes.Count(), 0);
        }
        EXPECT_FALSE(frmMsg::IsLoaded());
    }
}

// An editor opened while another workstation holds the database past the wait reads its record as the start
// reads (重试/取消). Tried again once the other let go, the editor opens on the stored record; given up, the
// read is told as the failed read it is, never as a failed save, and no editor opens.
TEST_F(LockWait, AnEditorOpenedUnderAnotherWorkstationsLockTellsAFailedReadWhenGivenUp) {
    Other("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('E01','甲','',1)");
    conn.SetBusyTimeout(1000);
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "tried again" : "given up");
        frmEmp employees;
        employees.resize(900, 520);
        employees.show();
        auto* grid = requireChild<grid::FlexGrid>(&employees, "msfGrid");
        ASSERT_EQ(grid->Rows(), 2);
        ClickRow(grid, 1);
        QString opened;
        testsupport::ModalDriver driver([&](QWidget* w) {
            EXPECT_NE(qobject_cast<EditorForm*>(w), nullptr) << w->metaObject()->className();
            opened = requireChild<QLineEdit>(w, "txtCode")->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        boxes.Clear();
        boxes.Answer(retry ? ui::vbRetry : ui::vbCancel);
        {
            // Tried again, the other workstation has let go by then.
            testsupport::DatabaseHeld held(folder->DbPath(), 60000);
            testsupport::OnAsked letGo(ReadRefusedText(), [&] {
                if (retry) held.Release();
            });
            QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        }
        const QStringList told = boxes.Prompts();
        QStringList expected{ReadRefusedText()};
        if (!retry)
            expected << QStringLiteral("读取数据未成功！\r\n\r\n数据库正被其他工作站使用，请稍后再试。");
        EXPECT_EQ(told, expected);
        EXPECT_EQ(opened, retry ? "E01" : "");
        EXPECT_EQ(driver.Done(), retry);
        EXPECT_FALSE(frmMsg::IsLoaded());
    }
}
