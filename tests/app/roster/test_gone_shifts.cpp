// Two workstations: the program's connection is workstation A, a second connection to the same file is B.
// A shift, department, rotation code or employee that B renames or deletes after A's roster or plan editor
// filled its lists is never stored under its old name by A's editor.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <vector>

#include "RosterTest.h"
#include "core/clsShift.h"
#include "roster/frmPlanE.h"
#include "roster/frmRoster.h"
#include "roster/modRoster.h"

using testsupport::requireChild;

namespace {

const QString kSaveFailed = QStringLiteral("保存未成功！\r\n\r\n");
const QString kRefresh = QStringLiteral("\r\n\r\n班次列表已刷新，请为以上日子重新选择班次后再保存。");

QString GoneShift(const QString& code, const QString& days) {
    return QStringLiteral("班次“%1”已不存在（可能已被改名或删除），请重新选择！（%2）")
        .arg(code, days);
}

class GoneShifts : public RosterTwoStationsTest {
protected:
    // B renames a shift (carried to stored roster and plan days) or deletes an unused one, as its shift
    // editor and list do.
    void RenameShiftOnB(const QString& from, const QString& to) {
        clsShift s;
        s.HConnect(&b);
        s.FKey(from);
        QString err;
        ASSERT_EQ(s.DoSearch(err, 0), DB_SELOK) << err.toStdString();
        s.FName(to);
        ASSERT_EQ(s.Update(err, 0), DB_UPDOK) << err.toStdString();
    }
    void DeleteShiftOnB(const QString& code) {
        clsShift s;
        s.HConnect(&b);
        s.FKey(code);
        QString err;
        ASSERT_EQ(s.Delete(err, 0), DB_DELOK) << err.toStdString();
    }

    static void Place(QWidget* editor, const QString& shift, std::initializer_list<int> cells) {
        requireChild<QCheckBox>(editor, "chkMod")->setChecked(true);
        Choose(requireChild<QComboBox>(editor, "cboShift"), shift);
        for (int c : cells)
            QTest::mousePress(requireChild<QLabel>(requireChild<QWidget>(editor, "fraPlan"),
                                                   QStringLiteral("imgPlan_%1").arg(c)),
                              Qt::LeftButton);
    }
    static QStringList Listed(QWidget* editor, const char* list) {
        auto* combo = requireChild<QComboBox>(editor, list);
        QStringList out;
        for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
        return out;
    }
    static QString DayColumns(int last) {
        QStringList cols;
        for (int d = 1; d <= last; ++d) cols << QStringLiteral("F_D%1").arg(d);
        return cols.join(',');
    }
};

// A new roster: a shift B renames or deletes while the editor is open is refused with the days that name
// it, nothing is stored, and the refreshed list lets the user place the current shift instead.
TEST_F(GoneShifts, ANewRosterNamingAShiftGoneSinceTheListWasFilledIsRefused) {
    Exec("insert into T_Shift(F_Name) values('晚班')");
    struct Case {
        const char* month;
        std::function<void()> onB;
        QString gone;
        std::vector<int> cells;
        QString days, replacement;
    } cases[] = {
        {"202601", [&] { RenameShiftOnB("早班", "白班"); }, "早班", {0, 1}, "1日、2日", "白班"},
        {"202602", [&] { DeleteShiftOnB("晚班"); }, "晚班", {0}, "1日", "夜班"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        boxes.Clear();
        frmRoster editor;
        editor.show();
        requireChild<QLineEdit>(&editor, "txtYM")->setText(c.month);
        auto place = [&](const QString& shift) {
            for (int cell : c.cells) Place(&editor, shift, {cell});
        };
        place(c.gone);
        Place(&editor, "夜班", {3});
        c.onB();

        QTest::keyClick(requireChild<QComboBox>(&editor, "cboShift"), Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, kSaveFailed + GoneShift(c.gone, c.days) + kRefresh);
        EXPECT_EQ(boxes.Last().title, "轮值表设定");
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(RowsOfB(QStringLiteral("select * from T_Roster where FSCL_MONTH='%1'").arg(c.month)),
                  QStringList());
        // The list is read again, keeping the shift chosen.
        EXPECT_FALSE(Listed(&editor, "cboShift").contains(c.gone));
        EXPECT_TRUE(Listed(&editor, "cboShift").contains(c.replacement));
        EXPECT_EQ(requireChild<QComboBox>(&editor, "cboShift")->currentText(), "夜班");

        // The days placed again with a stored shift: saved.
        boxes.Clear();
        place(c.replacement);
        QTest::keyClick(requireChild<QComboBox>(&editor, "cboShift"), Qt::Key_F2);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_FALSE(editor.isVisible());
    }
    EXPECT_EQ(RowsOfB(QStringLiteral("select FSCL_MONTH,ROST_TYPE,%1 from T_Roster order by FSCL_MONTH")
                          .arg(DayColumns(4))),
              QStringList({"202601|1|白班|白班||夜班", "202602|1|夜班|||夜班"}));
}

// A stored roster: only the days placed in the editor are checked, so an old day naming a shift that no
// longer exists does not block a save, while a day placed with a shift B renamed is refused.
TEST_F(GoneShifts, AStoredRosterChecksTheDaysPlacedInTheEditorOnly) {
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,F_D1,F_D3) "
        "values(9,'202604','3',1,'',0,'早班','旧班')");
    frmRoster editor;
    editor.mIN_ISEDIT = true;
    editor.mIN_ROSTERID = 9;
    ASSERT_TRUE(editor.ReadStored());
    editor.show();
    Place(&editor, "中班", {1});
    RenameShiftOnB("中班", "午班");  // names no stored day, so the stored roster stands as read

    QTest::keyClick(requireChild<QComboBox>(&editor, "cboShift"), Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, kSaveFailed + GoneShift("中班", "2日") + kRefresh);
    EXPECT_EQ(RowsOfB("select F_D1,F_D2,F_D3 from T_Roster"), QStringList{"早班||旧班"});

    boxes.Clear();
    Place(&editor, "午班", {1});
    QTest::keyClick(requireChild<QComboBox>(&editor, "cboShift"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(RowsOfB("select DEPT_ID,F_D1,F_D2,F_D3 from T_Roster"), QStringList{"1|早班|午班|旧班"});
}

// The scope of a new roster comes from lists filled at opening too: one B deleted or renumbered is refused
// by name; one B renamed is the same row and saves under its id.
TEST_F(GoneShifts, ANewRostersScopeGoneSinceTheListsWereFilledIsRefused) {
    struct Case {
        const char* option;
        const char* list;
        const char* choice;
        const char* onB;
        const char* refusal;  // empty: saved
        const char* stored;   // ROST_TYPE|DEPT_ID|EMP_ID|ROST_CODE when saved
    } cases[] = {
        {"optDept", "cboDept", "财务部", "delete from T_Dept where F_ID=2", "部门“财务部”", nullptr},
        {"optRostCode", "cboRostCode", "乙组", "delete from T_RostCode where F_ID=8", "轮值组合“乙组”",
         nullptr},
        {"optEmpID", "cboEmpID", "E03 | 王五", "update T_Emp set F_EmpID='E93' where F_EmpID='E03'",
         "员工编号“E03”", nullptr},
        {"optDept", "cboDept", "生产部", "update T_Dept set F_Name='制造部' where F_ID=1", nullptr, "3|1||0"},
    };
    int month = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        boxes.Clear();
        const QString ym = QStringLiteral("2025%1").arg(month++, 2, 10, QLatin1Char('0'));
        frmRoster editor;
        editor.show();
        requireChild<QLineEdit>(&editor, "txtYM")->setText(ym);
        requireChild<QRadioButton>(&editor, c.option)->setChecked(true);
        Choose(requireChild<QComboBox>(&editor, c.list), QString::fromUtf8(c.choice));
        Place(&editor, "夜班", {0});
        b.Execute(QString::fromUtf8(c.onB));

        requireChild<QPushButton>(&editor, "cmdSaveClose")->click();
        const QString stored = QStringLiteral(
                                   "select ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE from T_Roster where "
                                   "FSCL_MONTH='%1'")
                                   .arg(ym);
        if (c.refusal) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().prompt, kSaveFailed + QString::fromUtf8(c.refusal) +
                                               "已不存在（可能已被改名或删除），请重新选择！");
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(RowsOfB(stored), QStringList());
            // The list read again has no such entry, and nothing is chosen in it.
            EXPECT_FALSE(Listed(&editor, c.list).contains(QString::fromUtf8(c.choice)));
            EXPECT_EQ(requireChild<QComboBox>(&editor, c.list)->currentIndex(), -1);
        } else {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_EQ(RowsOfB(stored), QStringList{QString::fromUtf8(c.stored)});
        }
    }
}

// The plan editor's board: a weekday placed with a shift B renamed is refused by its weekday, nothing is
// stored; a stored plan's cells left as they were are not checked.
TEST_F(GoneShifts, APlanNamingAShiftGoneSinceTheListWasFilledIsRefused) {
    frmPlanE editor;
    editor.show();
    requireChild<QRadioButton>(&editor, "optWeek")->setChecked(true);
    Place(&editor, "早班", {1, 2});
    Place(&editor, "公休", {0});
    RenameShiftOnB("早班", "白班");
    requireChild<QLineEdit>(&editor, "txtName")->setText("两班倒");
    QTest::keyClick(requireChild<QLineEdit>(&editor, "txtName"), Qt::Key_F2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, kSaveFailed + GoneShift("早班", "周一、周二") + kRefresh);
    EXPECT_EQ(boxes.Last().title, "班次定义");
    EXPECT_EQ(RowsOfB("select * from T_PBSet"), QStringList());

    boxes.Clear();
    Place(&editor, "白班", {1, 2});
    QTest::keyClick(requireChild<QLineEdit>(&editor, "txtName"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(RowsOfB("select F_Name,F_Sun,F_Mon,F_Tue from T_PBSet"), QStringList{"两班倒|公休|白班|白班"});

    // Modifying it: the stored 旧班 of Saturday, no shift, does not block a change of Wednesday.
    b.Execute("update T_PBSet set F_Sat='旧班'");
    frmPlanE modify;
    modify.mIN_ISEDIT = true;
    modify.mIN_NAME = "两班倒";
    ASSERT_TRUE(modify.ReadStored());
    modify.show();
    Place(&modify, "夜班", {3});
    QTest::keyClick(requireChild<QLineEdit>(&modify, "txtName"), Qt::Key_F2);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(RowsOfB("select F_Wed,F_Sat from T_PBSet"), QStringList{"夜班|旧班"});
}

}  // namespace

namespace {

// The check runs inside the write's own transaction, so nothing can rename between the two; a refusal
// leaves no transaction open and nothing written.
TEST_F(GoneShifts, TheCheckRunsInsideTheWritesTransaction) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        roster::CheckedWrite<clsRoster> r;
        r.HConnect(gConn.get());
        bool checkedInTransaction = false;
        r.Check = [&](ado::Connection& conn) {
            checkedInTransaction = conn.InTransaction();
            return refuse ? QStringLiteral("refused") : QString();
        };
        r.FRoster_Num(refuse ? 2 : 1);
        r.FFscl_Month("202601");
        r.FRost_Type("1");
        r.FD1("早班");
        QString err;
        if (refuse)
            EXPECT_THROW(r.Add(err, 0), roster::NamesGone);
        else
            EXPECT_EQ(r.Add(err, 0), DB_ADDOK) << err.toStdString();
        EXPECT_TRUE(checkedInTransaction);
        EXPECT_FALSE(gConn->InTransaction());
    }
    EXPECT_EQ(RowsOfB("select ROSTER_NUM,F_D1 from T_Roster"), QStringList{"1|早班"});
}

}  // namespace
