#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "QueryTest.h"
#include "records/RecordFactory.h"
#include "shell/frmSql.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// Columns of the condition list.
enum { kName = 0, kShown = 1, kField = 2, kValue1 = 3, kValue2 = 4, kSql = 5 };

// A new dialog for one search, shown (not modal) and active, as the user sees it.
struct Builder {
    explicit Builder(int kind) {
        dlg.QueryKind = static_cast<int16_t>(kind);
        dlg.show();
        dlg.activateWindow();
        (void)QTest::qWaitForWindowActive(&dlg);
        fields = requireChild<grid::FlexGrid>(&dlg, "msfConItem");
        conditions = requireChild<grid::FlexGrid>(&dlg, "msfHad");
    }

    // Clicks the field with that caption in the field list.
    void Field(const QString& caption) {
        const auto [row, col] = CellOf(fields, caption);
        ASSERT_GE(row, 0) << caption.toStdString();
        ClickCell(fields, row, 0);
        ASSERT_EQ(requireChild<QLabel>(&dlg, "lblName")->text(), caption);
    }
    // Types into the text editor as the user does (entering the box, replacing its text), then leaves it
    // by clicking the field `leaveTo`, or with Enter when leaveTo is empty.
    void Type(const QString& boxName, const QString& text) {
        auto* box = requireChild<QLineEdit>(&dlg, boxName);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        TypeInto(box, text);
    }
    void TypeText(const QString& text, const QString& leaveTo = QString()) {
        Type("txtChar", text);
        if (leaveTo.isEmpty())
            QTest::keyClick(requireChild<QLineEdit>(&dlg, "txtChar"), Qt::Key_Return);
        else
            Field(leaveTo);
    }
    // The dates as the calendar buttons leave them in the boxes, then the boxes left.
    void Dates(const QString& start, const QString& end) {
        auto* s = requireChild<QLineEdit>(&dlg, "txtStartDate");
        auto* e = requireChild<QLineEdit>(&dlg, "txtEndDate");
        s->setFocus();
        s->setText(start);
        e->setFocus();
        e->setText(end);
        requireChild<QPushButton>(&dlg, "cmdClear")->setFocus();
    }
    void Choose(const QString& comboName, const QString& entry) {
        auto* combo = requireChild<QComboBox>(&dlg, comboName);
        const int i = combo->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    void Click(const QString& optionName) { requireChild<QRadioButton>(&dlg, optionName)->click(); }

    int Count() const { return conditions->Rows() - conditions->FixedRows(); }
    QString Cell(int condition, int col) const { return conditions->TextMatrix(condition + 1, col); }
    QStringList Sqls() const {
        QStringList l;
        for (int i = 0; i < Count(); ++i) l << Cell(i, kSql);
        return l;
    }
    void Execute() { requireChild<QPushButton>(&dlg, "cmdExecute")->click(); }

    frmSql dlg;
    grid::FlexGrid* fields;
    grid::FlexGrid* conditions;
};

// The list grid a caller hands to ExecSql: a header row and the columns of the kind's rows.
struct ListGrid {
    explicit ListGrid(int cols) {
        g.SetRows(1);
        g.SetFixedRows(1);
        g.SetCols(cols);
    }
    QStringList Column(int col) const {
        QStringList l;
        for (int r = 1; r < g.Rows(); ++r) l << g.TextMatrix(r, col);
        return l;
    }
    grid::FlexGrid g;
};

constexpr int kLeaveCols = 11;  // employee id, name, dates and times, hours, reason, approver, dept, id

}  // namespace

// Employees in three departments, one with a quote in the name, one department with a quote in its
// name, and sick-leave and daily records to search.
class QueryBuilder : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        Sql("insert into T_Dept (F_ID, F_Name) values (1, '生产部'), (2, '财务部'), (3, '研发''部')");
        Sql("insert into T_RostCode (F_ID, F_Name) values (7, 'A组'), (8, 'B组')");
        Sql("insert into T_Emp (F_EmpID, F_Name, F_Dept, F_IsRatifier) values "
            "('E001', '张三', '生产部', 0), ('E002', '张''明', '生产部', 0), ('E003', '李四', '财务部', 1), "
            "('E004', '王五', '研发''部', 1)");
        Sql("insert into T_BJ (F_ID, F_EmpID, F_DateFr, F_TimeFr, F_DateTo, F_TimeTo, F_Reason, F_Ratify, "
            "F_Hour) values "
            "(1, 'E001', '2024-05-03', '08:00', '2024-05-04', '17:00', '感冒', '李四', 8), "
            "(2, 'E002', '2024-05-10', '08:00', '2024-05-10', '12:00', '发烧', '李四', 4), "
            "(3, 'E003', '2024-05-12', '08:00', '2024-05-12', '17:00', '牙疼', '王五', 8), "
            "(4, 'E001', '2024-06-01', '08:00', '2024-06-01', '17:00', '感冒', '李四', 8), "
            "(5, 'E004', '2024-05-20', '08:00', '2024-05-20', '17:00', '头疼', '李四', 8)");
        Sql("insert into T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date) values "
            "('E001', '张三', '生产部', '上班', '2024-05-01'), ('E001', '张三', '生产部', '上班', "
            "'2024-05-02'), "
            "('E003', '李四', '财务部', '上班', '2024-05-01')");
    }
    int Rows(const QString& table) {
        ado::Recordset rs;
        rs.Open("select count(*) as n from " + table, conn);
        return rs.Field("n").toInt();
    }
};

// The user's whole path: a text "like", a date range picked from the calendar and a department, run
// through the searches by kind into the list's grid.
TEST_F(QueryBuilder, TextDateRangeAndDepartmentFindTheirRows) {
    Builder b(QK_BJ);
    b.Field("员工姓名");
    b.TypeText("张", "起始日期");

    auto pick = [](int y, int m, int d) {
        return [=](QWidget* w) {
            requireChild<QLineEdit>(w, "txtYear")->setText(QString::number(y));
            requireChild<QLineEdit>(w, "txtMonth")->setText(QString::number(m));
            auto* g = requireChild<grid::FlexGrid>(w, "msfGrid");
            const auto [row, col] = CellOf(g, QString::number(d));
            ClickCell(g, row, col);
            requireChild<QToolButton>(w, "ImgOk")->click();
        };
    };
    testsupport::ModalDriver calendar(pick(2024, 5, 1));
    calendar.Then(pick(2024, 5, 31));
    requireChild<QPushButton>(&b.dlg, "cmdStartDate")->click();
    requireChild<QPushButton>(&b.dlg, "cmdEndDate")->click();
    EXPECT_TRUE(calendar.Done());
    EXPECT_EQ(requireChild<QLineEdit>(&b.dlg, "txtStartDate")->text(), "2024-05-01");

    b.Field("部门");
    b.Choose("cboDept", "生产部");

    ASSERT_EQ(b.Count(), 3);
    EXPECT_EQ(b.Sqls(),
              QStringList({"F_EmpName Like '%张%'", "F_DateFr>='2024-05-01' and F_DateFr<='2024-05-31'",
                           "F_Dept='生产部'"}));
    EXPECT_EQ(b.Cell(0, kField), "F_EmpName");
    EXPECT_EQ(
        b.dlg.OutConditionSql(),
        QStringLiteral(
            "查询条件 {[员工姓名]类似 张...} 并且 {[起始日期]从2024-05-01到2024-05-31} 并且 {[部门]生产部}"));
    testsupport::SaveScreenshot(&b.dlg, "frmSql");

    b.Execute();
    EXPECT_TRUE(b.dlg.IsExecuted);
    EXPECT_FALSE(b.dlg.isVisible());
    ListGrid list(kLeaveCols);
    int32_t count = -1;
    b.dlg.ExecSql(&list.g, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list.g.Rows(), 3);
    EXPECT_EQ(list.g.Cols(), kLeaveCols);
    EXPECT_EQ(list.Column(0), QStringList({"E001", "E002"}));
    EXPECT_EQ(list.Column(2), QStringList({"2024-05-03", "2024-05-10"}));
}

// Whatever is typed is a value: a quote searches for a quote, and text made to look like SQL finds
// nothing and changes nothing.
TEST_F(QueryBuilder, TypedTextIsAlwaysAValue) {
    const struct {
        const char* typed;
        QStringList ids;
    } cases[] = {
        {"' OR 1=1 --", {}},   {"'; DROP TABLE T_BJ; --", {}},
        {"') or ('1'='1", {}}, {"%' OR 'a'='a", {}},  // pasted as it is, this would match every row
        {"张'", {"E002"}},     {"'明", {"E002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Builder b(QK_BJ);
        b.Field("员工姓名");
        b.TypeText(QString::fromUtf8(c.typed));
        ASSERT_EQ(b.Count(), 1);
        EXPECT_EQ(b.Cell(0, kShown), QStringLiteral("类似 ") + QString::fromUtf8(c.typed) + "...");
        b.Execute();
        ListGrid list(kLeaveCols);
        int32_t count = -1;
        b.dlg.ExecSql(&list.g, count);
        EXPECT_EQ(count, c.ids.size());
        EXPECT_EQ(list.Column(0), c.ids);
    }
    EXPECT_EQ(Rows("T_BJ"), 5);
    EXPECT_EQ(Rows("T_Emp"), 4);

    // A department and an approver with a quote in the name, a number with text after it: that is no
    // number (never its leading 8), so it makes no condition and running is refused, naming the field.
    Builder b(QK_BJ);
    b.Field("部门");
    b.Choose("cboDept", "研发'部");
    b.Field("每天统计小时数");
    b.Type("txtNumeric", "8 or 1=1");
    b.Click("optEqual");
    EXPECT_EQ(b.Sqls(), QStringList({"F_Dept='研发''部'"}));
    boxes.Clear();
    b.Execute();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("每天统计小时数的值“8 or 1=1”不是数字，请重新输入！"));
    EXPECT_FALSE(b.dlg.IsExecuted);
    EXPECT_TRUE(b.dlg.isVisible());
    b.Type("txtNumeric", "8");
    b.Execute();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(b.dlg.IsExecuted);
    EXPECT_EQ(b.Sqls(), QStringList({"F_Dept='研发''部'", "F_Hour=8"}));
    ListGrid list(kLeaveCols);
    int32_t count = 0;
    b.dlg.ExecSql(&list.g, count);
    EXPECT_EQ(list.Column(0), QStringList({"E004"}));

    // A date box holds only a date: anything else makes no condition.
    Builder d(QK_BJ);
    d.Field("起始日期");
    d.Dates("2024-05-01' or '1'='1", "");
    EXPECT_EQ(d.Count(), 0);
    d.Dates("2024-5-1", "2024-05-40");  // a bad end counts as none: the start date alone
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Cell(0, kSql), "F_DateFr>='2024-05-01' and F_DateFr<='2024-05-01'");
}

// A value typed with blanks at its ends (a full-width one from an input method, a no-break one) is looked for
// without them, as the editors store values: it finds what the value alone finds.
TEST_F(QueryBuilder, ATypedValueIsLookedForWithoutTheBlanksAtItsEnds) {
    const auto found = [](const QString& typed, QStringList* sqls) {
        Builder b(QK_BJ);
        b.Field("员工姓名");
        b.TypeText(typed);
        *sqls = b.Sqls();
        b.Execute();
        ListGrid list(kLeaveCols);
        int32_t count = -1;
        b.dlg.ExecSql(&list.g, count);
        return list.Column(0);
    };
    QStringList plainSql;
    const QStringList plain = found(QStringLiteral("张"), &plainSql);
    ASSERT_FALSE(plain.isEmpty());
    for (const QString& typed : {QStringLiteral("张\u3000"), QStringLiteral("\u00a0张 ")}) {
        SCOPED_TRACE(typed.toStdString());
        QStringList sqls;
        EXPECT_EQ(found(typed, &sqls), plain);
        EXPECT_EQ(sqls, plainSql);
    }
}

// The fragment and readable value of each field type, in the lists whose kind changes them.
TEST_F(QueryBuilder, EachFieldTypeComposesItsCondition) {
    {
        Builder b(QK_KQ);  // the daily records compare dates between '#' signs
        b.Field("日期");
        b.Dates("2024-05-01", "");
        ASSERT_EQ(b.Count(), 1);
        EXPECT_EQ(b.Cell(0, kShown), "从2024-05-01到2024-05-01");
        EXPECT_EQ(b.Cell(0, kSql), "F_Date>=#2024-05-01# and F_Date<=#2024-05-01#");
        b.Execute();
        ado::RecordsetPtr rs = b.dlg.ExecSqlWithRecord().value_or(nullptr);
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->RecordCount(), 2);
    }
    {
        Builder b(QK_ROSTER);  // rosters keep department and rotation-code ids
        Sql("insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, DEPT_ID, EMP_ID, ROST_CODE) values "
            "(1, '202405', '3', 1, '', 0), (2, '202405', '3', 2, '', 0), (3, '202405', '2', 0, '', 7)");
        b.Field("部门");
        b.Choose("cboDept", "生产部");
        b.Field("排班方式");
        b.Choose("cboRostType", "按部门排班");
        b.Field("轮值组合编号");
        b.Choose("cboRostCode", "A组");
        EXPECT_EQ(b.Sqls(), QStringList({"DEPT_ID=1", "ROST_TYPE='3'", "ROST_CODE=7"}));
        b.Choose("cboRostCode", "全部轮值组合编号");  // the all-entry removes the condition
        EXPECT_EQ(b.dlg.OutConditionSql(),
                  QStringLiteral("查询条件 {[部门]生产部} 并且 {[排班方式]按部门排班}"));
        b.Execute();
        ListGrid list(41);
        int32_t count = 0;
        b.dlg.ExecSql(&list.g, count);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(list.Column(36), QStringList({"1"}));  // ROSTER_NUM
    }
    {
        Builder b(QK_JB);
        b.Field("是否复核刷卡");
        b.Click("optBoolYes");
        EXPECT_EQ(b.Sqls(), QStringList({"F_KQCheck=1"}));
        EXPECT_EQ(b.Cell(0, kShown), "为真");
        b.Click("optBoolNo");
        EXPECT_EQ(b.Sqls(), QStringList({"F_KQCheck=0"}));
        b.Click("optBoolAll");
        EXPECT_EQ(b.Count(), 0);
        b.Field("批准人");
        b.Choose("cboRatify", "李四");
        EXPECT_EQ(b.Sqls(), QStringList({"F_Ratify='李四'"}));
    }
    {
        Builder b(QK_BJ);
        b.Field("每天统计小时数");
        b.Click("optEqual");  // empty box: 0
        EXPECT_EQ(b.Sqls(), QStringList({"F_Hour=0"}));
        b.Type("txtNumeric", "8");
        b.Field("员工编号");  // leaving the box
        EXPECT_EQ(b.Sqls(), QStringList({"F_Hour=8"}));
        EXPECT_EQ(b.Cell(0, kShown), "=8");
        b.Field("每天统计小时数");
        b.Type("txtNumeric", "7.50");
        b.Click("optMoreThan");
        EXPECT_EQ(b.Sqls(), QStringList({"F_Hour>7.5"}));
        b.Click("optNumAll");
        EXPECT_EQ(b.Count(), 0);
        b.Click("optNumAll");  // "任意值" without a condition changes nothing
        EXPECT_EQ(b.Count(), 0);
    }
}

// Conditions belong to the field whose editor was entered; re-showing a field's editor leaves its
// condition as it is; clearing a text removes only its own row.
TEST_F(QueryBuilder, ConditionsStayWithTheirFields) {
    Builder b(QK_BJ);
    b.Field("员工编号");
    b.TypeText("E00", "员工姓名");  // left by clicking another field: stored for 员工编号
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.Cell(0, kName), "员工编号");
    EXPECT_EQ(b.Cell(0, kSql), "F_EmpID Like '%E00%'");
    EXPECT_EQ(requireChild<QLineEdit>(&b.dlg, "txtChar")->text(), "");  // 员工姓名 has none of its own
    b.TypeText("张");
    b.Field("部门");
    b.Choose("cboDept", "财务部");
    b.Field("每天统计小时数");
    b.Type("txtNumeric", "4");
    b.Click("optLessThan");
    const QStringList before = b.Sqls();
    ASSERT_EQ(before.size(), 4);

    // Each field shows its own condition again, and showing it changes nothing.
    b.Field("员工编号");
    EXPECT_EQ(requireChild<QLineEdit>(&b.dlg, "txtChar")->text(), "E00");
    b.Field("部门");
    EXPECT_EQ(requireChild<QComboBox>(&b.dlg, "cboDept")->currentText(), "财务部");
    b.Field("每天统计小时数");
    EXPECT_TRUE(requireChild<QRadioButton>(&b.dlg, "optLessThan")->isChecked());
    EXPECT_EQ(requireChild<QLineEdit>(&b.dlg, "txtNumeric")->text(), "4");
    b.Field("起始日期");  // a field without a condition: empty editor
    EXPECT_EQ(requireChild<QLineEdit>(&b.dlg, "txtStartDate")->text(), "");
    EXPECT_EQ(b.Sqls(), before);
    // Only the shown editor's frame is in sight.
    EXPECT_TRUE(requireChild<QWidget>(&b.dlg, "fraDate")->isVisible());
    EXPECT_FALSE(requireChild<QWidget>(&b.dlg, "fraChar")->isVisible());

    // Clearing 员工姓名's text removes that row only; the others keep their order.
    b.Field("员工姓名");
    b.TypeText("", "员工编号");
    EXPECT_EQ(b.Sqls(), QStringList({before[0], before[2], before[3]}));

    // F4 clears every condition; the editor keeps what it shows.
    QTest::keyClick(b.fields, Qt::Key_F4);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.conditions->Rows(), 1);
    EXPECT_EQ(b.dlg.OutConditionSql(), QStringLiteral("查询条件 "));
    EXPECT_EQ(requireChild<QLineEdit>(&b.dlg, "txtChar")->text(), "E00");

    // F5 executes with what is typed into the focused editor.
    b.Type("txtChar", "E001");
    QTest::keyClick(requireChild<QLineEdit>(&b.dlg, "txtChar"), Qt::Key_F5);
    EXPECT_TRUE(b.dlg.IsExecuted);
    EXPECT_FALSE(b.dlg.isVisible());
    EXPECT_EQ(b.Sqls(), QStringList({"F_EmpID Like '%E001%'"}));
}

TEST_F(QueryBuilder, WithoutConditionsExecuteLeavesTheCallersGridAlone) {
    Builder b(QK_BJ);
    requireChild<QPushButton>(&b.dlg, "cmdClose")->click();
    EXPECT_FALSE(b.dlg.IsExecuted);
    b.dlg.show();
    b.Execute();
    EXPECT_TRUE(b.dlg.IsExecuted);
    EXPECT_EQ(b.dlg.OutConditionSql(), QStringLiteral("查询条件 "));
    ListGrid list(kLeaveCols);
    list.g.SetRows(3);
    list.g.SetTextMatrix(1, 0, "kept");
    int32_t count = 42;
    b.dlg.ExecSql(&list.g, count);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(list.g.Rows(), 3);
    EXPECT_EQ(list.g.TextMatrix(1, 0), "kept");
    const auto rs = b.dlg.ExecSqlWithRecord();
    ASSERT_TRUE(rs.has_value());
    EXPECT_EQ(*rs, nullptr);
}

// Every kind offers exactly the fields its record class lists, and the lookup lists of its fields.
TEST_F(QueryBuilder, EveryKindOffersItsClassFieldsAndLists) {
    const QStringList depts = {"全部部门", "财务部", "生产部", "研发'部"};
    for (int kind = 0; kind <= 13; ++kind) {
        SCOPED_TRACE(kind);
        Builder b(kind);
        SQLFieldArray expected;
        if (auto record = CreateRecordOfKind(static_cast<eQUERY_KIND>(kind))) record->GetSQLField(expected);
        ASSERT_EQ(b.fields->Rows(), static_cast<int>(expected.size()));
        for (int i = 0; i < b.fields->Rows(); ++i) {
            EXPECT_EQ(b.fields->TextMatrix(i, 0), expected[i].ShowName);
            EXPECT_EQ(b.fields->TextMatrix(i, 1), expected[i].FieldName);
            EXPECT_EQ(b.fields->TextMatrix(i, 2), QString::number(expected[i].FieldType));
        }
        if (!expected.empty()) {
            EXPECT_EQ(requireChild<QLabel>(&b.dlg, "lblName")->text(), expected[0].ShowName);
        }

        auto texts = [&](const char* name) {
            QStringList l;
            auto* c = requireChild<QComboBox>(&b.dlg, name);
            for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
            return l;
        };
        const bool leave = kind >= QK_BJ && kind <= QK_WQ;
        const bool withDept = leave || (kind >= QK_TRANS && kind <= QK_MTJ) || kind == QK_ROSTER;
        EXPECT_EQ(texts("cboDept"), withDept ? depts : QStringList());
        EXPECT_EQ(texts("cboRatify"), leave ? QStringList({"全部批准人", "李四", "王五"}) : QStringList());
        EXPECT_EQ(texts("cboRostCode"),
                  kind == QK_ROSTER ? QStringList({"全部轮值组合编号", "A组", "B组"}) : QStringList());
        EXPECT_EQ(texts("cboRostType").size(), kind == QK_ROSTER ? 5 : 0);
    }
}

// The calling order of the lists: a new dialog, QueryKind, the modal show, then IsExecuted, the readable
// condition and the search.
TEST_F(QueryBuilder, ModalDialogHandsBackItsConditionAndSearch) {
    frmSql dlg;
    dlg.QueryKind = QK_BJ;
    testsupport::ModalDriver user([](QWidget* w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* box = requireChild<QLineEdit>(w, "txtChar");  // the first field, 员工编号
        QTest::mouseClick(box, Qt::LeftButton);
        TypeInto(box, "E003");
        QTest::mouseClick(requireChild<QPushButton>(w, "cmdExecute"), Qt::LeftButton);
    });
    dlg.exec();
    EXPECT_TRUE(user.Done());
    ASSERT_TRUE(dlg.IsExecuted);
    EXPECT_EQ(dlg.OutConditionSql(), QStringLiteral("查询条件 {[员工编号]类似 E003...}"));
    ListGrid list(kLeaveCols);
    int32_t count = 0;
    dlg.ExecSql(&list.g, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list.Column(1), QStringList({"李四"}));

    // Typed, then the window closed: not executed.
    frmSql closed;
    closed.QueryKind = QK_BJ;
    testsupport::ModalDriver leave([](QWidget* w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* box = requireChild<QLineEdit>(w, "txtChar");
        QTest::mouseClick(box, Qt::LeftButton);
        TypeInto(box, "E003");
        w->close();
    });
    closed.exec();
    EXPECT_TRUE(leave.Done());
    EXPECT_FALSE(closed.IsExecuted);
}
