// The accepted-swipe list at volume: opens it, lists 100,000 swipes through its refresh button and deletes
// a selected block of 99,990 of them through its delete button, on a real database file; a block as large as
// the list selects it whole (a period listed and deleted: 988000 988000).
// Prints the time of each step, the longest stretch of the deletion from the answered question to its end
// in which the wait window was not painted (nothing told, nothing moving), the wait window's progress
// texts, and checks that the database and the grid agree afterwards.
// Usage: bench_registers [rows] [block] (default 100000 99990).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchFolder.h"
#include "PaintedWork.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "registers/frmShua.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"

namespace {

long Count(ado::Connection& conn, const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, conn);
    return rs.Field(0).toLongLong();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int block = argc > 2 ? std::atoi(argv[2]) : 99990;
    if (rows < 2 || block < 1 || block > rows) {
        std::fprintf(stderr, "rows >= 2, 1 <= block <= rows\n");
        return 2;
    }

    BenchFolder folder;
    folder.ConnectAsProgram();

    // 200 employees swiping four times a day, as many days as the rows need.
    {
        ado::Transaction tx(*gConn);
        gConn->Execute(
            QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) "
                           "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                           "select date('2026-01-01', '+' || (i/800) || ' days'), "
                           "substr('0'||(7+(i%4)*3),-2)||':'||substr('0'||(i%60),-2), "
                           "'C'||(i/4%200), '1', '大门', 'E'||substr('000'||(i/4%200),-3), "
                           "'员工'||(i/4%200), '生产部' from n")
                .arg(rows - 1));
        tx.Commit();
    }

    // The refresh's question is answered as the deletion's is.
    ui::SetMsgBoxHandler([](const ui::MsgBoxCall&) { return ui::vbYes; });

    QElapsedTimer clock;
    clock.start();
    frmShua form;
    form.resize(1000, 620);
    form.show();
    app.processEvents();
    const double opened = clock.nsecsElapsed() / 1e9;

    auto* grid = form.findChild<grid::FlexGrid*>(QStringLiteral("msfGrid"));
    auto* count = form.findChild<QLabel*>(QStringLiteral("lblCount"));
    clock.restart();
    form.findChild<QAction*>(QStringLiteral("BTN_REFRESH"))->trigger();
    app.processEvents();
    const double listed = clock.nsecsElapsed() / 1e9;
    const int shown = grid->Rows() - grid->FixedRows();

    // A block in the middle (as far down as it can start), selected upwards as a drag from its last row
    // would.
    const int first = std::min(rows / 2, rows - block + 1);
    grid->SetRow(first + block - 1);
    grid->SetRowSel(first);
    const PaintedWork deletion =
        TimePaintedWork([&] { form.findChild<QAction*>(QStringLiteral("BTN_DEL"))->trigger(); });
    const double deleted = deletion.seconds;
    const int messages = static_cast<int>(deletion.prompts.size());

    const long stored = Count(*gConn, QStringLiteral("select count(*) from T_Trans"));
    // A list left without rows shows one blank row.
    const int left = form.HasRecord() ? grid->Rows() - grid->FixedRows() : 0;
    const bool agree = stored == left && count->text().toLong() == stored && messages == 1;
    std::printf("accepted-swipe list with %d swipes\n", rows);
    std::printf("  open the window:            %.3f s\n", opened);
    std::printf("  refresh (list %d rows):  %.3f s\n", shown, listed);
    std::printf("  delete a block of %d rows:  %.3f s (%.2f ms a row)\n", block, deleted,
                deleted * 1000 / block);
    std::printf(
        "  longest stretch of the deletion without the wait window painted: %.3f s, from %.3f s on\n",
        deletion.unpainted, deletion.unpaintedFrom);
    std::printf("  wait window painted %d times, %d of them over 0.15 s after the one before\n",
                deletion.frames, deletion.slow);
    std::printf("  wait window: %s\n", deletion.shown.join(QStringLiteral(" | ")).toUtf8().constData());
    std::printf("  afterwards: %ld stored, %d listed, count %s, %d message(s) -> %s\n", stored, left,
                count->text().toUtf8().constData(), messages, agree ? "agree" : "DISAGREE");
    return agree ? 0 : 1;
}
