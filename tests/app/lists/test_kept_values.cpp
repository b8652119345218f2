// Records another program stored with values no editor writes (a text longer than its column, a kind with a
// trailing blank, a text in a number column, a roster's day columns it cannot show): every editor opens
// them, tells what it cannot show, and a save after the user changed one other field writes that field and
// leaves every other column exactly as it was stored.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

#include "ListTest.h"
#include "calc/frmKQE.h"
#include "calc/frmMTJE.h"
#include "core/mdlConst.h"
#include "reference/frmShfE.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmWQinE.h"
#include "roster/frmPlanE.h"
#include "roster/frmRoster.h"
#include "support/DayBoardClicks.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// 60 repetitions of one character; the opening message below counts it as 60 against a limit of
// 50.
const QString kLong60 = QString(60, QChar(0x8BF7));  // 60 characters of a reason
// 25 repetitions, counted against a limit of 20 in the opening message.
const QString kLong25 = QString(25, QChar(0x738B));  // 25 characters of an approver

class KeptValues : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        gRestName = QStringLiteral("公休");
        // Three employees, a department and a shift are stored first, so the records below can
        // refer to existing rows.
        conn.Execute(
            "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('001','张三','生产部',1),"
            "('002','李四','生产部',1),('003','王五','生产部',1)");
        conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
        conn.Execute("insert into T_Shift(F_Name) values('早班')");
    }
    // Ctrl+A selects the existing text, so the typed keys replace it instead of being appended to
    // it.
    static void TypeInto(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
};

// Returns an editor that is not yet shown, set to edit the leave record id of kind QK_SJ;
// ReadStored still has to be called before it is shown.
std::unique_ptr<frmJiaQE> Leave(int64_t id) {
    auto e = std::make_unique<frmJiaQE>();
    e->LeaveKind = QK_SJ;
    e->IsEdit = true;
    e->RecordID = id;
    e->OwnerCaption = QStringLiteral("事假登记");
    return e;
}

// One editor over a record with odd values: what the other program stored, how the editor opens it, the
// field the user changes (through its control) and what that column then holds, and what the user is told.
struct Case {
    const char* name;
    // where picks the one stored row; Quoted reads that row as column=value texts before and after
    // the save, so the two can be compared column by column.
    QString table, where, insert;
    std::function<QWidget*()> open;  // the editor, its stored record read; null when it refused to open
    std::function<void(QWidget*)> change;
    QString changed;  // "column=quoted value" after the save
    QString told;     // part of the message on opening; empty when nothing is told
};

}  // namespace

TEST_F(KeptValues, AnEditorSavesWhatTheUserChangedAndKeepsEveryOtherStoredValueExactly) {
    // owner frees the editors that survive closing; editor is a QPointer, so it becomes null once
    // a self-deleting editor is destroyed.
    std::unique_ptr<QWidget> owner;
    QPointer<QWidget> editor;
    // Shows an editor whose ReadStored has succeeded; one that deletes itself on closing is watched only.
    auto shown = [&](auto* e, bool ownIt) -> QWidget* {
        if (ownIt) owner.reset(e);
        if (!e->ReadStored()) return nullptr;
        e->show();
        return e;
    };
    const QString leaveCols =
        "F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify,F_IsTJ";
    // Each stored row holds values no editor writes, for example ' 1' and '0 ' in F_IsTJ, '上班 ' as
    // a kind, or 'x' in number columns.
    const Case cases[] = {
        {"事假", "T_SJ", "F_ID=6",
         "insert into T_SJ(" + leaveCols + ") values(6,'001','2026-03-02','08:00','2026-03-02','17:00',8,'" +
             kLong60 + "','" + kLong25 + "',' 1')",
         [&] { return shown(Leave(6).release(), true); },
         [](QWidget* w) { TypeInto(requireChild<QLineEdit>(w, "txtHour"), "7"); }, "F_Hour=7",
         "请假事由：60个字符（最多50个）\r\n批准人：25个字符（最多20个）"},
        {"加班", "T_JB", "F_ID=6",
         "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
         "F_KQCheck,F_IsTJ) values(6,'002','2026-05-01','18:00','','',3,'" +
             kLong60 + "','" + kLong25 + "',0,'0 ')",
         [&] {
             auto* e = new frmJBanE;
             e->IsEdit = true;
             e->RecordID = 6;
             e->OwnerCaption = QStringLiteral("加班登记");
             return shown(e, true);
         },
         [](QWidget* w) { TypeInto(requireChild<QLineEdit>(w, "txtHour"), "2"); }, "F_JBHours=2",
         "加班事由：60个字符（最多50个）"},
        {"外勤", "T_WQ", "F_ID=6",
         "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_Reason,F_Ratify,F_CancelIn1,F_CancelOut3) "
         "values(6,'003','2026-06-01','08:30','12:00','" +
             kLong60 + "','" + kLong25 + "',0,'x')",
         [&] {
             auto* e = new frmWQinE;
             e->IsEdit = true;
             e->RecordID = 6;
             e->OwnerCaption = QStringLiteral("外勤登记");
             return shown(e, true);
         },
         [](QWidget* w) { QTest::mouseClick(requireChild<QCheckBox>(w, "chkCancelIn1"), Qt::LeftButton); },
         "F_CancelIn1=1", "F_CancelOut3"},
        {"考勤明细", "T_KQ", "F_ID=6",
         "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_CDNum,F_Note,"
         "F_IsTJ) values(6,'001','" +
             QString(22, QChar(0x540D)) + "','生产部','2026-03-02','上班 ','早班','07:55','17:00',0,'" +
             QString(80, QChar(0x6CE8)) + "',1)",
         [&] {
             // This editor deletes itself on closing, so shown is told not to own it, and only the
             // QPointer follows it.
             auto* e = new frmKQE;  // deletes itself on closing
             e->ID = 6;
             return shown(e, false);
         },
         [](QWidget* w) { TypeInto(requireChild<QLineEdit>(w, "txtCDNum"), "1"); }, "F_CDNum=1", "“上班 ”"},
        {"月统计", "T_MTJ", "F_ID=6",
         "insert into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,F_QT_Days,F_CD_Num,F_Note) "
         "values(6,2026,3,'002','" +
             QString(22, QChar(0x540D)) + "','生产部',20,11,0,'" + QString(80, QChar(0x6CE8)) + "')",
         [&] {
             auto* e = new frmMTJE;  // deletes itself on closing
             e->ID = 6;
             return shown(e, false);
         },
         [](QWidget* w) { TypeInto(requireChild<QLineEdit>(w, "txtCDNum"), "1"); }, "F_CD_Num=1", QString()},
        {"轮值表", "T_Roster", "ROSTER_NUM=9",
         "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS,F_D1,"
         "F_D3,F_D31) values(9,'202612','1','x','',0,176,'早班','早班 ','夜班')",
         [&] {
             auto* e = new frmRoster;
             e->mIN_ISEDIT = true;
             e->mIN_ROSTERID = 9;
             return shown(e, true);
         },
         [](QWidget* w) { testsupport::PlaceShift(w, 1); }, "F_D2='早班'", "DEPT_ID"},
        {"班次", "T_Shift", "F_Name='夜班'",
         "insert into T_Shift(F_Name,F_Type,F_Use1,F_In1_H,F_In1_M,F_Out1_H,F_Out1_M,F_LimitCD,F_In1Down) "
         "values('夜班','夜 ',1,'x',0,30,0,5,'60')",
         [&] {
             auto* e = new frmShfE;
             e->mIN_ISEDIT = true;
             e->mIN_NAME = QStringLiteral("夜班");
             return shown(e, true);
         },
         [](QWidget* w) { TypeInto(requireChild<QLineEdit>(w, "txtLimit_2"), "30"); }, "F_LimitCD=30",
         "F_In1_H"},
        {"排班计划", "T_PBSet", "F_Name='P1'",
         "insert into T_PBSet(F_Name,F_Type,F_Sun,F_Mon,F_D5) values('P1','周','早班','','x')",
         [&] {
             auto* e = new frmPlanE;
             e->mIN_ISEDIT = true;
             e->mIN_NAME = QStringLiteral("P1");
             return shown(e, true);
         },
         [](QWidget* w) { testsupport::PlaceShift(w, 1); }, "F_Mon='早班'", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is stored through Other, never through an editor; before captures every
        // column of that row as it was stored.
        Other(c.insert);
        const QStringList before = Quoted(c.table, c.where);
        // An empty first entry would mean where found no row, and the comparison below would then
        // check nothing.
        ASSERT_FALSE(before.value(0).isEmpty());
        boxes.Clear();
        editor = c.open();
        ASSERT_TRUE(editor) << Prompts().join('\n').toStdString();
        if (c.told.isEmpty())
            EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
        else
            EXPECT_TRUE(Prompts().join('\n').contains(c.told)) << Prompts().join('\n').toStdString();
        boxes.Clear();
        c.change(editor);
        // F2 goes to the focused control, or to the editor if nothing has focus; the checks after
        // it expect a save with no message box and a closed editor.
        QTest::keyClick(editor->focusWidget() ? editor->focusWidget() : editor.data(), Qt::Key_F2);
        EXPECT_EQ(boxes.Count(), 0) << Prompts().join('\n').toStdString();
        // !editor covers the self-deleting editors that were already destroyed on close.
        EXPECT_TRUE(!editor || !editor->isVisible());
        const QStringList after = Quoted(c.table, c.where);
        const QString column = c.changed.section('=', 0, 0);
        // Only the changed column may differ, matched by name without regard to case, e.g. before
        // "F_Hour=8" must become "F_Hour=7"; section('=', 1) keeps everything after the first '=',
        // so a value holding '=' is compared whole.
        for (int i = 0; i < before.size(); ++i) {
            if (before[i].section('=', 0, 0).compare(column, Qt::CaseInsensitive) == 0)
                EXPECT_EQ(after.value(i).section('=', 1), c.changed.section('=', 1));
            else
                EXPECT_EQ(after.value(i), before[i]);
        }
        // Deletes only editors that are still alive and not owned; the owned ones are freed by
        // owner.reset next.
        if (editor && !owner) delete editor.data();
        owner.reset();
    }
}

// A record whose key or kind the editor cannot show is not opened (a save would write it as another):
// told why, and the row stays as stored.
namespace {

// Returns the roster editor through its EditorForm base; the test sets edit mode on that base
// afterwards.
std::unique_ptr<EditorForm> Roster(int32_t number) {
    auto e = std::make_unique<frmRoster>();
    e->mIN_ROSTERID = number;
    return e;
}

}  // namespace

TEST_F(KeptValues, AnEditorThatCannotShowTheKeyOrKindOpensNothing) {
    // Each row stores a key or kind the editor cannot show: DEPT_ID 'x', month '2026-12', kind '4
    // ', employee '001 ', plan type '周 '.
    const struct {
        const char* name;
        QString insert, table, where;
        std::function<std::unique_ptr<EditorForm>()> editor;
        QString told;
    } cases[] = {
        {"部门轮值表",
         "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,F_D1) "
         "values(9,'202612','3','x','早班')",
         "T_Roster", "ROSTER_NUM=9", [] { return Roster(9); }, "部门“x”无法读取"},
        {"年月",
         "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,F_D1) "
         "values(10,'2026-12','1',0,'早班')",
         "T_Roster", "ROSTER_NUM=10", [] { return Roster(10); }, "年月“2026-12”无法读取"},
        {"个人轮值表",
         "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,EMP_ID,F_D1) values(11,'202612','4 "
         "','001','早班')",
         "T_Roster", "ROSTER_NUM=11", [] { return Roster(11); }, "排班方式“4 ”无法读取"},
        {"个人轮值表的员工编号",
         "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,EMP_ID,F_D1) values(12,'202612','4',"
         "'001 ','早班')",
         "T_Roster", "ROSTER_NUM=12", [] { return Roster(12); }, "员工编号“001 ”无法读取"},
        {"周计划", "insert into T_PBSet(F_Name,F_Type,F_Mon) values('P2','周 ','早班')", "T_PBSet",
         "F_Name='P2'",
         [] {
             auto e = std::make_unique<frmPlanE>();
             e->mIN_NAME = QStringLiteral("P2");
             return std::unique_ptr<EditorForm>(std::move(e));
         },
         "类型“周 ”无法读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Other(c.insert);
        const QStringList before = Quoted(c.table, c.where);
        boxes.Clear();
        std::unique_ptr<EditorForm> e = c.editor();
        // Edit mode is set on the EditorForm base, so every case goes through the same path into
        // ReadStored.
        e->mIN_ISEDIT = true;
        // A refusal must come with exactly one box that names the unreadable value and says the
        // record cannot be changed.
        EXPECT_FALSE(e->ReadStored());
        ASSERT_EQ(boxes.Count(), 1) << Prompts().join('\n').toStdString();
        EXPECT_TRUE(boxes.Calls()[0].prompt.contains(c.told)) << boxes.Calls()[0].prompt.toStdString();
        EXPECT_TRUE(boxes.Calls()[0].prompt.contains("该记录不能修改"))
            << boxes.Calls()[0].prompt.toStdString();
        // Refusing to open writes nothing: the row reads back exactly as it was stored.
        EXPECT_EQ(Quoted(c.table, c.where), before);
    }
}
