// Two workstations: the program's connection is workstation A, a second connection to the same file is B.
// A plan or roster editor shows what is stored and never writes over B's change.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "RosterTest.h"
#include "grid/FlexGrid.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "roster/modRoster.h"
#include "support/ModalDriver.h"
#include "support/StoredTexts.h"

using testsupport::kChangedOnSave;
using testsupport::requireChild;

namespace {

class TwoStations : public RosterTwoStationsTest {
protected:
    static void Place(QWidget* editor, const QString& shift, int cell) {
        requireChild<QCheckBox>(editor, "chkMod")->setChecked(true);
        auto* list = requireChild<QComboBox>(editor, "cboShift");
        list->setCurrentIndex(list->findText(shift));
        emit list->activated(list->currentIndex());
        QTest::mousePress(requireChild<QLabel>(requireChild<QWidget>(editor, "fraPlan"),
                                               QStringLiteral("imgPlan_%1").arg(cell)),
                          Qt::LeftButton);
    }
    static void Click(QWidget* w, const char* name) { requireChild<QPushButton>(w, name)->click(); }
};

}  // namespace

// B changes a plan's days and gives it to an employee while A's editor is open: A's rename is refused and
// neither the plan nor the employee is touched.
TEST_F(TwoStations, AStalePlanSaveIsRefusedAndCarriesNothing) {
    Exec("insert into T_PBSet(F_Name,F_Type,F_Sun,F_Sat) values('两班倒','周','公休','夜班')");
    frmPlan list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    g->SetRow(1);
    testsupport::ModalDriver driver([&](QWidget* w) {
        b.Execute("update T_PBSet set F_Sat='早班' where F_Name='两班倒'");
        b.Execute("update T_Emp set F_Shift='两班倒' where F_EmpID='E01'");
        requireChild<QLineEdit>(w, "txtName")->setText("三班倒");
        boxes.Answer(ui::vbNo);
        Click(w, "cmdSaveClose");
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, kChangedOnSave);
        boxes.Answer(ui::vbNo);
        Click(w, "cmdClose");
    });
    testsupport::PressToolButton(&list, "BTN_EDIT");
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(RowsOfB("select F_Name,F_Sat from T_PBSet"), QStringList{"两班倒|早班"});
    EXPECT_EQ(RowsOfB("select F_Shift from T_Emp where F_EmpID='E01'"), QStringList{"两班倒"});
}

// A roster B changed while A's editor was open: refused, read again on request, and A's day then added to
// B's; a roster B deleted opens no editor.
TEST_F(TwoStations, ARosterEditorRereadsTheStoredRosterAndAGoneRosterOpensNone) {
    const QString month = roster::CurrentMonthText();
    for (int num : {1, 2})
        Exec(QStringLiteral("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,"
                            "MON_WORK_HOURS,F_D1) values(%1,'%2','3',%1,'',0,0,'早班')")
                 .arg(num)
                 .arg(month));
    frmRostB list;
    list.show();
    auto* g = requireChild<grid::FlexGrid>(&list, "msfGrid");
    g->SetRow(1);
    const QString num = g->TextMatrix(1, 36);
    testsupport::ModalDriver driver([&](QWidget* w) {
        b.Execute(QStringLiteral("update T_Roster set F_D1='中班' where ROSTER_NUM=%1").arg(num));
        Place(w, "夜班", 1);
        boxes.Answer(ui::vbYes);
        Click(w, "cmdSaveClose");
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, kChangedOnSave);
        EXPECT_EQ(requireChild<QLabel>(w, "lblShift_0")->text(), "中班");
        EXPECT_EQ(requireChild<QLabel>(w, "lblShift_1")->text(), "");
        Place(w, "夜班", 1);
        Click(w, "cmdSaveClose");
    });
    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(driver.Done()) << driver.Failure().toStdString();
    EXPECT_EQ(RowsOfB(QStringLiteral("select F_D1,F_D2 from T_Roster where ROSTER_NUM=%1").arg(num)),
              QStringList{"中班|夜班"});

    boxes.Clear();
    g->SetRow(2);
    b.Execute(QStringLiteral("delete from T_Roster where ROSTER_NUM=%1").arg(g->TextMatrix(2, 36)));
    testsupport::ModalDriver none([](QWidget* w) { w->close(); }, 3000);
    QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(none.Handled(), 0);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, "该记录已被删除，请刷新。");
}
