// After a deletion no row is chosen, and nothing the user did not aim at a row chooses one: the keys and
// buttons that delete or open a row then do nothing. Driven through the lists' own keys and buttons; a
// second connection to the database file looks.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "calc/frmKQ.h"
#include "reference/frmHol.h"
#include "reference/frmIList.h"
#include "registers/frmJiaQi.h"
#include "registers/frmShua.h"
#include "shell/frmMsg.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/ModalWatch.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/TestFolder.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"

using testsupport::requireChild;

namespace {

using testsupport::ModalWatch;

// Top-level windows on screen: an editor that opens without being modal shows among them.
QSet<QWidget*> ShownWindows() {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out.insert(w);
    return out;
}

class ChosenRows : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::StartProgramIn(*folder);
        gUserName = QStringLiteral("管理员");
        gRestName = ui::LoadResString(100);
        gWorkHours = 8;
        observer.Open(folder->DbPath(), testsupport::TestDbKey());
        for (const char* sql :
             {"insert into T_Dept(F_ID,F_Name) values(1,'生产部')",
              "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('001','张三','生产部',1),"
              "('002','李四','生产部',1),('003','王五','生产部',1),('900','王经理','生产部',0)"})
            observer.Execute(sql);
    }
    void TearDown() override {
        if (frmMsg::IsLoaded()) frmMsg::Unload();
        gConn.reset();
        testsupport::EndProgram();
        DbTest::TearDown();
    }
    QStringList Keys(const QString& sql) { return testsupport::QueryRows(observer, sql); }
    static QPoint CellCentre(grid::FlexGrid* g, int row) {
        return g->visualRect(g->Model()->index(g->Model()->ToViewRow(row), 1)).center();
    }
    // Grid rows the view highlights.
    static QSet<int> Highlighted(grid::FlexGrid* g) {
        QSet<int> rows;
        for (const QModelIndex& i : g->selectionModel()->selectedIndexes())
            rows << g->Model()->ToGridRow(i.row());
        return rows;
    }

    ado::Connection observer;
    testsupport::MsgBoxRecorder boxes;
};

// A list with three records, the way its user lists them, deletes and opens one.
struct ListCase {
    const char* name;
    const char* fill;  // three records
    const char* keys;  // the stored records' keys, in the order the list shows them
    int keyCol;        // the grid column showing that key (-1: the last)
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<void(QWidget*)> del;   // the list's 删除, the toolbar's or its own button
    std::function<void(QWidget*)> edit;  // 修改; none for a list that opens no row
};

void Toolbar(QWidget* list, const char* key) {
    testsupport::PressToolButton(list, key);
}

const ListCase kLists[] = {
    {"事假登记表",
     "insert into T_SJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) values"
     "(1,'001','2026-12-01','08:00','2026-12-01','17:00',8,'a','王经理'),"
     "(2,'002','2026-12-02','08:00','2026-12-02','17:00',8,'b','王经理'),"
     "(3,'003','2026-12-03','08:00','2026-12-03','17:00',8,'c','王经理')",
     "select F_ID from T_SJ order by F_EmpID", -1,
     [] {
         auto l = std::make_unique<frmJiaQi>();
         l->SetLeaveKind(QK_SJ);
         return std::unique_ptr<QWidget>(std::move(l));
     },
     [](QWidget* l) { Toolbar(l, "BTN_DEL"); }, [](QWidget* l) { Toolbar(l, "BTN_EDIT"); }},
    {"刷卡记录",
     "insert into T_Trans(F_ID,F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) values"
     "(1,'2026-12-11','08:00','C1','1','一号门','001','张三','生产部'),"
     "(2,'2026-12-11','08:00','C2','1','一号门','002','李四','生产部'),"
     "(3,'2026-12-11','08:00','C3','1','一号门','003','王五','生产部')",
     "select F_ID from T_Trans order by F_EmpID",
     9,
     [] { return std::unique_ptr<QWidget>(new frmShua); },
     [](QWidget* l) { Toolbar(l, "BTN_DEL"); },
     {}},
    {"考勤明细表",
     "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1) values"
     "(1,'001','张三','生产部','2026-12-11','上班','白班','08:00','17:00'),"
     "(2,'002','李四','生产部','2026-12-11','上班','白班','08:00','17:00'),"
     "(3,'003','王五','生产部','2026-12-11','上班','白班','08:00','17:00')",
     "select F_ID from T_KQ order by F_EmpID", 23, [] { return std::unique_ptr<QWidget>(new frmKQ); },
     [](QWidget* l) { Toolbar(l, "BTN_DEL"); }, [](QWidget* l) { Toolbar(l, "BTN_EDIT"); }},
    {"假期",
     "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values"
     "(1,'元旦','2026-01-01','2026-01-01'),(2,'劳动节','2026-05-01','2026-05-03'),"
     "(3,'国庆节','2026-10-01','2026-10-07')",
     "select F_ID from T_Holiday order by F_ID", 0, [] { return std::unique_ptr<QWidget>(new frmHol); },
     [](QWidget* l) { Toolbar(l, "BTN_DEL"); }, [](QWidget* l) { Toolbar(l, "BTN_EDIT"); }},
    // Last: it takes the departments the others' rows name.
    {"部门", "delete from T_Dept; insert into T_Dept(F_ID,F_Name) values(11,'A部'),(12,'B部'),(13,'C部')",
     "select F_ID from T_Dept order by F_Name", 2,
     [] {
         auto l = std::make_unique<frmIList>();
         forms::SetMembers(l.get(), {{"IsEditMode", true}, {"TableIndex", C_ITEM_DEPT}});
         return std::unique_ptr<QWidget>(std::move(l));
     },
     [](QWidget* l) { requireChild<QPushButton>(l, "cmdDel")->click(); },
     [](QWidget* l) { requireChild<QPushButton>(l, "cmdModify")->click(); }},
};

}  // namespace

// Row 3 deleted by 删除; then the focus comes back to the grid by Tab and by the window being activated
// again, and a caption is clicked: Ctrl+D, 删除, Ctrl+E and 修改 delete and open nothing. The row the user
// then clicks is the one deleted.
TEST_F(ChosenRows, AfterADeletionTheKeysActOnNoRowUntilTheUserPicksOne) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        observer.ExecuteNative(QString::fromUtf8(c.fill));
        std::unique_ptr<QWidget> list = c.open();
        list->resize(1000, 500);
        list->show();
        QApplication::setActiveWindow(list.get());
        if (list->findChild<QAction*>("BTN_REFRESH")) {
            boxes.Answer(ui::vbYes);
            Toolbar(list.get(), "BTN_REFRESH");
        }
        auto* g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        const int keyCol = c.keyCol < 0 ? g->Cols() - 1 : c.keyCol;
        const QStringList keys = Keys(QString::fromUtf8(c.keys));
        ASSERT_EQ(keys.size(), 3);
        QStringList shown;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) shown << g->TextMatrix(r, keyCol).trimmed();
        ASSERT_EQ(shown, keys);

        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(g, 3));
        ASSERT_EQ(g->Row(), 3);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        c.del(list.get());
        ASSERT_EQ(boxes.Count(), 1);
        const QStringList left = {keys[0], keys[1]};
        ASSERT_EQ(Keys(QString::fromUtf8(c.keys)), left);
        EXPECT_TRUE(Highlighted(g).isEmpty());

        // The focus comes back to the grid by Tab, as the user gives it.
        QApplication::setActiveWindow(list.get());
        g->clearFocus();
        for (int i = 0; i < 30 && !g->hasFocus(); ++i) {
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at ? at : list.get(), Qt::Key_Tab);
        }
        EXPECT_TRUE(g->hasFocus());
        boxes.Clear();
        const QSet<QWidget*> before = ShownWindows();
        {
            ModalWatch watch;
            const std::function<void()> steps[] = {
                [&] { QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier); },
                [&] { c.del(list.get()); },
                [&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                [&] {
                    if (c.edit) c.edit(list.get());
                },
                [&] {
                    // The window activated again.
                    QWidget other;
                    other.show();
                    QApplication::setActiveWindow(&other);
                    QApplication::setActiveWindow(list.get());
                    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
                },
                [&] {
                    QHeaderView* h = g->horizontalHeader();
                    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                      QPoint(h->sectionViewportPosition(1) + 5, 5));
                    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
                    if (c.edit) c.edit(list.get());
                },
            };
            for (const auto& step : steps) step();
            QApplication::processEvents();
            EXPECT_EQ(watch.opened, QStringList{});
        }
        EXPECT_EQ(ShownWindows(), before);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Keys(QString::fromUtf8(c.keys)), left);
        EXPECT_EQ(g->Rows() - g->FixedRows(), 2);
        EXPECT_TRUE(Highlighted(g).isEmpty());

        // The row the user picks is the one that goes.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(g, 1));
        boxes.Answer(ui::vbYes);
        c.del(list.get());
        EXPECT_EQ(Keys(QString::fromUtf8(c.keys)), QStringList{keys[1]});
        list.reset();
        boxes.Clear();
    }
}
