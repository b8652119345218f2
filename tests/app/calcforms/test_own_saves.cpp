// Two editors opened from one daily-record or monthly list: each save rewrites its own row, and the rows
// then delete from the same list without a refusal.
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include "CalcFormsTest.h"
#include "calc/frmKQE.h"
#include "calc/frmMTJE.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace calcforms {
namespace {

class OwnSaves : public ListWindowsTest {
protected:
    // Types a note into an open editor's note box and saves with F2.
    static void SaveNote(QWidget* editor, const QString& note) {
        auto* box = requireChild<QLineEdit>(editor, "txtNote");
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, note);
        QTest::keyClick(editor, Qt::Key_F2);
    }
    // Selects the row of the record `id` (in column idCol) and opens its editor with the toolbar's button.
    static void OpenRow(QWidget* list, grid::FlexGrid* g, int idCol, int id) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, idCol) == QString::number(id)) {
                g->SetRow(r);
                g->SetRowSel(r);
                Click(list, "BTN_EDIT");
                return;
            }
        ADD_FAILURE() << "no row " << id;
    }
    static QString NoteOf(grid::FlexGrid* g, int idCol, int noteCol, int id) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, idCol) == QString::number(id)) return g->TextMatrix(r, noteCol);
        return "<no row>";
    }
    // Deletes the row of `id` with the toolbar's button, confirming; the messages shown.
    QStringList DeleteRow(QWidget* list, grid::FlexGrid* g, int idCol, int id) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, idCol) == QString::number(id)) {
                g->SetRow(r);
                g->SetRowSel(r);
                break;
            }
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Click(list, "BTN_DEL");
        return Prompts();
    }
};

TEST_F(OwnSaves, TwoDailyEditorsFromOneListEachRewriteTheirOwnRow) {
    const int first = KQ("001", "2004-03-01", "上班", {"08:00", "17:00"});
    const int second = KQ("002", "2004-03-01", "上班", {"08:00", "17:00"});
    kq = new frmKQ;
    kq->show();
    boxes.Answer(ui::vbYes);
    Click(kq, "BTN_REFRESH");
    grid::FlexGrid* g = kq->Grid();
    OpenRow(kq, g, 23, first);
    QPointer<frmKQE> one = kq->Editor();
    OpenRow(kq, g, 23, second);
    QPointer<frmKQE> two = kq->Editor();
    ASSERT_TRUE(one && two && one != two);

    // The first editor opened is saved last, and the other way round.
    boxes.Clear();
    SaveNote(one, "early");
    SaveNote(two, "late");
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(Rows("select F_ID,F_Note from T_KQ order by F_ID"),
              (QStringList{QStringLiteral("%1|early").arg(first), QStringLiteral("%1|late").arg(second)}));
    EXPECT_EQ(NoteOf(g, 23, 22, first), "early");
    EXPECT_EQ(NoteOf(g, 23, 22, second), "late");

    EXPECT_EQ(DeleteRow(kq, g, 23, first).size(), 1);
    EXPECT_EQ(DeleteRow(kq, g, 23, second).size(), 1);
    EXPECT_EQ(Rows("select count(*) from T_KQ"), QStringList{"0"});
}

TEST_F(OwnSaves, TwoMonthlyEditorsFromOneListEachRewriteTheirOwnRow) {
    const int first = MTJ("001", 2004, 3, "F_WK_Days=20");
    const int second = MTJ("002", 2004, 3, "F_WK_Days=21");
    mtj = new frmMTJ;
    mtj->show();
    boxes.Answer(ui::vbYes);
    Click(mtj, "BTN_REFRESH");
    grid::FlexGrid* g = mtj->Grid();
    OpenRow(mtj, g, 24, first);
    QPointer<frmMTJE> one = mtj->Editor();
    OpenRow(mtj, g, 24, second);
    QPointer<frmMTJE> two = mtj->Editor();
    ASSERT_TRUE(one && two && one != two);

    boxes.Clear();
    SaveNote(two, "check 2");
    SaveNote(one, "check 1");
    EXPECT_EQ(Prompts(), QStringList{});
    EXPECT_EQ(Rows("select F_ID,F_Note from T_MTJ order by F_ID"),
              (QStringList{QStringLiteral("%1|check 1").arg(first),
                           QStringLiteral("%1|check 2").arg(second)}));
    EXPECT_EQ(NoteOf(g, 24, 23, first), "check 1");
    EXPECT_EQ(NoteOf(g, 24, 23, second), "check 2");

    EXPECT_EQ(DeleteRow(mtj, g, 24, first).size(), 1);
    EXPECT_EQ(DeleteRow(mtj, g, 24, second).size(), 1);
    EXPECT_EQ(Rows("select count(*) from T_MTJ"), QStringList{"0"});
}

}  // namespace
}  // namespace calcforms

namespace calcforms {
namespace {

// The employee renumbered (001 → 091, carried into the daily and monthly rows) after the list was read:
// the editor opened from the older row saves, and the row then shows the record as stored, the new
// number with it, and deletes without a refusal.
TEST_F(OwnSaves, AfterARenumberingTheSavedRowShowsTheStoredNumber) {
    struct Case {
        const char* name;
        std::function<int()> add;
        std::function<CalcListWindow*()> open;
        std::function<QWidget*()> editor;
        const char* table;
        int idCol, noteCol, empCol;  // the name follows the number
    };
    const Case cases[] = {
        {"daily",
         [this] {
             return KQ("001", "2004-03-01", "上班", {"08:00", "17:00"});
         },
         [this] { return kq = new frmKQ; }, [this]() -> QWidget* { return kq->Editor(); }, "T_KQ", 23, 22, 1},
        {"monthly", [this] { return MTJ("001", 2004, 3, "F_WK_Days=20"); },
         [this] { return mtj = new frmMTJ; }, [this]() -> QWidget* { return mtj->Editor(); }, "T_MTJ", 24, 23,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = c.add();
        CalcListWindow* list = c.open();
        list->show();
        boxes.Answer(ui::vbYes);
        Click(list, "BTN_REFRESH");
        grid::FlexGrid* g = list->Grid();
        ASSERT_EQ(g->TextMatrix(1, c.empCol), "001");
        Exec("update T_Emp set F_EmpID='091' where F_EmpID='001'");
        Exec(QStringLiteral("update %1 set F_EmpID='091' where F_EmpID='001'").arg(c.table));
        OpenRow(list, g, c.idCol, id);
        QPointer<QWidget> editor = c.editor();
        ASSERT_TRUE(editor);
        boxes.Clear();
        SaveNote(editor, "after");
        EXPECT_EQ(Prompts(), QStringList{});
        EXPECT_EQ(Rows(QStringLiteral("select F_EmpID,F_Note from %1").arg(c.table)),
                  QStringList{"091|after"});
        EXPECT_EQ(g->TextMatrix(1, c.empCol), "091");
        EXPECT_EQ(g->TextMatrix(1, c.empCol + 1), "张三");
        EXPECT_EQ(g->TextMatrix(1, c.noteCol), "after");
        EXPECT_EQ(DeleteRow(list, g, c.idCol, id).size(), 1);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1").arg(c.table)), QStringList{"0"});
        Exec("update T_Emp set F_EmpID='001' where F_EmpID='091'");
    }
}

}  // namespace
}  // namespace calcforms
