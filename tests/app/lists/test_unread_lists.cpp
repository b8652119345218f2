// The lists a window fills from the database as it opens, read while another workstation holds the database
// and given up (取消): the user is told once which lists are missing, nothing is stored from an empty list,
// and opening a list after the other workstation let go reads it whole.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "ListTest.h"
#include "ado/Connection.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "core/mdlConst.h"
#include "reference/frmEmpE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "roster/frmPDept.h"
#include "roster/frmPlanE.h"
#include "roster/frmRoster.h"
#include "roster/frmSetPreodic.h"
#include "roster/frmSetWeekly.h"
#include "shell/LockWait.h"
#include "shell/frmSql.h"
#include "support/DatabaseHeld.h"
#include "support/Widgets.h"
#include "terminals/frmSetRecordCount.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// While alive, every question whether to read again under another workstation's lock is answered 取消
// (counted, not recorded); every other message goes to the handler before.
class GivesUpReads {
public:
    GivesUpReads() {
        previous_ = ui::SetMsgBoxHandler([this](const ui::MsgBoxCall& call) {
            if (call.prompt == ReadRefusedText()) {
                ++asked;
                return static_cast<int>(ui::vbCancel);
            }
            return previous_ ? previous_(call) : ui::DefaultAnswer(call.buttons);
        });
    }
    ~GivesUpReads() { ui::SetMsgBoxHandler(std::move(previous_)); }
    GivesUpReads(const GivesUpReads&) = delete;
    GivesUpReads& operator=(const GivesUpReads&) = delete;
    int asked = 0;

private:
    ui::MsgBoxHandler previous_;
};

QString Told(const QString& nouns) {
    return QStringLiteral("读取数据未成功！\r\n\r\n") + ado::BusyText() + QStringLiteral("\r\n\r\n") + nouns +
           QStringLiteral("列表未能读取，打开列表时将重新读取。");
}

QStringList Entries(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

void Click(QWidget* w, const char* name) {
    QTest::mouseClick(requireChild<QAbstractButton>(w, name), Qt::LeftButton);
}

class UnreadLists : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        gRestName = QStringLiteral("休息");
        const char* const rows[] = {
            "insert into T_Dept(F_ID,F_Name) values(1,'生产部'),(2,'财务部')",
            "insert into T_RostCode(F_ID,F_Name) values(7,'甲组')",
            "insert into T_Shift(F_Name) values('白班')",
            "insert into T_PBSet(F_Name,F_Type,F_Mon) values('常日班','周','白班')",
            "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID,F_IsKQ,F_IsRatifier) "
            "values('001','张三','生产部','123',1,1)",
            "insert into T_KQJ(F_Name,F_Address) values('大门',1)",
        };
        for (const char* sql : rows) conn.Execute(QString::fromUtf8(sql));
        ShowLockWaits(true);
        // A read waits this long for the other workstation before the user is asked.
        conn.SetBusyTimeout(100);
    }
    void TearDown() override {
        ShowLockWaits(false);
        ListTest::TearDown();
    }
    // Read on a connection of its own, once the other workstation let go.
    QStringList Stored(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, sql);
    }
};

// One list a window fills: its name, the entries it holds when its read was given up (the window's own),
// and every entry it holds once read.
struct List {
    const char* name;
    QStringList unread;
    QStringList whole;
};

// What an unread list says in its box while nothing is chosen.
QString Placeholder(const QComboBox* list) {
    return list->isEditable() ? list->lineEdit()->placeholderText() : list->placeholderText();
}

// A window made from the fillers' callers, opened as its menu or list opens it; the lists it fills; the
// action that takes values from them (a save, a run, a command to a terminal) with what the user gave it
// besides; and what that action would have stored.
struct Window {
    const char* name;
    std::function<QWidget*()> open;
    std::vector<List> lists;
    QString told;       // the lists named as the window opens, in the order it fills them
    QString toldAgain;  // the lists named when the action reads them again: those it takes, as laid out
    std::function<void(QWidget*)> act;
    const char* stored;                        // empty: the action stores nothing in the database
    std::function<bool(QWidget*)> acted = {};  // for an action that stores nothing: whether it went ahead
};

const QStringList kDepts{"财务部", "生产部"};
const QStringList kShifts{"休息", "白班"};

std::vector<Window> Windows() {
    const auto shiftLists = [](int n) {
        std::vector<List> lists;
        static const char* const names[] = {"cboShift_0", "cboShift_1", "cboShift_2", "cboShift_3",
                                            "cboShift_4", "cboShift_5", "cboShift_6", "cboShift_7",
                                            "cboShift_8", "cboShift_9"};
        for (int i = 0; i < n; ++i) lists.push_back({names[i], {"休息"}, kShifts});
        return lists;
    };
    // A window whose one list is the departments, taken when 按部门 is chosen.
    const auto byDept = [](const char* name, std::function<QWidget*()> open, const char* stored) {
        return Window{name,
                      std::move(open),
                      {{"cboDept", {}, kDepts}},
                      "部门",
                      "部门",
                      [](QWidget* w) {
                          Click(w, "optByDept");
                          Click(w, "cmdSaveClose");
                      },
                      stored};
    };
    return {
        {"员工资料管理 › 增加",
         [] {
             auto* e = new frmEmpE;
             e->mIN_CAPTION = QStringLiteral("员工管理");
             return e;
         },
         {{"cboDept", {}, kDepts}, {"cboPBSet", {"  "}, {"  ", "甲组"}}},
         "部门、轮值组合",
         "部门、轮值组合",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtCode"), "002");
             Type(requireChild<QLineEdit>(w, "txtName"), "Li Si");
             QTest::keyClick(requireChild<QLineEdit>(w, "txtName"), Qt::Key_F2);
         },
         "select F_EmpID from T_Emp order by F_EmpID"},
        {"设置考勤机记录总数",
         [] { return new frmSetRecordCount; },
         {{"cboPos", {}, {"大门"}}},
         "考勤机",
         "考勤机",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtRecordCount"), "100");
             Click(w, "cmdSetRecordCount");
         },
         ""},
        {"按部门排班",
         [] { return new frmPDept; },
         {{"cboDept", {}, kDepts}, {"cboPBSet", {}, {"常日班"}}},
         "部门、排班计划",
         "部门、排班计划",
         [](QWidget* w) { Click(w, "cmdSaveClose"); },
         "select F_EmpID||'|'||coalesce(F_Shift,'') from T_Emp"},
        byDept(
            "手工输入刷卡记录 按部门", [] { return new frmShou; }, "select count(*) from T_Trans"),
        byDept(
            "计算考勤 按部门", [] { return new frmCalLi; }, "select count(*) from T_KQ"),
        byDept(
            "月统计 按部门", [] { return new frmCalSu; }, "select count(*) from T_MTJ"),
        {"加班登记 按部门",
         [] {
             auto* f = new frmJBanE;
             f->IsByDept = true;
             return f;
         },
         {{"cboRatify", {}, {"张三"}}, {"cboDept", {}, kDepts}},
         "批准人、部门",
         "部门、批准人",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtReason"), "rush");
             Click(w, "cmdSaveClose");
         },
         "select count(*) from T_JB"},
        {"请假登记",
         [] {
             auto* f = new frmJiaQE;
             f->LeaveKind = QK_SJ;
             return f;
         },
         {{"cboRatify", {}, {"张三"}}},
         "批准人",
         "批准人",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtReason"), "home");
             Click(w, "cmdSaveClose");
         },
         "select count(*) from T_SJ"},
        {"外勤登记",
         [] { return new frmWQinE; },
         {{"cboRatify", {}, {"张三"}}},
         "批准人",
         "批准人",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtReason"), "visit");
             Click(w, "cmdSaveClose");
         },
         "select count(*) from T_WQ"},
        {"轮值表设定",
         [] { return new frmRoster; },
         {{"cboShift", {"休息"}, kShifts},
          {"cboDept", {}, kDepts},
          {"cboRostCode", {}, {"甲组"}},
          {"cboEmpID", {}, {"001 | 张三"}}},
         "班次、部门、轮值组合、员工",
         // Only the lists the roster takes: the scope chosen, and the shift painted.
         "部门、班次",
         [](QWidget* w) {
             Click(w, "optDept");
             QTest::keyClick(requireChild<QRadioButton>(w, "optDept"), Qt::Key_F2);
         },
         "select count(*) from T_Roster"},
        {"班次定义",
         [] { return new frmPlanE; },
         {{"cboShift", {"休息"}, kShifts}},
         "班次",
         "班次",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtName"), "Plan A");
             QTest::keyClick(requireChild<QLineEdit>(w, "txtName"), Qt::Key_F2);
         },
         "select F_Name from T_PBSet"},
        {"按周排班", [] { return new frmSetWeekly; }, shiftLists(3), "班次", "班次",
         [](QWidget* w) { Click(w, "cmdOK"); }, "",
         [](QWidget* w) { return static_cast<frmSetWeekly*>(w)->mOUT_ISOK; }},
        {"按周期排班", [] { return new frmSetPreodic; }, shiftLists(10), "班次", "班次",
         [](QWidget* w) {
             Type(requireChild<QLineEdit>(w, "txtDays"), "2");
             Click(w, "cmdOK");
         },
         "", [](QWidget* w) { return static_cast<frmSetPreodic*>(w)->mOUT_ISOK; }},
        {"查询",
         [] {
             auto* d = new frmSql;
             d->QueryKind = QK_BJ;
             return d;
         },
         {{"cboDept", {"全部部门"}, QStringList{"全部部门"} + kDepts},
          {"cboRatify", {"全部批准人"}, {"全部批准人", "张三"}}},
         "部门、批准人",
         "",
         {},
         ""},
    };
}

}  // namespace

TEST_F(UnreadLists, AListGivenUpUnderAnotherWorkstationsLockIsToldStoresNothingAndIsReadWholeWhenOpened) {
    for (const Window& c : Windows()) {
        SCOPED_TRACE(c.name);
        const QStringList before = c.stored[0] ? Stored(QString::fromUtf8(c.stored)) : QStringList();
        boxes.Clear();
        std::optional<testsupport::DatabaseHeld> held;
        held.emplace(folder->DbPath(), 600000);
        std::unique_ptr<QWidget> w;
        {
            GivesUpReads giveUp;
            w.reset(c.open());
            w->show();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();
            // One question for all the lists the window fills, then one message naming each.
            EXPECT_EQ(giveUp.asked, 1);
            EXPECT_EQ(Prompts(), QStringList{Told(c.told)});
            for (const List& l : c.lists) {
                const auto* list = requireChild<QComboBox>(w.get(), l.name);
                EXPECT_EQ(Entries(list), l.unread) << l.name;
                // Nothing chosen: the box says why it is empty.
                if (list->currentIndex() < 0) {
                    EXPECT_TRUE(Placeholder(list).contains("列表未能读取")) << l.name;
                }
            }
            if (c.act) {
                boxes.Clear();
                giveUp.asked = 0;
                c.act(w.get());
                // Read again first, given up again, told again; nothing taken from the empty list.
                EXPECT_EQ(giveUp.asked, 1);
                EXPECT_EQ(Prompts(), QStringList{Told(c.toldAgain)});
                if (c.acted) {
                    EXPECT_FALSE(c.acted(w.get()));
                }
            }
        }
        held.reset();
        if (c.stored[0]) {
            EXPECT_EQ(Stored(QString::fromUtf8(c.stored)), before);
        }

        // Let go: opening a list reads it whole.
        boxes.Clear();
        for (const List& l : c.lists) {
            auto* list = requireChild<QComboBox>(w.get(), l.name);
            if (!list->isEnabled()) continue;
            list->setFocus();
            QTest::keyClick(list, Qt::Key_F4);
            list->hidePopup();
            EXPECT_EQ(Entries(list), l.whole) << l.name;
            EXPECT_FALSE(Placeholder(list).contains(QStringLiteral("列表未能读取"))) << l.name;
        }
        EXPECT_EQ(Prompts(), QStringList{});
        w.reset();
    }
}
