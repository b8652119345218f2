// Every editor that greys its save-and-add while it modifies a stored record: opened from its list by a
// double click on the record, as the user opens it. The key bound to that button (F3, the only one) does
// nothing then: pressed, the next entry typed, pressed again, the record is as it was stored (read on a
// connection of its own, every column as SQLite quotes it) and no row is added.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "StoredValuesTest.h"
#include "core/mdlConst.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmShf.h"
#include "registers/frmJBan.h"
#include "registers/frmWQin.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "support/DayBoardClicks.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "terminals/frmKQJ.h"

using testsupport::requireChild;

namespace {

// The widget that has the focus in window, else the window.
QWidget* Focused(QWidget* window) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == window ? f : window;
}

// Selects the whole text of a box and types over it, as the user does.
std::function<void(QWidget*)> TypeOver(const char* box, const char* text) {
    return [box, text](QWidget* editor) {
        auto* b = requireChild<QLineEdit>(editor, box);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b, QString::fromUtf8(text));
    };
}

// An editor, the list it is opened from, a cell that finds its record's row there, the record by its
// table and condition, and the next entry the user types after F3.
struct Editor {
    const char* name;
    std::function<QWidget*()> list;
    const char* cell;
    const char* table;
    const char* row;
    std::function<void(QWidget*)> next;
};

const Editor kEditors[] = {
    {"事假", [] { return Leave(QK_SJ); }, "1", "T_SJ", "F_ID=1", TypeOver("txtEmpID", "E02")},
    {"病假", [] { return Leave(QK_BJ); }, "1", "T_BJ", "F_ID=1", TypeOver("txtEmpID", "E02")},
    {"休假", [] { return Leave(QK_XJ); }, "1", "T_XJ", "F_ID=1", TypeOver("txtEmpID", "E02")},
    {"出差", [] { return Leave(QK_CC); }, "1", "T_CC", "F_ID=1", TypeOver("txtEmpID", "E02")},
    {"加班", [] { return new frmJBan; }, "2", "T_JB", "F_ID=2", TypeOver("txtEmpID", "E02")},
    {"外勤", [] { return new frmWQin; }, "1", "T_WQ", "F_ID=1", TypeOver("txtEmpID", "E02")},
    {"员工", [] { return new frmEmp; }, "E01", "T_Emp", "F_EmpID='E01'", TypeOver("txtCode", "E09")},
    {"部门", [] { return Items(C_ITEM_DEPT); }, "生产部", "T_Dept", "F_ID=1", TypeOver("txtName", "Sales")},
    {"班次类别", [] { return Items(C_ITEM_BCTYPE); }, "Day班", "T_BCType", "F_ID=1",
     TypeOver("txtName", "Night")},
    {"轮值组合", [] { return Items(C_ITEM_ROSTCODE); }, "A组", "T_RostCode", "F_ID=1",
     TypeOver("txtName", "C9")},
    {"节假日", [] { return new frmHol; }, "May节", "T_Holiday", "F_ID=1", TypeOver("txtName", "Oct")},
    {"班次", [] { return new frmShf; }, "白班", "T_Shift", "F_Name='白班'", TypeOver("txtName", "Early")},
    {"考勤机", [] { return new frmKQJ; }, "Gate一", "T_KQJ", "F_Name='Gate一'", TypeOver("txtName", "Gate2")},
    {"排班规律", [] { return new frmPlan; }, "P月", "T_PBSet", "F_Name='P月'", TypeOver("txtName", "PW")},
    {"轮值表", [] { return new frmRostB; }, "9", "T_Roster", "ROSTER_NUM=9",
     [](QWidget* editor) { testsupport::PlaceShift(editor, 4); }},
};

class GreyedSaveNew : public StoredValuesTest {
protected:
    // The company's database, its registers whole as their editors store them: a second save of the editor
    // would pass its checks.
    void RestoreWhole() {
        Restore();
        for (const char* table : {"T_SJ", "T_BJ", "T_XJ", "T_CC"})
            Exec(QStringLiteral("UPDATE %1 SET F_TimeFr='08:00', F_TimeTo='17:00', F_Reason='R', "
                                "F_Ratify='王经理'")
                     .arg(QString::fromLatin1(table)));
        Exec("UPDATE T_JB SET F_Reason='R', F_Ratify='王经理'");
        Exec("UPDATE T_WQ SET F_TimeFr='09:00', F_TimeTo='11:00', F_Reason='R', F_Ratify='王经理'");
    }

    // The record's row, every column as SQLite quotes it, and the table's row count, read on a connection
    // of the test's own.
    QString Stored(const Editor& e) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        const QString table = QString::fromLatin1(e.table);
        QStringList quoted;
        for (const QString& column : testsupport::QueryRows(other, "PRAGMA table_info(" + table + ")"))
            quoted << "quote(" + column.section('|', 1, 1) + ")";
        return testsupport::QueryRows(other,
                                      QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                          .arg(quoted.join("||','||"), table, QString::fromUtf8(e.row)))
                   .join('\n') +
               " / rows: " + testsupport::QueryRows(other, "SELECT count(*) FROM " + table).join(QString());
    }

    // Shows the list with every record and double-clicks the row showing `cell`; false when none does.
    static bool OpenRecord(QWidget* list, const QString& cell, testsupport::MsgBoxRecorder& rec) {
        list->resize(1000, 560);
        list->show();
        QApplication::processEvents();
        FillList(list, rec);
        const std::vector<QStringList> rows = ShownRows(list);
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const QStringList& cells) {
            return std::any_of(cells.begin(), cells.end(),
                               [&](const QString& c) { return c.trimmed() == cell; });
        });
        if (found == rows.end()) return false;
        const int row = int(found - rows.begin());
        ClickShownRow(list, row);
        auto* grid = requireChild<grid::FlexGrid>(list, "msfGrid");
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->model()->index(row, 0)).center());
        return true;
    }
};

TEST_F(GreyedSaveNew, F3WhileModifyingLeavesTheRecordAsStoredAndAddsNothing) {
    for (const Editor& e : kEditors) {
        SCOPED_TRACE(e.name);
        RestoreWhole();
        const QString before = Stored(e);
        ASSERT_FALSE(before.startsWith(" / ")) << "no such record";
        testsupport::MsgBoxRecorder rec;
        std::unique_ptr<QWidget> list(e.list());
        bool greyed = false;
        testsupport::ModalDriver driver([&](QWidget* editor) {
            auto* saveNew = requireChild<QPushButton>(editor, "cmdSaveNew");
            greyed = !saveNew->isEnabled();
            editor->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
            QTest::keyClick(Focused(editor), Qt::Key_F3);
            e.next(editor);
            QTest::keyClick(Focused(editor), Qt::Key_F3);
            // The greyed button itself, clicked, does nothing either.
            QTest::mouseClick(saveNew, Qt::LeftButton);
            // Closed without saving what was typed.
            rec.Answer(ui::vbNo);
            QTest::keyClick(Focused(editor), Qt::Key_Escape);
        });
        ASSERT_TRUE(OpenRecord(list.get(), QString::fromUtf8(e.cell), rec)) << "the record is not listed";
        EXPECT_EQ(driver.Handled(), 1) << driver.Failure().toStdString();
        EXPECT_TRUE(greyed) << "opened for modifying, its save-and-add is greyed";
        EXPECT_EQ(Stored(e), before);
    }
}

}  // namespace
