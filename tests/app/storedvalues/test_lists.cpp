// Every list window over a table, with one value of one of its rows stored as another program would: the
// list shows every row it showed before, nothing ends the program, and the odd value is shown as stored or
// named (its column told), never shown as something else without a word.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "OddValues.h"
#include "SettledTest.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmIList.h"
#include "reference/frmShf.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmLog.h"
#include "registers/frmLost.h"
#include "registers/frmShua.h"
#include "registers/frmWQin.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "shell/modForms.h"
#include "terminals/frmKQJ.h"
#include "ui/Application.h"

using oddvalues::Odd;

namespace {

// A list window and the row of its table the odd value goes into.
struct ListRow {
    const char* table;
    const char* row;
    const char* list;
    std::function<QWidget*()> open;
};

const std::vector<ListRow>& ListRows() {
    static const std::vector<ListRow> rows = {
        {"T_Emp", "F_EmpID='E01'", "员工资料", [] { return new frmEmp; }},
        {"T_Dept", "F_ID=1", "部门", [] { return Items(C_ITEM_DEPT); }},
        {"T_BCType", "F_ID=1", "班次类型", [] { return Items(C_ITEM_BCTYPE); }},
        {"T_RostCode", "F_ID=1", "轮值组合", [] { return Items(C_ITEM_ROSTCODE); }},
        {"T_Holiday", "F_ID=1", "假期", [] { return new frmHol; }},
        {"T_Shift", "F_Name='白班'", "班次", [] { return new frmShf; }},
        {"T_PBSet", "F_Name='P月'", "排班计划", [] { return new frmPlan; }},
        {"T_Roster", "ROSTER_NUM=9", "排班管理", [] { return new frmRostB; }},
        {"T_KQJ", "F_Name='Gate一'", "考勤机", [] { return new frmKQJ; }},
        {"T_SJ", "F_ID=1", "事假", [] { return Leave(QK_SJ); }},
        {"T_BJ", "F_ID=1", "病假", [] { return Leave(QK_BJ); }},
        {"T_XJ", "F_ID=1", "休假", [] { return Leave(QK_XJ); }},
        {"T_CC", "F_ID=1", "出差", [] { return Leave(QK_CC); }},
        {"T_JB", "F_ID=2", "加班", [] { return new frmJBan; }},
        {"T_WQ", "F_ID=1", "外勤", [] { return new frmWQin; }},
        {"T_Trans", "F_EmpID='E01' and F_Date='2004-03-02' and F_Time='08:07'", "刷卡记录",
         [] { return new frmShua; }},
        {"T_TransLost", "F_ID=1", "异常刷卡记录", [] { return new frmLost; }},
        {"T_Log", "F_Operator='Admin'", "采集日志", [] { return new frmLog; }},
        {"T_KQ", "F_EmpID='E01' and F_Date='2004-03-02'", "考勤明细", [] { return new frmKQ; }},
        {"T_MTJ", "F_EmpID='E01'", "月统计", [] { return new frmMTJ; }},
    };
    return rows;
}

struct ListCase {
    int row;  // in ListRows()
    oddvalues::Kind kind;
};

std::vector<ListCase> ListCases() {
    std::vector<ListCase> out;
    for (int i = 0; i < int(ListRows().size()); ++i)
        for (const oddvalues::Kind k : oddvalues::KindsOfTable(QString::fromLatin1(ListRows()[i].table)))
            out.push_back(ListCase{i, k});
    return out;
}

// What a list showed: its cells, and its data rows.
struct Shown {
    QStringList cells;
    QStringList told;  // the messages shown meanwhile
    int rows = 0;
};

// Whether a cell shows the value as stored: the same text (blanks at the ends cannot be seen), or the same
// number written as the list writes numbers.
bool ShowsAsStored(const QString& cell, const QVariant& value) {
    if (value.isNull()) return false;
    const QString v = value.toString();
    if (cell.trimmed() == v.trimmed()) return true;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double) {
        bool ok = false;
        const double d = cell.trimmed().toDouble(&ok);
        return ok && d == value.toDouble();
    }
    return false;
}

// A plain value of the column's kind that no other cell of the fixture shows: a list that shows the column
// shows it.
QVariant Marker(const oddvalues::Column& c) {
    if (c.type == "TINYINT") return QVariant(qlonglong(123));
    if (c.IsNumber()) return QVariant(qlonglong(4321));
    if (c.IsDate()) return QVariant(QStringLiteral("2004-07-09"));
    if (c.IsTime()) return QVariant(QStringLiteral("07:09"));
    if (c.IsMonth()) return QVariant(QStringLiteral("200407"));
    return QVariant(QStringLiteral("Qz7").left(c.width > 0 ? c.width : 3));
}

class ListReaders : public StoredValuesTest, public ::testing::WithParamInterface<ListCase> {
protected:
    const ListRow& At() const { return ListRows()[GetParam().row]; }

    // Opens the list, fills it as the user does (a list that shows nothing until 刷新 asks whether to
    // show every record: yes), and reads what it shows.
    Shown Show() {
        // Boxes of this showing alone: the question whether to show every record answered yes.
        testsupport::MsgBoxRecorder rec;
        grid::FlexGrid* grid = nullptr;
        const std::unique_ptr<QWidget> list = FilledList(At().open, rec, grid);
        if (!grid) return {};
        Shown out;
        for (const ui::MsgBoxCall& c : rec.Calls()) out.told << c.prompt;
        out.rows = grid->Rows() - grid->FixedRows();
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            for (int c = 0; c < grid->Cols(); ++c) out.cells << grid->TextMatrix(r, c);
        list->close();
        return out;
    }
};

TEST_P(ListReaders, AnOddValueIsListedAsStoredOrNamed) {
    const ListRow& at = At();
    const QString table = QString::fromLatin1(at.table);
    SCOPED_TRACE(at.list);
    const Shown before = Show();
    ASSERT_GT(before.rows, 0) << "the list shows nothing";
    EXPECT_EQ(before.told.filter("读取数据未成功"), QStringList{});

    ado::Recordset stored;
    stored.Open(QStringLiteral("select * from %1 where %2").arg(table, QString::fromUtf8(at.row)), conn);
    ASSERT_FALSE(stored.Eof());
    const std::vector<Odd> odds =
        oddvalues::OddsOfRow(conn, table, QString::fromUtf8(at.row), {}, {GetParam().kind});
    QStringList faults;
    int shownColumns = 0;
    std::map<QString, bool> displayed;  // by column: whether the list shows the column's value as stored
    for (const Odd& odd : odds) {
        const QVariant original = stored.Field(odd.column.name);
        // Whether the list shows this column at all, as a value: a plain value stored there is listed.
        auto known = displayed.find(odd.column.name);
        if (known == displayed.end()) {
            const Odd probe{odd.column, odd.kind, Marker(odd.column)};
            Restore();
            oddvalues::Store(folder->DbPath(), probe, QString::fromUtf8(at.row));
            const Shown shown = Show();
            known = displayed
                        .emplace(odd.column.name,
                                 std::any_of(shown.cells.begin(), shown.cells.end(),
                                             [&](const QString& c) { return ShowsAsStored(c, probe.value); }))
                        .first;
        }
        if (!known->second) continue;
        ++shownColumns;
        Restore();
        oddvalues::Store(folder->DbPath(), odd, QString::fromUtf8(at.row));
        const Shown after = Show();
        const QString told = after.told.join('\n');
        if (told.contains(ui::UnhandledText(QString()).section(QStringLiteral("（"), 0, 0)))
            faults << odd.Name() + ": an exception escaped: " + told;
        if (after.rows != before.rows)
            faults << odd.Name() +
                          QStringLiteral(": %1 rows listed instead of %2").arg(after.rows).arg(before.rows);
        const bool named = told.contains(odd.column.name);
        bool shown = false;
        if (odd.value.isNull()) {
            // Shown as stored (empty): one cell fewer holds the old value (an empty one stays empty).
            const auto holding = [&](const Shown& s) {
                return std::count_if(s.cells.begin(), s.cells.end(),
                                     [&](const QString& c) { return ShowsAsStored(c, original); });
            };
            shown = original.toString().trimmed().isEmpty() || holding(after) < holding(before);
        } else {
            shown = std::any_of(after.cells.begin(), after.cells.end(),
                                [&](const QString& c) { return ShowsAsStored(c, odd.value); });
        }
        if (!shown && !named)
            faults << odd.Name() + ": neither listed as stored nor named" +
                          (told.isEmpty() ? QString() : "; told: " + told);
    }
    EXPECT_TRUE(faults.isEmpty()) << odds.size() << " odd values, " << shownColumns
                                  << " of them in shown columns, " << faults.size() << " faults:\n"
                                  << faults.join('\n').toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<ListCase>& info) {
    return QStringLiteral("%1_%2")
        .arg(QString::fromLatin1(ListRows()[info.param.row].table), oddvalues::KindTag(info.param.kind))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryList, ListReaders, ::testing::ValuesIn(ListCases()), CaseName);

}  // namespace
