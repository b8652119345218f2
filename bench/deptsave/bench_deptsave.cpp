// Overtime entered for a whole department: a department of 1,500 employees, entered from the overtime list
// (按部门增加) and saved with 保存关闭 on a real database file. Prints the time from the click to the editor
// closed with every row in the list, the wait window's texts, and checks that each employee holds exactly
// one record and the list shows them all.
// Usage: bench_deptsave [employees] (default 1500).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "BenchFolder.h"
#include "WaitPaints.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "registers/frmJBan.h"
#include "registers/frmJBanE.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"

namespace {

long Count(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, *gConn);
    return rs.Field(0).toLongLong();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    long long count = 0;
    if (!CountArgument(argc, argv, 1500, "employees", count)) return 2;
    const int employees = static_cast<int>(count);

    BenchFolder folder;
    folder.ConnectAsProgram();
    {
        ado::Transaction tx(*gConn);
        gConn->ExecuteNative(QStringLiteral("insert into T_Dept(F_ID,F_Name) values(1,'大部门')"));
        gConn->ExecuteNative(
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                           "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsRatifier) "
                           "select 'E'||substr('00000'||i,-5), '员工'||i, '大部门', i=1 from n")
                .arg(employees));
        tx.Commit();
    }

    int messages = 0;
    ui::SetMsgBoxHandler([&messages](const ui::MsgBoxCall& c) {
        ++messages;
        std::fprintf(stderr, "message: %s\n", c.prompt.toUtf8().constData());
        return ui::vbYes;
    });

    frmJBan list;
    list.resize(1000, 620);
    list.show();
    app.processEvents();
    double seconds = -1;
    testsupport::WaitPaints wait;
    // The editor is modal: it is filled in and saved once it shows.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<frmJBanE*>(QApplication::activeModalWidget());
        if (!editor) {
            std::fprintf(stderr, "the department editor did not open\n");
            return;
        }
        auto* dept = editor->findChild<QComboBox*>(QStringLiteral("cboDept"));
        dept->setCurrentIndex(dept->findText(QStringLiteral("大部门")));
        emit dept->activated(dept->currentIndex());
        editor->findChild<QLineEdit*>(QStringLiteral("txtHour"))->setText(QStringLiteral("2"));
        QElapsedTimer clock;
        clock.start();
        editor->findChild<QPushButton*>(QStringLiteral("cmdSaveClose"))->click();
        app.processEvents();
        seconds = clock.nsecsElapsed() / 1e9;
        if (editor->isVisible()) std::fprintf(stderr, "the editor stayed open\n");
    });
    list.findChild<QAction*>(QStringLiteral("BTN_ADDBYDEPT"))->trigger();

    const long stored = Count(QStringLiteral("select count(*) from T_JB"));
    const long once = Count(QStringLiteral("select count(distinct F_EmpID) from T_JB"));
    const int shown = list.Grid()->Rows() - list.Grid()->FixedRows();
    const bool agree = stored == employees && once == employees && shown == employees && messages == 0;
    std::printf("overtime by department, %d employees\n", employees);
    std::printf("  save and close:  %.3f s (%.3f ms an employee)\n", seconds, seconds * 1000 / employees);
    std::printf("  wait window: %s\n", wait.shown.join(QStringLiteral(" | ")).toUtf8().constData());
    std::printf("  afterwards: %ld records, %ld employees, %d rows in the list, %d message(s) -> %s\n",
                stored, once, shown, messages, agree ? "agree" : "DISAGREE");
    return agree && seconds >= 0 ? 0 : 1;
}
