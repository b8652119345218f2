// Block deletions of the register and reference lists at volume: the overtime register with 20,000 rows and
// the employee list with 2,000 employees (beside 20,000 swipes of others), each listed, the
// block selected and deleted through the delete button, on a real database file. Prints the time of each
// deletion, the longest stretch from the answered question to the end in which the wait window was not
// painted (nothing told, nothing moving), the wait window's progress texts, and checks that the database,
// the grid and the count agree afterwards.
// Usage: bench_deletions [overtime rows] [employees] (default 20000 2000).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>
#include <cstdlib>

#include "BenchFolder.h"
#include "PaintedWork.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "reference/frmEmp.h"
#include "registers/frmJBan.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"

namespace {

long Count(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, *gConn);
    return rs.Field(0).toLongLong();
}

// Deletes grid rows first..last of the shown list through its delete button; true when the database, the
// grid and the count agree afterwards and nothing but the question was asked.
bool DeleteBlock(QWidget& form, const char* what, int first, int last, const QString& countSql) {
    auto* grid = form.findChild<grid::FlexGrid*>(QStringLiteral("msfGrid"));
    auto* count = form.findChild<QLabel*>(QStringLiteral("lblCount"));
    const int before = grid->Rows() - grid->FixedRows();
    grid->SetRow(last);
    grid->SetRowSel(first);
    const PaintedWork deletion =
        TimePaintedWork([&] { form.findChild<QAction*>(QStringLiteral("BTN_DEL"))->trigger(); });
    const double deleted = deletion.seconds;
    const int messages = static_cast<int>(deletion.prompts.size());
    // Anything but the question is unexpected: shown for the record.
    for (qsizetype i = 1; i < deletion.prompts.size(); ++i)
        std::printf("  message: %s\n", deletion.prompts[i].toUtf8().constData());

    const long stored = Count(countSql);
    const int left = grid->Rows() - grid->FixedRows();
    const int block = last - first + 1;
    const bool agree =
        stored == left && left == before - block && count->text().toLong() == stored && messages == 1;
    std::printf("%s\n", what);
    std::printf("  delete a block of %d rows:  %.3f s (%.3f ms a row)\n", block, deleted,
                deleted * 1000 / block);
    std::printf("  longest stretch without the wait window painted: %.3f s\n", deletion.unpainted);
    std::printf("  wait window: %s\n", deletion.shown.join(QStringLiteral(" | ")).toUtf8().constData());
    std::printf("  afterwards: %ld stored, %d listed, count %s, %d message(s) -> %s\n", stored, left,
                count->text().toUtf8().constData(), messages, agree ? "agree" : "DISAGREE");
    return agree;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int overtime = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int employees = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (overtime < 1 || employees < 1) {
        std::fprintf(stderr, "overtime rows >= 1, employees >= 1\n");
        return 2;
    }

    BenchFolder folder;
    folder.ConnectAsProgram();

    // The employees to delete (N0000..) have no records; 200 others (E000..E199, no longer listed) swipe
    // and work overtime, so the check for an employee's records reads tables that hold rows.
    {
        ado::Transaction tx(*gConn);
        const auto fill = [&](QString sql, int rows) {
            sql.replace(QStringLiteral("{LAST}"), QString::number(rows - 1));
            gConn->ExecuteNative(sql);
        };
        fill(QStringLiteral(
                 "with recursive n(i) as (select 0 union all select i+1 from n where i<{LAST}) "
                 "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_Note) "
                 "select 'N'||substr('0000'||i,-4), '新员工'||i, '部门'||(i%20), 1, '备注'||i from n"),
             employees);
        fill(QStringLiteral(
                 "with recursive n(i) as (select 0 union all select i+1 from n where i<{LAST}) "
                 "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                 "select date('2026-01-01', '+' || (i/800) || ' days'), '08:00', 'C'||(i%200), '1', "
                 "'大门', 'E'||substr('000'||(i%200),-3), '员工'||(i%200), '部门'||(i%20) from n"),
             20000);
        fill(QStringLiteral(
                 "with recursive n(i) as (select 0 union all select i+1 from n where i<{LAST}) "
                 "insert into T_JB(F_EmpID,F_DateFr,F_DateTo,F_TimeFr,F_TimeTo,F_JBHours,F_Reason,"
                 "F_Ratify) select 'E'||substr('000'||(i%200),-3), date('2020-01-01', '+' || (i/200) "
                 "|| ' days'), date('2020-01-01', '+' || (i/200) || ' days'), '18:00', '20:00', 2, "
                 "'赶工'||i, '王经理' from n"),
             overtime);
        tx.Commit();
    }

    // The refresh's question is answered as the deletions' are.
    ui::SetMsgBoxHandler([](const ui::MsgBoxCall&) { return ui::vbYes; });
    bool ok = true;
    {
        frmJBan list;
        list.resize(1000, 620);
        list.show();
        app.processEvents();
        list.findChild<QAction*>(QStringLiteral("BTN_REFRESH"))->trigger();
        app.processEvents();
        auto* grid = list.Grid();
        ok = DeleteBlock(list, "overtime register", grid->FixedRows(), grid->Rows() - 1,
                         QStringLiteral("select count(*) from T_JB")) &&
             ok;
    }
    {
        frmEmp list;
        list.resize(1000, 620);
        list.show();
        app.processEvents();
        auto* grid = list.Grid();
        ok = DeleteBlock(list, "employee list", grid->FixedRows(), grid->Rows() - 1,
                         QStringLiteral("select count(*) from T_Emp")) &&
             ok;
    }
    return ok ? 0 : 1;
}
