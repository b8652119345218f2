#pragma once

// The calculation fixture's company with a row in every table the program reads, the program's globals
// pointing at it, message boxes recorded; each odd value is stored into a fresh copy of that database.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <vector>

#include "CalcFixture.h"
#include "ado/JetSql.h"
#include "grid/FlexGrid.h"
#include "reference/frmIList.h"
#include "registers/frmJiaQi.h"
#include "roster/modRoster.h"
#include "shell/frmUser.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/TestFolder.h"
#include "ui/MsgBox.h"
#include "utils/PasswordHash.h"
#include "utils/Rights.h"

class StoredValuesTest : public calctest::CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        testsupport::StartProgramIn(*folder, &conn);
        // Rows the company has none of, with Latin letters where a name may have a case twin.
        Exec("INSERT INTO T_BCType (F_ID, F_Name, F_Note) VALUES (1, 'Day班', 'A')");
        Exec(
            "INSERT INTO T_Holiday (F_ID, F_Name, F_DateFr, F_DateTo) VALUES (1, 'May节', '2004-05-01', "
            "'2004-05-03')");
        Exec("INSERT INTO T_PBSet (F_Name, F_Type, F_D1, F_D2) VALUES ('P月', '月', '白班', '公休')");
        Exec(
            "INSERT INTO T_KQJ (F_Name, F_Address, F_State, F_Comm, F_CommSpeed) VALUES ('Gate一', '1', "
            "'OK', 1, 3)");
        Exec(
            "INSERT INTO T_TransLost (F_ID, F_LoadDate, F_ErrMsg, F_CardID, F_Date, F_Time, F_EmpID, F_Name, "
            "F_Dept, F_Flag, F_DcuID, F_Door) VALUES (1, '2004-03-02 10:00', '未登记卡', 'C07', "
            "'2004-03-02', "
            "'08:01', 'E01', '张三', '生产部', 1, '1', 'Gate一')");
        Exec(
            "INSERT INTO T_Log (F_Date, F_Time, F_RecCnt, F_Operator, F_Note) VALUES ('2004-03-02', "
            "'10:00:00', 12, 'Admin', 'Collect')");
        Exec("UPDATE T_Emp SET F_CardID='C01', F_Sex='M', F_Note='Lead' WHERE F_EmpID='E01'");
        // A personal and a department roster of the month the roster list shows first (the runs compute
        // March 2004).
        Roster(9, roster::CurrentMonthText(), "4", 0, "E07", 0, {{1, "白班"}, {2, "公休"}});
        Roster(10, roster::CurrentMonthText(), "3", 1, "", 0, {{1, "白班"}, {3, "公休"}});
        // A login account beside the administrator's: password "pw1", two rights.
        Exec(QStringLiteral("INSERT INTO T_User (F_ID, F_UserID, F_Name, F_Pwd, F_Right) VALUES (2, 'Boss', "
                            "'Lao板', %1, %2)")
                 .arg(ado::Quote(halvune::HashPassword(QStringLiteral("pw1"), 10)),
                      ado::Quote(halvune::RightsText(5))));
        // Daily and monthly rows, as the lists and the card show them.
        EXPECT_TRUE(MakeDailyRun().Run("2004-03-01", "2004-03-14", CalcScope{}).Ok);
        EXPECT_TRUE(MakeMonthlyRun().Run(2004, 3, CalcScope{}).Ok);
        clean = folder->Path("clean.mdb");
        conn.Close();
        EXPECT_TRUE(QFile::copy(folder->DbPath(), clean));
        conn.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    void TearDown() override {
        testsupport::EndProgram();
        CalcTest::TearDown();
    }
    // The database as SetUp left it.
    void Restore() {
        conn.Close();
        QFile::remove(folder->DbPath());
        ASSERT_TRUE(QFile::copy(clean, folder->DbPath()));
        conn.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }

    QString clean;
    testsupport::MsgBoxRecorder boxes;
};

// The lists both the list and the editor rows open: a leave register of one kind, a code list.
inline QWidget* Leave(int kind) {
    auto* l = new frmJiaQi;
    l->setProperty("LeaveKind", kind);
    return l;
}

// The user list, as the administrator (the only one who gets it) opens it.
inline QWidget* Users() {
    gUserName = QStringLiteral("管理员");
    return new frmUser;
}

inline QWidget* Items(int table) {
    auto* l = new frmIList;
    forms::SetMembers(l, {{"IsEditMode", true}, {"TableIndex", table}});
    return l;
}

// The data rows a list window shows, each as its cells: a grid's cells, or a tree node's text ("Boss(老板)")
// as the login name and the name.
inline std::vector<QStringList> ShownRows(QWidget* list) {
    std::vector<QStringList> out;
    if (auto* grid = list->findChild<grid::FlexGrid*>()) {
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->Cols(); ++c) cells << grid->TextMatrix(r, c);
            out.push_back(cells);
        }
    } else if (auto* tree = list->findChild<QTreeWidget*>()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QString text = tree->topLevelItem(i)->text(0);
            const int open = text.indexOf('(');
            out.push_back(open < 0 || !text.endsWith(')')
                              ? QStringList{text}
                              : QStringList{text.left(open), text.mid(open + 1, text.size() - open - 2)});
        }
    } else {
        ADD_FAILURE() << "the list shows neither a grid nor a tree";
    }
    return out;
}

// A list that shows nothing until 刷新 (no row, or one blank row) is filled as the user does: 刷新, and yes
// to showing every record.
inline void FillList(QWidget* list, testsupport::MsgBoxRecorder& rec) {
    for (const QStringList& cells : ShownRows(list))
        if (!cells.join(QString()).trimmed().isEmpty()) return;
    if (auto* refresh = list->findChild<QAction*>(QStringLiteral("BTN_REFRESH"))) {
        rec.Answer(ui::vbYes);
        refresh->trigger();
        QApplication::processEvents();
    }
}

// A click on the list's data row `row` (counted from 0), scrolled into view first.
inline void ClickShownRow(QWidget* list, int row) {
    if (auto* grid = list->findChild<grid::FlexGrid*>()) {
        grid->SetTopRow(grid->FixedRows() + row);
        QApplication::processEvents();
        const QModelIndex cell = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    } else if (auto* tree = list->findChild<QTreeWidget*>()) {
        QTreeWidgetItem* item = tree->topLevelItem(row);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    QApplication::processEvents();
}
