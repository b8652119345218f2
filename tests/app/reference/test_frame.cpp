#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ListTest.h"
#include "reference/ListForm.h"
#include "reference/frmHolE.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

// A list that uses the frame's variations: it counts its rows, has a search, and its deletion may end at
// a record in use.
class VariantList : public RecordList<clsHoliday, frmHolE> {
public:
    explicit VariantList(bool stopsAtInUse = false) : RecordList(MakeSetup(stopsAtInUse), nullptr) {}
    int searches = 0;

protected:
    static Setup MakeSetup(bool stopsAtInUse) {
        Setup s;
        s.captionId = 200;
        s.formatId = 201;
        s.cols = 5;
        s.reportKey = "G_TEST";
        s.keys = KeyAdd | KeyPrint | KeyEdit | KeyDelete | KeySearch;
        s.buttons = {"BTN_ADD",   "BTN_EDIT",    "BTN_DEL",   "BTN_FIND", "BTN_REFRESH",
                     "BTN_PRINT", "BTN_PREVIEW", "BTN_EXCEL", "BTN_CLOSE"};
        s.countsRows = true;
        s.deletionStopsAtInUse = stopsAtInUse;
        return s;
    }
    QStringList RowValues(clsHoliday& h) override {
        return {QString::number(h.FID()), h.FName(), h.FDateFr(), h.FDateTo()};
    }
    void SetKey(clsHoliday& h, int row) override { h.FID(msfGrid->TextMatrix(row, 0).toShort()); }
    void HandOverRow(frmHolE& e, int row) override { e.mIN_ID = msfGrid->TextMatrix(row, 0).toShort(); }
    void Search() override { ++searches; }
};

class Frame : public ListTest {
protected:
    void Seed(const QStringList& names) {
        for (int i = 0; i < names.size(); ++i)
            conn.Execute(QString("insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
                                 "values(%1,'%2','2024-01-01','2024-01-02')")
                             .arg(i + 1)
                             .arg(names[i]));
    }
};

}  // namespace

TEST_F(Frame, CountSearchAndRowChecksOfAListThatUsesThem) {
    Seed({"甲", "在用乙", "丙", "停丁", "戊"});
    // The database keeps the records whose names say they are in use.
    conn.ExecuteNative(
        "CREATE TRIGGER InUse BEFORE DELETE ON T_Holiday WHEN old.F_Name LIKE '在用%' OR old.F_Name "
        "LIKE '停%' BEGIN SELECT RAISE(ABORT, 'in use'); END");
    VariantList list(true);
    list.resize(800, 500);
    list.show();
    auto* grid = list.Grid();
    auto* count = requireChild<QLabel>(&list, "lblCount");
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), "5");

    QTest::keyClick(grid, Qt::Key_F8);
    testsupport::PressToolButton(&list, "BTN_FIND");
    requireChild<QAction>(&list, "mnuEditLook")->trigger();
    EXPECT_EQ(list.searches, 3);
    EXPECT_TRUE(requireChild<QAction>(&list, "mnuEditLook")->isVisible());

    // A list whose deletion ends at a record in use: rows 5 down to 1, 戊 goes, 停丁 ends the walk before 丙;
    // 在用乙 and 甲 are never reached. The message says what went and what did not.
    grid->SetRow(1);
    grid->SetRowSel(5);
    boxes.Answer(ui::vbYes);
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt,
              "删除没有完成！已删除 1 条记录，其余 4 条记录没有删除。\r\n\r\n该资料在被系统使用，不能删除！");
    EXPECT_EQ(Rows("select F_ID from T_Holiday order by F_ID"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(count->text(), "4");

    // Any other list names a row in use and goes on.
    VariantList other;
    other.resize(800, 500);
    other.show();
    grid = other.Grid();
    count = requireChild<QLabel>(&other, "lblCount");
    grid->SetRow(1);
    grid->SetRowSel(3);
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().prompt, "已删除 2 条记录。\r\n\r\n1 条记录在被系统使用，不能删除：2 在用乙。");
    EXPECT_EQ(Rows("select F_ID from T_Holiday order by F_ID"), (QStringList{"2", "4"}));
    EXPECT_EQ(GridRows(grid, 1), (QStringList{"2", "4"}));
    EXPECT_EQ(count->text(), "2");

    // An added row counts at once.
    testsupport::ModalDriver driver([](QWidget* w) {
        requireChild<QLineEdit>(w, "txtName")->setText("己");
        QTest::keyClick(requireChild<QLineEdit>(w, "txtName"), Qt::Key_F2);
    });
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(GridRows(grid, 2), (QStringList{"2|在用乙", "4|停丁", "5|己"}));
    EXPECT_EQ(count->text(), "3");
}
