// Two workstations on one database: the program's connection is workstation A, a second connection to the
// same file is workstation B. An editor shows the stored record, and a save never lands on another record
// or undoes B's change.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "RefTest.h"
#include "core/mdlConst.h"
#include "mkdb/MakeDatabase.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "reference/frmIList.h"
#include "reference/frmItem.h"
#include "shell/frmEmpL.h"
#include "shell/modForms.h"
#include "support/Screens.h"
#include "support/StoredTexts.h"

using testsupport::kChangedOnSave;
using testsupport::kGoneOnOpen;
using testsupport::kGoneOnSave;
using testsupport::requireChild;

namespace {

class TwoStations : public RefTest {
protected:
    void SetUp() override {
        RefTest::SetUp();
        b.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    void TearDown() override {
        items.reset();
        emps.reset();
        frmEmpL::Unload();
        b.Close();
        RefTest::TearDown();
    }
    void OpenDepartments() {
        items = std::make_unique<frmIList>();
        ASSERT_TRUE(forms::SetMembers(items.get(), {{"IsEditMode", true}, {"TableIndex", C_ITEM_DEPT}}));
        items->show();
    }
    void OpenEmployees() {
        emps = std::make_unique<frmEmp>();
        emps->resize(1000, 520);
        emps->show();
    }
    // Selects the grid row whose cell `col` reads `text`.
    static void SelectRow(grid::FlexGrid* g, int col, const QString& text) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, col) == text) {
                g->SetRow(r);
                g->SetRowSel(r);
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    // B's view of the data, read on its own connection.
    QStringList RowsOfB(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, b);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Field(i).toString();
            out << cells.join('|');
        }
        return out;
    }
    // Asserts that `trigger` opens no modal window.
    void OpensNothing(const std::function<void()>& trigger) {
        testsupport::ModalDriver driver([](QWidget* w) { w->close(); }, 3000);
        trigger();
        EXPECT_EQ(driver.Handled(), 0);
    }
    static QLineEdit* Box(QWidget* e, const char* name) { return requireChild<QLineEdit>(e, name); }

    ado::Connection b;
    std::unique_ptr<frmIList> items;
    std::unique_ptr<frmEmp> emps;
};

}  // namespace

// A rename typed into an editor opened before B's changes writes nothing and carries nothing, whether B
// deleted the department (and gave a new one the next number) or an older program gave its number again.
TEST_F(TwoStations, AStaleRenameWritesNothingAndTheOtherDepartmentKeepsItsEmployees) {
    struct Case {
        const char* what;
        const char* stationB;  // B's statement after deleting 部门二
        QString message;
        QStringList depts;
    } cases[] = {
        {"number given again",
         "insert into T_Dept(F_ID,F_Name) values(2,'部门三')",
         kChangedOnSave,
         {"1|部门一", "2|部门三"}},
        {"next number",
         "insert into T_Dept(F_ID,F_Name) values(3,'部门三')",
         kGoneOnSave,
         {"1|部门一", "3|部门三"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute("delete from T_Dept");
        conn.Execute("delete from T_Emp");
        conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'部门一')");
        conn.Execute("insert into T_Dept(F_ID,F_Name) values(2,'部门二')");
        OpenDepartments();
        SelectRow(items->Grid(), 0, "部门二");
        boxes.Clear();
        WithModal<frmItem>(
            [&] { Click(items.get(), "cmdModify"); },
            [&](frmItem* e) {
                EXPECT_EQ(Box(e, "txtName")->text(), "部门二");
                b.Execute("delete from T_Dept where F_ID=2");
                b.Execute(c.stationB);
                b.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('001','甲','部门三')");
                Box(e, "txtName")->setText(QString::fromUtf8("部门二X"));
                boxes.Answer(ui::vbNo);  // no reload
                Click(e, "cmdSaveClose");
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_EQ(boxes.Last().prompt, c.message);
                EXPECT_TRUE(e->isVisible());  // the typed name stays to be seen
                boxes.Answer(ui::vbNo);       // close without saving
                Click(e, "cmdClose");
            });
        EXPECT_EQ(RowsOfB("select F_ID,F_Name from T_Dept order by F_ID"), c.depts);
        EXPECT_EQ(RowsOfB("select F_EmpID,F_Dept from T_Emp"), QStringList{"001|部门三"});
        EXPECT_EQ(GridRows(items->Grid(), 0), (QStringList{"部门二", "部门一"}));  // pinyin order
        items.reset();
    }
}

// The reload the refusal offers shows B's name; the rename typed again then carries to B's employees of
// that name, and only to them.
TEST_F(TwoStations, AfterTheRefusalTheReloadedRecordTakesTheRenameAgain) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('001','甲','生产部')");
    OpenDepartments();
    SelectRow(items->Grid(), 0, "生产部");
    WithModal<frmItem>([&] { Click(items.get(), "cmdModify"); },
                       [&](frmItem* e) {
                           b.Execute("update T_Dept set F_Name='制造部' where F_ID=1");
                           b.Execute("update T_Emp set F_Dept='制造部'");
                           b.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('002','乙','生产部')");
                           Box(e, "txtName")->setText(QString::fromUtf8("装配部"));
                           boxes.Answer(ui::vbYes);
                           Click(e, "cmdSaveClose");
                           EXPECT_EQ(boxes.Last().prompt, kChangedOnSave);
                           EXPECT_EQ(Box(e, "txtName")->text(), "制造部");
                           EXPECT_FALSE(e->Dirty());
                           Box(e, "txtName")->setText(QString::fromUtf8("装配部"));
                           Click(e, "cmdSaveClose");
                       });
    EXPECT_EQ(RowsOfB("select F_ID,F_Name from T_Dept"), QStringList{"1|装配部"});
    // 002 names 生产部, a name the user never saw: it is not carried.
    EXPECT_EQ(RowsOfB("select F_EmpID,F_Dept from T_Emp order by F_EmpID"),
              (QStringList{"001|装配部", "002|生产部"}));
    EXPECT_EQ(GridRows(items->Grid(), 0), QStringList{"装配部"});
}

// A deletion from a list loaded before B renamed the item, or deleted it, deletes nothing.
TEST_F(TwoStations, ADeletionFromAnOlderListActsOnlyOnTheItemItShows) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'部门一')");
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(2,'部门二')");
    OpenDepartments();
    b.Execute("update T_Dept set F_Name='部门三' where F_ID=2");
    b.Execute("delete from T_Dept where F_ID=1");
    for (const char* name : {"部门二", "部门一"}) {
        SelectRow(items->Grid(), 0, QString::fromUtf8(name));
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Click(items.get(), "cmdDel");
        ASSERT_EQ(boxes.Count(), 2);
    }
    EXPECT_EQ(boxes.Calls()[1].prompt, kGoneOnOpen);
    EXPECT_EQ(RowsOfB("select F_ID,F_Name from T_Dept"), QStringList{"2|部门三"});
}

// A department, once numbered, leaves its number unused when deleted, even the largest; a database made
// before the numbers were kept carries on from its largest.
TEST_F(TwoStations, ANumberIsNotGivenAgainAfterTheLargestWasDeleted) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'部门一')");
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(5,'部门五')");
    conn.ExecuteNative("DROP TABLE IF EXISTS T_LastID");  // as an older database
    OpenDepartments();
    auto add = [&](const char* name) {
        WithModal<frmItem>([&] { Click(items.get(), "cmdAdd"); },
                           [&](frmItem* e) {
                               Box(e, "txtName")->setText(QString::fromUtf8(name));
                               Click(e, "cmdSaveClose");
                           });
    };
    add("部门六");
    SelectRow(items->Grid(), 0, "部门六");
    boxes.Answer(ui::vbYes);
    Click(items.get(), "cmdDel");
    b.Execute("delete from T_Dept where F_ID=5");
    add("部门七");
    EXPECT_EQ(RowsOfB("select F_ID,F_Name from T_Dept order by F_ID"), (QStringList{"1|部门一", "7|部门七"}));
    EXPECT_EQ(RowsOfB("select F_Table,F_LastID from T_LastID"), QStringList{"T_Dept|7"});
    EXPECT_TRUE(mkdb::CheckSchema(b).Ours());
}

// B gives 001 a card while A's list is open: A's editor shows the card and A's save keeps it.
TEST_F(TwoStations, AnEditorOpenedAfterTheOtherSaveShowsTheCardAndKeepsIt) {
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    conn.Execute("insert into T_Dept(F_ID,F_Name) values(2,'办公室')");
    conn.Execute("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('001','张三','生产部',1)");
    OpenEmployees();
    auto* g = requireChild<grid::FlexGrid>(emps.get(), "msfGrid");
    b.Execute("update T_Emp set F_CardID='1234',F_Dept='办公室' where F_EmpID='001'");
    WithModal<frmEmpE>([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                       [&](frmEmpE* e) {
                           EXPECT_EQ(Box(e, "txtCardID")->text(), "1234");
                           EXPECT_EQ(requireChild<QComboBox>(e, "cboDept")->currentText(), "办公室");
                           QApplication::setActiveWindow(e);
                           Retype(Box(e, "txtTel"), "5550100");
                           QTest::keyClick(Box(e, "txtTel"), Qt::Key_F2);
                       });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(RowsOfB("select F_EmpID,F_CardID,F_Dept,F_Tel from T_Emp"),
              QStringList{"001|1234|办公室|5550100"});
    EXPECT_EQ(g->TextMatrix(1, 5), "1234");

    // B changes the card again while A's editor is open: A's save is refused, B's card stays.
    WithModal<frmEmpE>([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                       [&](frmEmpE* e) {
                           b.Execute("update T_Emp set F_CardID='5678' where F_EmpID='001'");
                           QApplication::setActiveWindow(e);
                           Retype(Box(e, "txtTel"), "5550199");
                           boxes.Answer(ui::vbYes);
                           QTest::keyClick(Box(e, "txtTel"), Qt::Key_F2);
                           EXPECT_EQ(boxes.Last().prompt, kChangedOnSave);
                           EXPECT_EQ(Box(e, "txtCardID")->text(), "5678");
                           EXPECT_EQ(Box(e, "txtTel")->text(), "5550100");
                           Click(e, "cmdClose");
                       });
    EXPECT_EQ(RowsOfB("select F_CardID,F_Tel from T_Emp"), QStringList{"5678|5550100"});
}

// An employee B deleted: A's save of the open editor says so and writes nothing; A's modify of the row
// opens no editor and says so.
TEST_F(TwoStations, ASaveOfADeletedEmployeeSaysSo) {
    conn.Execute("insert into T_Emp(F_EmpID,F_Name) values('001','张三')");
    conn.Execute("insert into T_Emp(F_EmpID,F_Name) values('002','李四')");
    OpenEmployees();
    auto* g = requireChild<grid::FlexGrid>(emps.get(), "msfGrid");
    SelectRow(g, 0, "001");
    WithModal<frmEmpE>([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                       [&](frmEmpE* e) {
                           b.Execute("delete from T_Emp where F_EmpID='001'");
                           QApplication::setActiveWindow(e);
                           Box(e, "txtName")->setText(QString::fromUtf8("张三丰"));
                           QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                           ASSERT_EQ(boxes.Count(), 1);
                           EXPECT_EQ(boxes.Last().prompt, kGoneOnSave);
                           boxes.Answer(ui::vbNo);
                           Click(e, "cmdClose");
                       });
    EXPECT_EQ(RowsOfB("select F_EmpID,F_Name from T_Emp"), QStringList{"002|李四"});

    boxes.Clear();
    OpensNothing([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, kGoneOnOpen);
}
