// Two workstations on one register: the program's connection is workstation A, the test's own connection
// workstation B.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "RegTest.h"
#include "core/clsHoliday.h"
#include "core/clsItem.h"
#include "core/clsRoster.h"
#include "core/clsUser.h"
#include "records/clsJB.h"
#include "records/clsSJ.h"
#include "records/clsWQ.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmWQin.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// The number a record class gives a new record of its table, on that connection.
template <class Record, class Id, class... Before>
int NextNumber(ado::Connection* conn, Before... before) {
    Record r;
    r.HConnect(conn);
    Id id = 0;
    QString message;
    r.GetMaxID(before..., id, message);
    return int(id);
}

class TwoStations : public regtest::RegTest {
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
    void SelectId(int id) {
        grid::FlexGrid* g = list->Grid();
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, 10) == QString::number(id)) {
                g->SetRow(r);
                g->SetRowSel(r);
                return;
            }
        ADD_FAILURE() << "no row " << id;
    }
    static QLineEdit* Box(QWidget* w, const char* name) { return requireChild<QLineEdit>(w, name); }

    std::unique_ptr<frmJiaQi> list;
};

}  // namespace

// An editor opened after B's change shows B's record; a save from an editor opened before it is refused
// and the record reread; a record B deleted opens no editor.
TEST_F(TwoStations, TheLeaveEditorShowsTheStoredRecordAndNeverUndoesBsChange) {
    Sql("update T_SJ set F_EmpID='002',F_Reason='看病' where F_ID=1");
    SelectId(1);
    testsupport::ModalDriver driver([&](QWidget* w) {
        EXPECT_EQ(Box(w, "txtEmpID")->text(), "002");
        EXPECT_EQ(Box(w, "txtEmpName")->text(), "李四");
        EXPECT_EQ(Box(w, "txtReason")->text(), "看病");
        TypeInto(Box(w, "txtHour"), "4");
        regtest::Key(Box(w, "txtHour"), Qt::Key_F2);
    });
    regtest::Key(list->Grid(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("select F_EmpID,F_Reason,F_Hour from T_SJ where F_ID=1"), QStringList{"002|看病|4"});
    EXPECT_EQ(list->Grid()->TextMatrix(list->Grid()->Row(), 0), "002");

    SelectId(2);
    driver.Then([&](QWidget* w) {
        Sql("update T_SJ set F_Reason='出诊' where F_ID=2");
        TypeInto(Box(w, "txtHour"), "6");
        boxes.Answer(ui::vbYes);
        regtest::Key(Box(w, "txtHour"), Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt,
                  "该记录在您打开之后已被修改，您的修改没有保存。\r\n\r\n是否重新读取该记录？");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(Box(w, "txtReason")->text(), "出诊");
        EXPECT_EQ(Box(w, "txtHour")->text(), "8");
        TypeInto(Box(w, "txtHour"), "6");
        regtest::Key(Box(w, "txtHour"), Qt::Key_F2);
    });
    regtest::Key(list->Grid(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(Rows("select F_Reason,F_Hour from T_SJ where F_ID=2"), QStringList{"出诊|6"});

    boxes.Clear();
    Sql("delete from T_SJ where F_ID=2");
    testsupport::ModalDriver none([](QWidget* w) { w->close(); }, 3000);
    regtest::Key(list->Grid(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(none.Handled(), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "该记录已被删除，请刷新。");
}

// A register row's number, once given, is not given again after the largest row was deleted.
TEST_F(TwoStations, ANewLeaveDoesNotTakeTheNumberOfTheDeletedLargest) {
    auto add = [&](const char* emp) {
        testsupport::ModalDriver driver([emp](QWidget* w) {
            requireChild<ui::DateBox>(w, "dtDate_0")->setDate(QDate(2026, 4, 1));
            requireChild<ui::DateBox>(w, "dtDate_1")->setDate(QDate(2026, 4, 2));
            TypeInto(Box(w, "txtHour"), "4");
            TypeInto(Box(w, "txtEmpID"), emp);
            regtest::Key(Box(w, "txtHour"), Qt::Key_F2);
        });
        regtest::Key(list->Grid(), Qt::Key_F3);
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    };
    add("001");
    EXPECT_EQ(Rows("select max(F_ID) from T_SJ"), QStringList{"3"});
    SelectId(3);
    boxes.Answer(ui::vbYes);
    regtest::Key(list->Grid(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Rows("select max(F_ID) from T_SJ"), QStringList{"2"});
    add("002");
    EXPECT_EQ(Rows("select F_ID,F_EmpID from T_SJ order by F_ID"), (QStringList{"1|001", "2|001", "4|002"}));
}

// Every numbered table: the next number after the largest was deleted, and on a database that never kept
// numbers (its largest + 1).
TEST_F(TwoStations, EveryNumberGiverSkipsTheNumbersItGaveBefore) {
    struct Case {
        const char* table;
        const char* key;
        std::function<int(ado::Connection*)> next;
    } cases[] = {
        {"T_Dept", "F_ID", [](ado::Connection* c) { return NextNumber<clsItem, int16_t>(c, C_ITEM_DEPT); }},
        {"T_Holiday", "F_ID", [](ado::Connection* c) { return NextNumber<clsHoliday, int16_t>(c); }},
        {"T_Roster", "ROSTER_NUM", [](ado::Connection* c) { return NextNumber<clsRoster, int32_t>(c); }},
        {"T_User", "F_ID", [](ado::Connection* c) { return NextNumber<clsUser, int16_t>(c); }},
        {"T_JB", "F_ID", [](ado::Connection* c) { return NextNumber<clsJB, int64_t>(c); }},
        {"T_WQ", "F_ID", [](ado::Connection* c) { return NextNumber<clsWQ, int64_t>(c); }},
        {"T_SJ", "F_ID", [](ado::Connection* c) { return NextNumber<clsSJ, int64_t>(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int largest =
            Rows(QStringLiteral("select ifnull(max(%1),0) from %2").arg(c.key, c.table))[0].toInt();
        const int first = c.next(gConn.get());
        EXPECT_EQ(first, largest + 1);
        // The number was taken when given: B asking now gets the next one.
        EXPECT_EQ(c.next(&conn), first + 1);
        Sql(QStringLiteral("delete from %1 where %2>=%3").arg(c.table, c.key).arg(largest));
        EXPECT_EQ(c.next(gConn.get()), first + 2);
    }
}

// The overtime and field-work editors: an editor opened after B's change shows it; a save from an editor
// B's change overtook writes nothing.
TEST_F(TwoStations, OvertimeAndFieldWorkEditorsShowTheStoredRecordAndRefuseAStaleSave) {
    Sql("insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
        "F_KQCheck) values(4,'001','2026-05-01','18:00','2026-05-01','21:30',2,'盘点','王经理',0)");
    Sql("insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_CancelIn1,F_CancelOut1,F_CancelIn2,"
        "F_CancelOut2,F_CancelIn3,F_CancelOut3,F_Reason,F_Ratify) "
        "values(4,'001','2026-06-01','08:30','12:00',0,0,0,0,1,1,'展会','王经理')");
    struct Case {
        const char* table;
        std::function<std::unique_ptr<QWidget>()> open;
    } cases[] = {
        {"T_JB", [] { return std::unique_ptr<QWidget>(new frmJBan); }},
        {"T_WQ", [] { return std::unique_ptr<QWidget>(new frmWQin); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        std::unique_ptr<QWidget> other = c.open();
        ShowAll(other.get());
        auto* g = requireChild<grid::FlexGrid>(other.get(), "msfGrid");
        g->SetRow(1);
        Sql(QStringLiteral("update %1 set F_Reason='B改过' where F_ID=4").arg(table));
        boxes.Clear();
        testsupport::ModalDriver driver([&](QWidget* w) {
            EXPECT_EQ(Box(w, "txtReason")->text(), "B改过");
            Sql(QStringLiteral("update %1 set F_Ratify='李经理' where F_ID=4").arg(table));
            Box(w, "txtReason")->setText("A改的");
            boxes.Answer(ui::vbNo);
            regtest::Key(Box(w, "txtReason"), Qt::Key_F2);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(boxes.Last().prompt.startsWith("该记录在您打开之后已被修改"));
            boxes.Answer(ui::vbNo);
            regtest::Key(Box(w, "txtReason"), Qt::Key_Escape);
        });
        testsupport::PressToolButton(other.get(), "BTN_EDIT");
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select F_Reason,F_Ratify from %1 where F_ID=4").arg(table)),
                  QStringList{"B改过|李经理"});
    }
}

// A deletion from a register list loaded earlier: a record another workstation changed since is not
// deleted and the user is told; one it deleted is told as gone; the walk goes on and the other selected
// rows go, whatever their texts (quotes, a tab, NULL dates and times), also one this list's editor has
// just saved.
TEST_F(TwoStations, AnOlderRegisterListDeletesOnlyTheRecordsStillAsShown) {
    Sql("insert into T_BJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) values"
        "(11,'001','2026-03-11','08:00','2026-03-12','17:00',8,'看病','王经理'),"
        "(12,'001','2026-03-13','08:00','2026-03-13','17:00',8,'看病','王经理'),"
        "(13,'002',NULL,NULL,'2026-03-14',NULL,4,'O''Neil \"复查\"'||char(9)||'尾',NULL),"
        "(14,'002','2026-03-15','08:00','2026-03-15','12:00',4,'看病','王经理')");
    Sql("insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
        "F_KQCheck) values"
        "(11,'001','2026-05-01','18:00','2026-05-01','21:00',3,'盘点','王经理',0),"
        "(12,'001','2026-05-02','18:00','2026-05-02','21:00',3,'盘点','王经理',0),"
        "(13,'002',NULL,NULL,'2026-05-03',NULL,2,'O''Neil \"赶工\"'||char(9)||'尾',NULL,1),"
        "(14,'002','2026-05-04','18:00','2026-05-04','20:00',2,'盘点','王经理',0)");
    Sql("insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_Reason,F_Ratify) values"
        "(11,'001','2026-06-01','08:30','12:00','展会','王经理'),"
        "(12,'001','2026-06-02','08:30','12:00','展会','王经理'),"
        "(13,'002',NULL,NULL,NULL,'O''Neil \"客户\"'||char(9)||'尾',NULL),"
        "(14,'002','2026-06-04','08:30','12:00','展会','王经理')");
    struct Case {
        const char* table;
        const char* dateTo;  // the column B's change moves
        std::function<std::unique_ptr<QWidget>()> open;
    } cases[] = {
        {"T_BJ", "F_DateTo",
         [] {
             auto l = std::make_unique<frmJiaQi>();
             l->setProperty("LeaveKind", static_cast<int>(QK_BJ));
             return std::unique_ptr<QWidget>(std::move(l));
         }},
        {"T_JB", "F_DateTo", [] { return std::unique_ptr<QWidget>(new frmJBan); }},
        {"T_WQ", "F_Date", [] { return std::unique_ptr<QWidget>(new frmWQin); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        std::unique_ptr<QWidget> other = c.open();
        ShowAll(other.get());
        auto* g = requireChild<grid::FlexGrid>(other.get(), "msfGrid");
        const int idCol = g->Cols() - 1;
        auto ids = [&] {
            QStringList out;
            for (int r = g->FixedRows(); r < g->Rows(); ++r) out << g->TextMatrix(r, idCol);
            return out;
        };
        ASSERT_EQ(ids(), (QStringList{"11", "12", "13", "14"}));
        // This list's editor saves the last record; the row shows what it saved.
        g->SetRow(4);
        g->SetRowSel(4);
        testsupport::ModalDriver driver([&](QWidget* w) {
            Box(w, "txtReason")->setText("A改的");
            regtest::Key(Box(w, "txtReason"), Qt::Key_F2);
        });
        testsupport::PressToolButton(other.get(), "BTN_EDIT");
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
        ASSERT_EQ(Rows(QStringLiteral("select F_Reason from %1 where F_ID=14").arg(table)),
                  QStringList{"A改的"});
        // Workstation B moves the first record's dates and deletes the second.
        Sql(QStringLiteral("update %1 set %2='2026-07-01' where F_ID=11").arg(table, c.dateTo));
        Sql(QStringLiteral("delete from %1 where F_ID=12").arg(table));
        boxes.Clear();
        g->SetRow(1);
        g->SetRowSel(4);
        boxes.Answer(ui::vbYes);
        regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
        // One message after the walk, naming each row by its employee and start.
        const QStringList told = Prompts().mid(1);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith("已删除 2 条记录。")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("1 条记录已被修改，没有删除：001 2026-0")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains("1 条记录在此之前已被删除：001 2026-0")) << told[0].toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select F_ID,%1 from %2").arg(c.dateTo, table)),
                  QStringList{"11|2026-07-01"});
        // The changed record shows as stored; the deleted one leaves the list.
        EXPECT_EQ(ids(), (QStringList{"11"}));
        bool shown = false;
        for (int col = 0; col < idCol; ++col) shown = shown || g->TextMatrix(1, col) == "2026-07-01";
        EXPECT_TRUE(shown);
        EXPECT_EQ(requireChild<QLabel>(other.get(), "lblCount")->text(), "1");

        // A fresh list deletes B's record as it now stands.
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(other.get(), "BTN_REFRESH");
        ASSERT_EQ(ids(), QStringList{"11"});
        g->SetRow(1);
        g->SetRowSel(1);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(table)), QStringList{"0"});
    }
}

// A changed record whose stored row cannot be read again is not taken for gone: its row stays and the
// failed read is told in the deletion's one message, which then does not say the rows show what is stored.
TEST_F(TwoStations, AChangedRowThatCannotBeReadAgainStaysInTheList) {
    Sql("insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
        "F_KQCheck) values"
        "(11,'001','2026-05-01','18:00','2026-05-01','21:00',3,'盘点','王经理',0),"
        "(12,'001','2026-05-02','18:00','2026-05-02','21:00',3,'盘点','王经理',0)");
    frmJBan list;
    ShowAll(&list);
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    const int idCol = g->Cols() - 1;
    ASSERT_EQ(g->Rows() - g->FixedRows(), 2);
    // Workstation B changes both records; the list's own read of them then fails.
    Sql("update T_JB set F_Reason='B改的'");
    Sql("drop view Q_JB");
    boxes.Clear();
    g->SetRow(1);
    g->SetRowSel(2);
    boxes.Answer(ui::vbYes);
    regtest::Key(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Rows("select count(*) from T_JB"), QStringList{"2"});
    ASSERT_EQ(g->Rows() - g->FixedRows(), 2);
    EXPECT_EQ(g->TextMatrix(1, idCol), "11");
    EXPECT_EQ(g->TextMatrix(2, idCol), "12");
    // The refusal and the failed read, in one message.
    const QStringList told = Prompts().mid(1);
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told[0].contains("2 条记录已被修改，没有删除")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("读取数据未成功！\r\n")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Q_JB")) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains("现按存储的内容显示")) << told[0].toStdString();
}
