/*
 * Drives the employee, shift and code-list windows the way a user would, with mouse clicks, key
 * presses and modal editors. It checks that renumbering or renaming a key carries every row that
 * refers to it, and that deleting a key still in use is refused. The References fixture holds one
 * window of each kind in an owned pointer. It seeds tables through its own connection with Exec
 * and reads results with Seen over a fresh connection. RecordsOf, CountsOf and Each work together:
 * one seeded row per employee table gives a count of 1 per table, so a renumbering is checked by
 * comparing CountsOf with Each(0) or Each(1).
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "RefTest.h"
#include "ado/JetSql.h"
#include "core/KeyReferences.h"
#include "core/mdlConst.h"
#include "reference/frmEmp.h"
#include "reference/frmEmpE.h"
#include "reference/frmIList.h"
#include "reference/frmItem.h"
#include "reference/frmShf.h"
#include "reference/frmShfE.h"
#include "shell/frmEmpL.h"
#include "shell/modForms.h"

using testsupport::requireChild;

namespace {

// The message that a refused deletion of a shift, code-list item or department ends with; those
// tests compare the last recorded prompt to it.
const char* kInUse = "该资料在被系统使用，不能删除！";

// Reference data seen by a user of the windows; every result is read over a second connection, as another
// workstation would see it.
class References : public RefTest {
protected:
    // The windows are released, and frmEmpL::Unload called, before RefTest::TearDown runs, so no
    // window is left open when the base teardown starts.
    void TearDown() override {
        emps.reset();
        shifts.reset();
        items.reset();
        frmEmpL::Unload();
        RefTest::TearDown();
    }

    // Opens a new connection on every call. Rows come back from QueryRows as strings with their
    // columns joined by '|', as the expectations show (for example "0020|李四").
    QStringList Seen(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, sql);
    }
    // Writes through the fixture's conn; results are then read back with Seen over the second
    // connection.
    void Exec(const QString& sql) { conn.Execute(sql); }

    // Presses on the first cell of grid row `row` (a data row) with the mouse.
    static void ClickRow(grid::FlexGrid* g, int row, bool twice = false) {
        // The data row is mapped to its view row first, because the grid's view may place rows
        // differently from its model; the click lands on the centre of that row's column-0 cell.
        const QRect r = g->visualRect(g->model()->index(g->Model()->ToViewRow(row), 0));
        if (twice)
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
        else
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Scans only data rows, from FixedRows on, matching column 0 exactly; gives -1 when no row
    // holds the key.
    static int RowOf(grid::FlexGrid* g, const QString& key) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, 0) == key) return r;
        return -1;
    }
    static QLineEdit* Box(QWidget* e, const char* name) { return requireChild<QLineEdit>(e, name); }
    // Retypes a box with any text, each character a key press as an input method delivers it.
    static void RetypeText(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Replaces any open employee window. The fixed size gives the grid a laid-out viewport, so
    // ClickRow's visualRect points fall inside it.
    grid::FlexGrid* OpenEmployees() {
        emps = std::make_unique<frmEmp>();
        emps->resize(1000, 520);
        emps->show();
        return requireChild<grid::FlexGrid>(emps.get(), "msfGrid");
    }
    // Same pattern as OpenEmployees, for the shift list.
    grid::FlexGrid* OpenShifts() {
        shifts = std::make_unique<frmShf>();
        shifts->resize(1000, 520);
        shifts->show();
        return requireChild<grid::FlexGrid>(shifts.get(), "msfGrid");
    }
    // The code-list window is told its table and edit mode through SetMembers before it is shown;
    // if either member cannot be set, the test is marked failed but goes on.
    grid::FlexGrid* OpenItems(int table) {
        items = std::make_unique<frmIList>();
        EXPECT_TRUE(forms::SetMembers(items.get(), {{"IsEditMode", true}, {"TableIndex", table}}));
        items->show();
        return items->Grid();
    }

    // One row in every table that holds an employee number.
    void RecordsOf(const QString& id, int key) {
        // Each call adds exactly one row to each table that holds the number: T_Trans,
        // T_TransLost, the five looped tables, T_WQ, T_KQ, T_MTJ and T_Roster (by EMP_ID). That is
        // 11 rows, the count the renumbering question names. `key` fills F_ID and ROSTER_NUM, so
        // two employees seeded in one test need different keys.
        const QString q = ado::Quote(id);
        Exec(QStringLiteral("insert into T_Trans(F_Date,F_Time,F_EmpID) values('2004-03-01','08:00',%1)")
                 .arg(q));
        Exec(QStringLiteral("insert into T_TransLost(F_Date,F_EmpID,F_ErrMsg) values('2004-03-01',%1,'x')")
                 .arg(q));
        for (const char* t : {"T_SJ", "T_BJ", "T_XJ", "T_CC", "T_JB"})
            Exec(QStringLiteral("insert into %1(F_ID,F_EmpID,F_DateFr,F_DateTo) values(%2,%3,'2004-03-02',"
                                "'2004-03-02')")
                     .arg(QString::fromLatin1(t))
                     .arg(key)
                     .arg(q));
        Exec(QStringLiteral("insert into T_WQ(F_ID,F_EmpID,F_Date) values(%1,%2,'2004-03-03')")
                 .arg(key)
                 .arg(q));
        Exec(QStringLiteral("insert into T_KQ(F_EmpID,F_Date,F_KQType) values(%1,'2004-03-01','上班')")
                 .arg(q));
        Exec(QStringLiteral("insert into T_MTJ(F_EmpID,F_Year,F_Month) values(%1,2004,3)").arg(q));
        Exec(QStringLiteral("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,EMP_ID,F_D1) "
                            "values(%1,'200403','4',%2,'白班')")
                 .arg(key)
                 .arg(q));
    }
    // "table:count" of the rows holding the number, for every table that holds one.
    QStringList CountsOf(const QString& id) {
        // EmployeeTables gives the tables keyed by F_EmpID. T_Roster is appended separately
        // because its column is EMP_ID. Each count query yields a single row, which is joined into
        // the text after the colon.
        QStringList out;
        for (const QString& t : KeyReferences::EmployeeTables())
            out << t + ':' +
                       Seen(QStringLiteral("select count(*) from %1 where F_EmpID=%2").arg(t, ado::Quote(id)))
                           .join(QString());
        out << "T_Roster:" +
                   Seen(QStringLiteral("select count(*) from T_Roster where EMP_ID=%1").arg(ado::Quote(id)))
                       .join(QString());
        return out;
    }
    // The list CountsOf should return when every table holds n rows of the number, in the same
    // table order, so the two lists compare element by element.
    static QStringList Each(int n) {
        QStringList out;
        for (const QString& t : KeyReferences::EmployeeTables()) out << t + ':' + QString::number(n);
        out << "T_Roster:" + QString::number(n);
        return out;
    }

    // Selects the employee's row, opens the editor with Ctrl+E, checks that the editor loaded that
    // employee's code, and retypes it. `after` then decides whether and how the save goes.
    // setActiveWindow makes the modal the active window so the keys sent in `after` reach it.
    void RenumberThroughTheEditor(grid::FlexGrid* g, const QString& from, const char* to,
                                  const std::function<void(frmEmpE*)>& after) {
        ClickRow(g, RowOf(g, from));
        WithModal<frmEmpE>([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                           [&](frmEmpE* e) {
                               QApplication::setActiveWindow(e);
                               ASSERT_EQ(Box(e, "txtCode")->text(), from);
                               Retype(Box(e, "txtCode"), to);
                               after(e);
                           });
    }

    std::unique_ptr<frmEmp> emps;
    std::unique_ptr<frmShf> shifts;
    std::unique_ptr<frmIList> items;
};

}  // namespace

// Every table that holds an employee number is one the renumbering and the in-use test know.
TEST_F(References, EveryTableWithAnEmployeeNumberIsKnown) {
    // Lists the tables whose create statement mentions F_EmpID. T_Emp is left out because it is
    // the keyed table itself, not one that refers to it. Both lists are sorted so only membership
    // is compared.
    QStringList withColumn;
    for (const QString& t :
         Seen("select name from sqlite_master where type='table' and instr(sql,'F_EmpID')>0 order by name"))
        if (t != "T_Emp") withColumn << t;
    QStringList known = KeyReferences::EmployeeTables();
    known.sort();
    withColumn.sort();
    EXPECT_EQ(withColumn, known);
}

TEST_F(References, ARenumberedEmployeeTakesEveryRecordAlongOnceTheUserAgrees) {
    Exec("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('0012','张三','生产部')");
    Exec("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('0020','李四','生产部')");
    RecordsOf("0012", 1);
    RecordsOf("0020", 2);
    grid::FlexGrid* g = OpenEmployees();
    // The question counts the 11 rows RecordsOf gave 0012; the rows of 0020 are not included.
    const QString question =
        "员工编号将由“0012”改为“0112”。\r\n\r\n该员工已有的11条刷卡、请假、出差、加班、外勤、考勤和排班记录将"
        "一并改为新编号。是否继续？";
    RenumberThroughTheEditor(g, "0012", "0112", [&](frmEmpE* e) {
        // Not agreed: nothing is written and the editor stays open.
        boxes.Answer(ui::vbNo);
        // F2 asks to save; with No answered, the question is the only box shown and no row has
        // moved yet.
        QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, question);
        // Only the low four bits of the buttons value hold the button set; higher bits can carry
        // other flags, so they are masked off.
        EXPECT_EQ(boxes.Last().buttons & 0xF, ui::vbYesNo);
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(Box(e, "txtCode")->hasFocus());
        EXPECT_EQ(Seen("select F_EmpID from T_Emp order by F_EmpID"), (QStringList{"0012", "0020"}));
        EXPECT_EQ(CountsOf("0012"), Each(1));
        boxes.Answer(ui::vbYes);
        // The second F2, with Yes answered, commits the renumbering and lets the editor close.
        QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
    });
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Seen("select F_EmpID,F_Name from T_Emp order by F_EmpID"),
              (QStringList{"0020|李四", "0112|张三"}));
    EXPECT_EQ(CountsOf("0012"), Each(0));
    EXPECT_EQ(CountsOf("0112"), Each(1));
    EXPECT_EQ(CountsOf("0020"), Each(1));  // the other employee's records stay his
    // The grid shows the new number with the same name, so the list refreshed the edited row.
    EXPECT_EQ(g->TextMatrix(RowOf(g, "0112"), 1), "张三");

    // An employee without records is renumbered without a question.
    Exec("insert into T_Emp(F_EmpID,F_Name) values('0030','王五')");
    // The list is reopened so its grid includes 0030, which was inserted directly after the first
    // window was shown.
    g = OpenEmployees();
    boxes.Clear();
    RenumberThroughTheEditor(g, "0030", "0031",
                             [&](frmEmpE* e) { QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2); });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Seen("select F_Name from T_Emp where F_EmpID='0031'"), QStringList{"王五"});
}

// A number that swipes, registers, records or rosters already hold belongs to someone (maybe an employee
// deleted by an earlier version): taking it would merge two people's records.
TEST_F(References, ANumberThatRecordsAlreadyHoldIsRefused) {
    // 0012 holds one row per table. Each case then puts one row under 0112 in a different kind of
    // table, T_Roster keyed by EMP_ID among them.
    Exec("insert into T_Emp(F_EmpID,F_Name) values('0012','张三')");
    RecordsOf("0012", 1);
    struct Case {
        const char* table;
        const char* insert;
    } cases[] = {
        {"T_Trans", "insert into T_Trans(F_Date,F_Time,F_EmpID) values('2004-02-01','08:00','0112')"},
        {"T_MTJ", "insert into T_MTJ(F_EmpID,F_Year,F_Month) values('0112',2004,2)"},
        {"T_Roster",
         "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,EMP_ID) values(9,'200402','4','0112')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Exec(c.insert);
        grid::FlexGrid* g = OpenEmployees();
        boxes.Clear();
        RenumberThroughTheEditor(g, "0012", "0112", [&](frmEmpE* e) {
            QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(
                boxes.Last().prompt,
                "编号“0112”下已有刷卡、考勤或排班记录，改用这个编号会把两个人的记录合在一起，请重新输入！");
            EXPECT_TRUE(e->isVisible());
            // No is set for the unsaved-changes question that Escape raises, so the editor closes
            // without writing.
            boxes.Answer(ui::vbNo);
            QTest::keyClick(Box(e, "txtCode"), Qt::Key_Escape);
        });
        EXPECT_EQ(Seen("select F_EmpID from T_Emp"), QStringList{"0012"});
        EXPECT_EQ(CountsOf("0012"), Each(1));
        // Removes the case's own row before the next case, through EMP_ID for T_Roster and F_EmpID
        // elsewhere, so each case tests one table alone.
        Exec(QStringLiteral("delete from %1 where %2='0112'")
                 .arg(QString::fromLatin1(c.table),
                      c.table == QStringLiteral("T_Roster") ? "EMP_ID" : "F_EmpID"));
    }
}

// An employee another program stored as 'E04 ', whose swipes were filed under 'E04' (the runs name him: they
// cannot tell his rows): renumbering him to 'E04' takes those rows as his, told in the question, instead of
// refusing them as another person's.
TEST_F(References, AnEmployeeStoredWithABlankTakesTheRowsUnderHisNumberWithoutIt) {
    // 'E04 ' with a trailing blank is a different key from 'E04'. The two swipes lie one under
    // each, so the question reports 1 row moved and 1 row taken over.
    Exec("insert into T_Emp(F_EmpID,F_Name) values('E04 ','赵六')");
    Exec("insert into T_Trans(F_Date,F_Time,F_EmpID) values('2004-03-01','08:00','E04')");
    Exec("insert into T_Trans(F_Date,F_Time,F_EmpID) values('2004-03-02','08:00','E04 ')");
    grid::FlexGrid* g = OpenEmployees();
    // The only employee is the first data row.
    ClickRow(g, g->FixedRows());
    WithModal<frmEmpE>([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                       [&](frmEmpE* e) {
                           QApplication::setActiveWindow(e);
                           Retype(Box(e, "txtCode"), "E04");
                           boxes.Answer(ui::vbYes);
                           QTest::keyClick(Box(e, "txtCode"), Qt::Key_F2);
                           // An editor still visible after F2 means the save was refused; the test
                           // records the failure and leaves without saving so the modal can end.
                           if (e->isVisible()) {
                               ADD_FAILURE() << "the save was refused";
                               boxes.Answer(ui::vbNo);
                               QTest::keyClick(Box(e, "txtCode"), Qt::Key_Escape);
                           }
                       });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(
        boxes.Last().prompt,
        "员工编号将由“E04 ”改为“E04”。\r\n\r\n该员工已有的1条刷卡、请假、出差、加班、外勤、考勤和排班记录将"
        "一并改为新编号。编号“E04”下已有的1条记录将算作该员工的记录。是否继续？");
    // quote() shows each stored value with its quotes, so a trailing blank left behind would read
    // 'E04 '.
    EXPECT_EQ(Seen("select quote(F_EmpID) from T_Emp"), QStringList{"'E04'"});
    EXPECT_EQ(Seen("select quote(F_EmpID) from T_Trans order by F_Date"), (QStringList{"'E04'", "'E04'"}));
}

// The employee list deletes only employees nothing refers to; the others stay with their records, told in one
// message.
TEST_F(References, AnEmployeeWithRecordsIsNotDeleted) {
    // 001 has a swipe and 003 a roster row; only 002 is referred to by nothing.
    Exec("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('001','张三','A')");
    Exec("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('002','李四','A')");
    Exec("insert into T_Emp(F_EmpID,F_Name,F_Dept) values('003','王五','A')");
    Exec("insert into T_Trans(F_Date,F_Time,F_EmpID) values('2004-03-01','08:00','001')");
    Exec("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,EMP_ID) values(1,'200403','4','003')");
    grid::FlexGrid* g = OpenEmployees();
    // A click on row 1 and a Shift+click on row 3 select rows 1 to 3 as a block.
    ClickRow(g, 1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      g->visualRect(g->model()->index(g->Model()->ToViewRow(3), 0)).center());
    // Row and RowSel can come in either order, so their minimum and maximum are compared.
    ASSERT_EQ(std::min(g->Row(), g->RowSel()), 1);
    ASSERT_EQ(std::max(g->Row(), g->RowSel()), 3);
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    // The confirmation comes first, then one summary: 1 deleted and 2 kept, listed as 003 before
    // 001.
    const QStringList prompts = boxes.Prompts();
    // One message for the block, naming the employees kept.
    EXPECT_EQ(prompts,
              (QStringList{"数据删除不能恢复，您真的要删除所选的数据吗?",
                           "已删除 1 条记录。\r\n\r\n2 条记录在被系统使用，不能删除：003 王五、001 张三。"}));
    EXPECT_EQ(Seen("select F_EmpID from T_Emp order by F_EmpID"), (QStringList{"001", "003"}));
    // The swipe still belongs to 001, so nothing was removed along with the refused employees.
    EXPECT_EQ(Seen("select F_EmpID from T_Trans"), QStringList{"001"});
    EXPECT_EQ(GridRows(g, 0), (QStringList{"001", "003"}));
}

TEST_F(References, AShiftThatARosterOrPlanNamesIsNotDeleted) {
    // F is named nowhere. N is named in lower case by a roster day ('n'), and M by a weekly plan's
    // Tuesday, so the in-use check ignores case and looks at plan days as well as roster days.
    for (const char* s : {"F", "M", "N"})
        Exec(QStringLiteral("insert into T_Shift(F_Name) values('%1')").arg(s));
    Exec("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,F_D15) values(1,'200403','1','n')");
    Exec("insert into T_PBSet(F_Name,F_Type,F_Tue) values('周计划','周','M')");
    grid::FlexGrid* g = OpenShifts();
    for (const char* s : {"F", "M", "N"}) {
        SCOPED_TRACE(s);
        boxes.Clear();
        ClickRow(g, RowOf(g, s));
        QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
        // F gets only the confirmation; M and N each get the confirmation and then the in-use
        // message.
        ASSERT_EQ(boxes.Count(), *s == 'F' ? 1 : 2);
        EXPECT_EQ(boxes.Last().prompt,
                  *s == 'F' ? QString("数据删除不能恢复，您真的要删除所选的数据吗?") : QString(kInUse));
    }
    EXPECT_EQ(Seen("select F_Name from T_Shift order by F_Name"), (QStringList{"M", "N"}));
    EXPECT_EQ(GridRows(g, 0), (QStringList{"M", "N"}));
}

// The shift editor renames the row; the roster and plan days follow, a day's record keeps what it
// recorded.
TEST_F(References, ARenamedShiftIsRenamedInRosterAndPlanDays) {
    // Roster days F_D1 and F_D31 name N and F_D3 names NN. Only the exact name changes, so NN
    // stays. The T_KQ row records a day and keeps 'N'.
    Exec("insert into T_Shift(F_Name,F_Use1,F_In1_H,F_Out1_H) values('N',1,8,17)");
    Exec("insert into T_Shift(F_Name) values('NN')");
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,F_D1,F_D3,F_D31) "
        "values(1,'200403','1','N','NN','N')");
    Exec("insert into T_PBSet(F_Name,F_Type,F_Mon,F_D2,F_Sun) values('P','周','N','N','公休')");
    Exec("insert into T_KQ(F_EmpID,F_Date,F_Shift) values('E1','2004-03-01','N')");
    grid::FlexGrid* g = OpenShifts();
    ClickRow(g, RowOf(g, "N"));
    WithModal<frmShfE>([&] { QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier); },
                       [&](frmShfE* e) {
                           QApplication::setActiveWindow(e);
                           RetypeText(Box(e, "txtName"), "夜");
                           QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                       });
    // The rename asks nothing.
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Seen("select F_Name from T_Shift order by F_Name"), (QStringList{"NN", "夜"}));
    // F_D2 was never set, so it reads empty between the bars.
    EXPECT_EQ(Seen("select F_D1,F_D2,F_D3,F_D31 from T_Roster"), QStringList{"夜||NN|夜"});
    EXPECT_EQ(Seen("select F_Mon,F_D2,F_Sun from T_PBSet"), QStringList{"夜|夜|公休"});
    EXPECT_EQ(Seen("select F_Shift from T_KQ"), QStringList{"N"});
}

// A renamed code-list item is renamed wherever current data names it; the item keeps counting as in use.
TEST_F(References, ARenamedItemIsCarriedAndStaysInUse) {
    // Each C_ITEM_ constant is used as an index into `tables`, so that array's order has to follow
    // the constants. Every case seeds 旧名 and 旧名二, which share a prefix; 旧名二 must come through
    // unchanged.
    struct Case {
        int table;
        const char* seed;     // the referring row, naming "旧名"
        const char* look;     // what it names afterwards
        const char* history;  // a copy that keeps the old name
    } cases[] = {
        {C_ITEM_DEPT, "insert into T_Emp(F_EmpID,F_Dept) values('E1','旧名')", "select F_Dept from T_Emp",
         "insert into T_KQ(F_EmpID,F_Date,F_Dept) values('E1','2004-03-01','旧名')"},
        {C_ITEM_BCTYPE, "insert into T_Shift(F_Name,F_Type) values('S1','旧名')",
         "select F_Type from T_Shift", ""},
        {C_ITEM_ROSTCODE, "insert into T_Emp(F_EmpID,F_Shift) values('E1','旧名')",
         "select F_Shift from T_Emp", ""},
    };
    const char* tables[] = {"", "T_BCType", "T_Dept", "T_RostCode"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Exec(QStringLiteral("insert into %1(F_ID,F_Name) values(1,'旧名')").arg(tables[c.table]));
        Exec(QStringLiteral("insert into %1(F_ID,F_Name) values(2,'旧名二')").arg(tables[c.table]));
        Exec(c.seed);
        if (*c.history) Exec(c.history);
        grid::FlexGrid* g = OpenItems(c.table);
        boxes.Clear();
        // A double click on the item's row opens its editor.
        WithModal<frmItem>([&] { ClickRow(g, RowOf(g, "旧名"), true); },
                           [&](frmItem* e) {
                               QApplication::setActiveWindow(e);
                               RetypeText(Box(e, "txtName"), "新名");
                               QTest::keyClick(Box(e, "txtName"), Qt::Key_F2);
                           });
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Seen(c.look), QStringList{"新名"});
        if (*c.history) {
            EXPECT_EQ(Seen("select F_Dept from T_KQ"), QStringList{"旧名"});
        }
        // Still named, so still in use.
        ClickRow(g, RowOf(g, "新名"));
        Click(items.get(), "cmdDel");
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().prompt, kInUse);
        EXPECT_EQ(Seen(QStringLiteral("select F_ID,F_Name from %1 order by F_ID").arg(tables[c.table])),
                  (QStringList{"1|新名", "2|旧名二"}));
        // The window closes and the referring rows are cleared so the next case starts from its
        // own seeds only. The item tables need no clearing, as each case uses a different one.
        items.reset();
        Exec("delete from T_Emp");
        Exec("delete from T_Shift");
        Exec("delete from T_KQ");
    }
}

// Department rosters keep the department's id: the department stays while they do, so a department added
// later cannot take over its id and its rosters.
TEST_F(References, ADepartmentWithRostersIsNotDeleted) {
    // Roster 1 carries DEPT_ID 2 with ROST_TYPE '3'. Roster 2 carries DEPT_ID 1 with ROST_TYPE
    // '2', so only roster 1 counts for its department.
    Exec("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    Exec("insert into T_Dept(F_ID,F_Name) values(2,'夜班组')");
    Exec("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,F_D1) values(1,'200403','3',2,'N')");
    // A roster of another kind that holds the id by chance does not count.
    Exec(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,ROST_CODE) values(2,'200403','2',1,1)");
    grid::FlexGrid* g = OpenItems(C_ITEM_DEPT);
    for (const char* name : {"夜班组", "生产部"}) {
        SCOPED_TRACE(name);
        boxes.Clear();
        ClickRow(g, RowOf(g, name));
        Click(items.get(), "cmdDel");
        // 夜班组 (id 2) gets the confirmation and the in-use message; 生产部 (id 1) gets only the
        // confirmation and is deleted.
        EXPECT_EQ(boxes.Count(), QString(name) == "夜班组" ? 2 : 1);
        if (boxes.Count() == 2) {
            EXPECT_EQ(boxes.Last().prompt, kInUse);
        }
    }
    EXPECT_EQ(Seen("select F_ID,F_Name from T_Dept"), QStringList{"2|夜班组"});
    // Both rosters remain, including the one still holding the deleted id 1.
    EXPECT_EQ(Seen("select count(*) from T_Roster"), QStringList{"2"});
}
