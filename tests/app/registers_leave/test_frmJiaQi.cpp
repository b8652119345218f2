// The leave register list: opening per kind, refresh, add and modify through the editor, deletion.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include "RegTest.h"
#include "registers/RegisterWindows.h"
#include "registers/frmJiaQi.h"
#include "shell/modForms.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// Fixture for the leave register list. The expectations below read employee 001 as 张三 and 002 as
// 李四, both of 生产部, as AddStaff leaves them in the database.
class LeaveList : public regtest::RegTest {
protected:
    void SetUp() override {
        RegTest::SetUp();
        AddStaff();
    }
    // Writes one leave record into the table named by `table`, always from 08:00 to 17:00 with 8
    // hours, the same reason and the same approver. The arguments go into the SQL text as they
    // are, so they must hold no single quote.
    void AddLeave(const char* table, int id, const char* emp, const char* from, const char* to) {
        Sql(QStringLiteral("insert into %1(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,"
                           "F_Ratify) values(%2,'%3','%4','08:00','%5','17:00',8,'事由','王经理')")
                .arg(table)
                .arg(id)
                .arg(emp, from, to));
    }
    // LeaveKind is set before show, so the window opens with that kind's caption and header. The
    // caller owns the window.
    std::unique_ptr<frmJiaQi> Open(int kind) {
        auto list = std::make_unique<frmJiaQi>();
        list->setProperty("LeaveKind", kind);
        list->show();
        return list;
    }
    // Starts after the fixed rows, so it returns an empty list when only the header row is left.
    static QStringList Column(grid::FlexGrid* g, int c) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) out << g->TextMatrix(r, c);
        return out;
    }
    static QString Count(QWidget* w) { return requireChild<QLabel>(w, "lblCount")->text(); }
    // The refresh asks first. Yes is queued before the button is pressed, so the list loads.
    void Refresh(frmJiaQi* list) {
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list, "BTN_REFRESH");
    }
};

// Each kind gets a fresh window with only the header row. Column 6's caption varies: 病假 and 事假
// share 请假, while 出差 and 休假 have their own. Nine of the eleven columns show.
TEST_F(LeaveList, OpensEmptyWithTheKindsCaptionAndHeader) {
    struct Case {
        int kind;
        QString caption;
        QString hours;
    } cases[] = {{QK_BJ, "病假登记表", "每天请假小时"},
                 {QK_CC, "出差登记表", "每天出差小时"},
                 {QK_XJ, "休假登记表", "每天休假小时"},
                 {QK_SJ, "事假登记表", "每天请假小时"}};
    for (const Case& c : cases) {
        auto list = Open(c.kind);
        auto* g = list->Grid();
        EXPECT_EQ(list->windowTitle(), c.caption);
        EXPECT_EQ(g->Rows(), 1);
        ASSERT_EQ(g->Cols(), 11);
        EXPECT_EQ(g->TextMatrix(0, 6), c.hours);
        EXPECT_EQ(VisibleColumns(g), 9);
        EXPECT_EQ(requireChild<QLabel>(list.get(), "lblMsg")->text(), "");
        EXPECT_EQ(Count(list.get()), "0");
        // Only the business-trip kind's window is kept as a screenshot.
        if (c.kind == QK_CC) testsupport::SaveScreenshot(list.get(), "frmJiaQi");
    }
}

// The 病假 list must show its two T_BJ records and never the T_CC one.
TEST_F(LeaveList, RefreshAsksAndLoadsOnlyItsKind) {
    AddLeave("T_BJ", 1, "001", "2026-03-01", "2026-03-02");
    AddLeave("T_BJ", 2, "002", "2026-03-03", "2026-03-04");
    AddLeave("T_CC", 1, "002", "2026-03-05", "2026-03-06");
    auto list = Open(QK_BJ);
    // Answering No leaves the list at its header row.
    boxes.Answer(ui::vbNo);
    testsupport::PressToolButton(list.get(), "BTN_REFRESH");
    EXPECT_EQ(boxes.Last().prompt, "您真的想显示所有记录吗？");
    EXPECT_EQ(boxes.Last().title, "刷新提示");
    EXPECT_EQ(list->Grid()->Rows(), 1);
    Refresh(list.get());
    // Rows come in id order. Column 9 holds the department and column 10 the record id (F_ID).
    EXPECT_EQ(Column(list->Grid(), 0), (QStringList{"001", "002"}));
    EXPECT_EQ(Column(list->Grid(), 1), (QStringList{"张三", "李四"}));
    EXPECT_EQ(Column(list->Grid(), 9), (QStringList{"生产部", "生产部"}));
    EXPECT_EQ(Column(list->Grid(), 10), (QStringList{"1", "2"}));
    EXPECT_EQ(Count(list.get()), "2");

    // Asked for another kind while open: the list starts afresh for it.
    list->setProperty("LeaveKind", QK_CC);
    // Setting LeaveKind on an open list retitles it and clears it back to the header, so a refresh
    // is needed again.
    EXPECT_EQ(list->windowTitle(), "出差登记表");
    EXPECT_EQ(list->Grid()->Rows(), 1);
    Refresh(list.get());
    EXPECT_EQ(Column(list->Grid(), 0), QStringList{"002"});
}

// Record 5 exists beforehand. The two records added here get ids 6 and 7.
TEST_F(LeaveList, EditorSavesAppendAndRewriteRows) {
    AddLeave("T_SJ", 5, "001", "2026-03-01", "2026-03-02");
    auto list = Open(QK_SJ);
    Refresh(list.get());
    // Two records with save-and-add-new, then Esc.
    testsupport::ModalDriver driver([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "事假登记表--添加");
        requireChild<ui::DateBox>(w, "dtDate_0")->setDate(QDate(2026, 4, 1));
        requireChild<ui::DateBox>(w, "dtDate_1")->setDate(QDate(2026, 4, 2));
        requireChild<QLineEdit>(w, "txtHour")->setText("4");
        requireChild<QLineEdit>(w, "txtEmpID")->setText("001");
        regtest::Key(requireChild<QLineEdit>(w, "txtHour"), Qt::Key_F3);
        requireChild<QLineEdit>(w, "txtEmpID")->setText("002");
        regtest::Key(requireChild<QLineEdit>(w, "txtHour"), Qt::Key_F3);
        regtest::Key(requireChild<QLineEdit>(w, "txtHour"), Qt::Key_Escape);
    });
    // F3 on the grid opens the editor in add mode and returns only after it closes.
    regtest::Key(list->Grid(), Qt::Key_F3);
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(Column(list->Grid(), 0), (QStringList{"001", "001", "002"}));
    EXPECT_EQ(Column(list->Grid(), 10), (QStringList{"5", "6", "7"}));
    // Column 6 shows 8 hours for the old record and 4 for each new one.
    EXPECT_EQ(Column(list->Grid(), 6), (QStringList{"8", "4", "4"}));
    EXPECT_EQ(Count(list.get()), "3");

    // Modify the first row: cells 0-9 rewritten, the department emptied, the id kept.
    list->Grid()->SetRow(1);
    // Then sets the handler for the next modal window. F2 saves and closes the modify editor for
    // row 1, which is record 5.
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "事假登记表--修改");
        EXPECT_EQ(requireChild<QLineEdit>(w, "txtEmpName")->text(), "张三");
        requireChild<QLineEdit>(w, "txtReason")->setText("家事");
        regtest::Key(requireChild<QLineEdit>(w, "txtReason"), Qt::Key_F2);
    });
    regtest::Key(list->Grid(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(list->Grid()->TextMatrix(1, 7), "家事");
    EXPECT_EQ(list->Grid()->TextMatrix(1, 9), "生产部");  // the stored employee's department, read back
    EXPECT_EQ(list->Grid()->TextMatrix(1, 10), "5");
    // The new reason reaches the table as well as the grid.
    EXPECT_EQ(Rows("select F_Reason from T_SJ where F_ID=5"), QStringList{"家事"});
}

TEST_F(LeaveList, DeletesTheSelectedRowsWhicheverWayTheyWereSelected) {
    // Creates ids 1 to 6: odd ids belong to 001 and even ids to 002.
    for (int i = 1; i <= 6; ++i) AddLeave("T_XJ", i, i % 2 ? "001" : "002", "2026-03-01", "2026-03-02");
    auto list = Open(QK_XJ);
    Refresh(list.get());
    auto* g = list->Grid();
    // Upwards selection of rows 3 to 5; No first leaves everything.
    g->SetRow(5);
    // The cursor row is 5 and the selection ends at 3, so grid rows 3 to 5 (ids 3 to 5) are
    // selected from the bottom up.
    g->SetRowSel(3);
    boxes.Answer(ui::vbNo);
    regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(boxes.Last().prompt, "数据删除不能恢复，您真的要删除所选的数据吗?");
    // Seven rows means the header plus all six records.
    EXPECT_EQ(g->Rows(), 7);
    boxes.Answer(ui::vbYes);
    regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Column(g, 10), (QStringList{"1", "2", "6"}));
    EXPECT_EQ(Rows("select F_ID from T_XJ order by F_ID"), (QStringList{"1", "2", "6"}));
    EXPECT_EQ(Count(list.get()), "3");

    // A record the database will not let go stays, told with the count of the others, which are deleted.
    Sql("create trigger keep_2 before delete on T_XJ when old.F_ID=2 begin select raise(abort,'1'); end");
    // Rows 1 to 3 now hold ids 1, 2 and 6. The trigger aborts only the deletion of id 2.
    g->SetRow(1);
    g->SetRowSel(3);
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(list.get(), "BTN_DEL");
    // The message counts the records deleted and names the kept one by employee, start date and
    // start time.
    EXPECT_EQ(boxes.Last().prompt,
              "已删除 2 条记录。\r\n\r\n1 条记录在被系统使用，不能删除：002 2026-03-01 08:00。");
    EXPECT_EQ(boxes.Last().title, "删除提示");
    EXPECT_EQ(Column(g, 10), QStringList{"2"});
    EXPECT_EQ(Rows("select F_ID from T_XJ"), QStringList{"2"});
    EXPECT_EQ(Count(list.get()), "1");
    Sql("drop trigger keep_2");

    // The last row goes down to the header.
    g->SetRow(1);
    // Selects the single row that is left.
    g->SetRowSel(1);
    boxes.Answer(ui::vbYes);
    testsupport::PressToolButton(list.get(), "BTN_DEL");
    EXPECT_EQ(g->Rows(), 1);
    EXPECT_EQ(Count(list.get()), "0");
    EXPECT_TRUE(Rows("select F_ID from T_XJ").isEmpty());
    // Nothing to modify or delete on an empty grid: no editor, no question.
    const int shown = boxes.Count();
    emit g->DblClick();
    regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(boxes.Count(), shown);
}

TEST_F(LeaveList, RegisteredUnderTheMainWindowsNames) {
    RegisterLeaveRegisterWindows();
    for (const char* name : {"frmJiaQi", "frmJBan", "frmWQin"})
        EXPECT_TRUE(forms::IsRegistered(name)) << name;
    // Creates the registered form by name with no parent.
    QWidget* w = forms::Instance("frmJiaQi", nullptr);
    ASSERT_TRUE(w);
    // LeaveKind is set through the registry before show, so the caption is the 休假 one.
    EXPECT_TRUE(forms::SetMembers(w, {{"LeaveKind", QK_XJ}}));
    w->show();
    EXPECT_EQ(w->windowTitle(), "休假登记表");
    w->close();
    // Closing queues the window's deletion. Flushing the deferred deletes lets Existing be checked
    // after the object is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::Existing("frmJiaQi"), nullptr);
}

}  // namespace
