// The daily-record list and the monthly list at volume: 2,000 employees with a month of daily records
// (62,000 rows) and 31 months of monthly rows (62,000 rows), each listed through its refresh button, all
// selected and deleted through its delete button, on a real database file. Prints the time of each step
// (wall clock, and the processor time of the program's thread, which a busy machine does not stretch), the
// wait window's progress texts, the longest stretch from the answered question to the end in which the
// wait window was not painted (nothing told, nothing moving), and checks that the database and the grid
// agree afterwards.
// The refresh is timed the same way: its longest stretch from the answered question to the filled grid in
// which the wait window was not painted, into the empty list and again over the full one; and so is
// closing the window while it lists every row, from the start. The refresh over the full list runs while
// the grids' releasing thread is held busy, which shows whether the rows it replaced were freed on the
// window thread (they were when a cell of theirs is free before that thread is let go). The program's
// resident memory is shown as the lists are filled and after they are closed and their rows freed.
// Each full list is also previewed once before its report has a layout in the settings file: the time until
// the preview shows, and the longest stretch in which the window thread did not come round to paint (a
// timer on it probes every 10 ms meanwhile).
// After each close the program is left to itself for 10 s (its timers, the freeing of the rows and the
// giving back of their memory later on), while a small window asks to be repainted every 10 ms: the
// longest stretch without a paint of it is how long the user would have seen the program stand still.
// The list emptied by the deletion is closed the same way, and the resident memory shown afterwards.
// Before any list is closed, each list is filled once and printed with 打印 (its report without a layout
// yet): the time until the printer's file would be asked for (the choice is cancelled there), the longest
// stretch meanwhile in which no window was painted (a small window asks to be repainted every 10 ms), and
// where the window thread spent its time meanwhile: in the system (giving memory back to it, madvise, is
// counted there) or in the program's own code.
// Each full list is refreshed three times in a row, and the resident memory shown after each refresh.
// Usage: bench_calclists [employees] [days] [close] (default 2000 31; 2000 304 lists 608,000 daily rows;
// with "close", each list is only listed and closed).
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "BenchFolder.h"
#include "PaintedWork.h"
#include "ResidentMemory.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "calc/frmKQ.h"
#include "calc/frmMTJ.h"
#include "grid/FlexGrid.h"
#include "library/DrawSurface.h"
#include "library/PrinterChoice.h"
#include "library/frmPrint.h"
#include "shell/frmMsg.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"

namespace {

using testsupport::ResidentMb;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits until the grids' releasing thread has freed everything handed to it and given the memory back
// (which the window thread asks it for once no wait runs).
void WaitForReleases() {
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    if (!releaser) return;
    releaser->waitForDone();
    QApplication::processEvents();
    releaser->waitForDone();
}

// The longest stretch, in seconds, of the next `ms` milliseconds in which a small window that asks to be
// repainted every 10 ms was not painted, while the window thread goes on with whatever comes meanwhile.
double LongestUnpaintedWhileIdle(int ms) {
    struct Probe : QWidget {
        QElapsedTimer clock;
        std::vector<qint64> paintedAt;
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(rect(), paintedAt.size() % 2 ? Qt::white : Qt::gray);
            paintedAt.push_back(clock.elapsed());
        }
    } probe;
    probe.resize(40, 40);
    probe.show();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &probe, [&probe] { probe.update(); });
    probe.clock.start();
    tick.start(10);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 end = probe.clock.elapsed();
    qint64 longest = 0, last = 0;
    for (qint64 at : probe.paintedAt) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return static_cast<double>(std::max(longest, end - last)) / 1e3;
}

long Count(ado::Connection& conn, const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, conn);
    return rs.Field(0).toLongLong();
}

// The settings file of a new program folder: no layout of any report in it.
void ForgetLayouts() {
    QFile ini(IniFilePath());
    if (ini.open(QIODevice::WriteOnly)) ini.write("[QUELVIXSET]\r\nPORTCOM=0\r\n");
}

// Every paint of any window while it lives, on a clock started with it.
struct PaintsSeen : QObject {
    QElapsedTimer clock;
    std::vector<qint64> at;
    PaintsSeen() {
        clock.start();
        qApp->installEventFilter(this);
    }
    ~PaintsSeen() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) at.push_back(clock.elapsed());
        return false;
    }
    // The longest time from `from` to `to` in which nothing was painted.
    qint64 LongestWithout(qint64 from, qint64 to) const {
        std::vector<qint64> seen = at;
        std::sort(seen.begin(), seen.end());
        qint64 last = from, longest = 0;
        for (const qint64 t : seen) {
            if (t < from || t > to) continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, to - last);
    }
};

// The first preview of the listed window, its report without a layout yet: seconds until the preview
// shows, and the longest stretch meanwhile in which neither a window was painted nor a timer probing every
// 10 ms on the window thread ran. The preview is closed as soon as it shows; -1 when it never did.
struct FirstPreview {
    double seconds = -1;
    double unpainted = 0;
};

FirstPreview PreviewFirst(CalcListWindow& form) {
    ForgetLayouts();
    FirstPreview out;
    PaintsSeen paints;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The window thread came round to its timers: it would have painted.
        paints.at.push_back(paints.clock.elapsed());
        if (out.seconds >= 0) return;
        auto* window = qobject_cast<frmPrint*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            out.seconds = static_cast<double>(paints.clock.nsecsElapsed()) / 1e9;
            window->hide();
        }
    });
    const ui::MsgBoxHandler before = ui::SetMsgBoxHandler([](const ui::MsgBoxCall& call) {
        std::printf("  message during the preview: %s\n", call.prompt.toUtf8().constData());
        return ui::vbOK;
    });
    const qint64 start = paints.clock.elapsed();
    probe.start();
    form.findChild<QAction*>(QStringLiteral("BTN_PREVIEW"))->trigger();
    const qint64 end = paints.clock.elapsed();
    probe.stop();
    ui::SetMsgBoxHandler(before);
    out.unpainted = static_cast<double>(paints.LongestWithout(start, end)) / 1e3;
    return out;
}

// The processor time of the calling thread so far, in the system and in its own code, seconds.
struct ThreadTimes {
    double system = 0, own = 0;
};
ThreadTimes TimesOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_stime), seconds(usage.ru_utime)};
}

// The first printout of a list just filled, its report without a layout yet: seconds from the click on
// 打印 until the printer's file would be asked for (the choice is cancelled), the longest stretch meanwhile
// in which no window was painted, and the window thread's processor time meanwhile.
struct FirstPrintout {
    double seconds = -1;
    double unpainted = 0;
    ThreadTimes spent;
};

FirstPrintout PrintFirst(CalcListWindow& form) {
    ForgetLayouts();
    // Asks to be repainted every 10 ms: painted whenever the window thread comes round to it.
    struct Probe : QWidget {
        int n = 0;
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(rect(), ++n % 2 ? Qt::white : Qt::gray);
        }
    } probe;
    probe.resize(40, 40);
    probe.show();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &probe, [&probe] { probe.update(); });
    tick.start(10);
    QApplication::processEvents();

    FirstPrintout out;
    PaintsSeen paints;
    qint64 asked = -1;
    ThreadTimes atAsk;
    olvaster::SetPrinterOpener([&](const olvaster::PrinterRequest&) {
        asked = paints.clock.elapsed();
        atAsk = TimesOfThisThread();
        return std::unique_ptr<olvaster::DrawSurface>();
    });
    const ui::MsgBoxHandler before = ui::SetMsgBoxHandler([](const ui::MsgBoxCall& call) {
        std::printf("  message during the printout: %s\n", call.prompt.toUtf8().constData());
        return ui::vbOK;
    });
    const ThreadTimes atClick = TimesOfThisThread();
    const qint64 start = paints.clock.elapsed();
    form.findChild<QAction*>(QStringLiteral("BTN_PRINT"))->trigger();
    ui::SetMsgBoxHandler(before);
    olvaster::SetPrinterOpener({});
    if (asked < 0) return out;
    out.seconds = static_cast<double>(asked - start) / 1e3;
    out.unpainted = static_cast<double>(paints.LongestWithout(start, asked)) / 1e3;
    out.spent = {atAsk.system - atClick.system, atAsk.own - atClick.own};
    return out;
}

// Shows the window and lists every row of its table.
void ShowAndList(CalcListWindow* form) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->resize(1000, 620);
    form->show();
    QApplication::processEvents();
    TimePaintedWork([&] { form->findChild<QAction*>(QStringLiteral("BTN_REFRESH"))->trigger(); });
}

// Fills the list once, the first time in the program, and prints it.
FirstPrintout FillAndPrintFirst(CalcListWindow* form) {
    ShowAndList(form);
    return PrintFirst(*form);
}

// Lists every row of the window's table and closes the window; the time of the close.
PaintedWork ListAndClose(CalcListWindow* form) {
    ShowAndList(form);
    return TimePaintedWork([&] {
        form->findChild<QAction*>(QStringLiteral("BTN_CLOSE"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

// Lists every row of the window's table, deletes them all and closes the window; true when the database and
// the grid agree.
bool Run(CalcListWindow& form, const char* what, const QString& table, const FirstPrintout& printed,
         const PaintedWork& closed, double afterClose) {
    const double beforeMb = ResidentMb();
    form.setAttribute(Qt::WA_DeleteOnClose);
    form.resize(1000, 620);
    form.show();
    QApplication::processEvents();
    auto* grid = form.Grid();
    auto* count = form.findChild<QLabel*>(QStringLiteral("lblCount"));
    const PaintedWork listed =
        TimePaintedWork([&] { form.findChild<QAction*>(QStringLiteral("BTN_REFRESH"))->trigger(); });
    const int shown = grid->Rows() - grid->FixedRows();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    const double listedMb = ResidentMb();
    const FirstPreview previewed = PreviewFirst(form);

    // Three refreshes over the full list, one after the other, as a user clicks them.
    double refreshedMb[3];
    for (double& mb : refreshedMb) {
        TimePaintedWork([&] { form.findChild<QAction*>(QStringLiteral("BTN_REFRESH"))->trigger(); });
        mb = ResidentMb();
    }

    // Again over the full list, the releasing thread held busy meanwhile: a cell of the rows replaced
    // stays held until that thread is let go, unless the refresh freed them itself.
    WaitForReleases();
    const QString cell = grid->TextMatrix(grid->Rows() - 1, 1);
    QSemaphore gate;
    QThreadPool* releaser = grid::FlexGrid::Releaser();
    releaser->start([&gate] { gate.acquire(); });
    const PaintedWork relisted =
        TimePaintedWork([&] { form.findChild<QAction*>(QStringLiteral("BTN_REFRESH"))->trigger(); });
    const bool heldAside = !cell.isDetached();
    // How long the releasing thread takes to free a full list's rows, once let go.
    QElapsedTimer freeing;
    freeing.start();
    gate.release();
    releaser->waitForDone();
    const double freedIn = static_cast<double>(freeing.nsecsElapsed()) / 1e9;
    WaitForReleases();
    const bool freed = cell.isDetached();
    const bool relistedAll = grid->Rows() - grid->FixedRows() == shown;

    grid->SetRow(grid->Rows() - 1);
    grid->SetRowSel(grid->FixedRows());
    const double cpu = ThreadSeconds();
    const PaintedWork deleted =
        TimePaintedWork([&] { form.findChild<QAction*>(QStringLiteral("BTN_DEL"))->trigger(); });
    const double deletedCpu = ThreadSeconds() - cpu;

    const long stored = Count(*gConn, QStringLiteral("select count(*) from ") + table);
    const bool agree = stored == 0 && !form.HasRecord() && count->text() == QLatin1String("0") &&
                       deleted.prompts.size() == 1 && relistedAll && heldAside && freed;
    const QString countText = count->text();

    // The emptied list closed, and the program left to itself until its memory has gone back.
    const PaintedWork emptiedClosed = TimePaintedWork([&] {
        form.findChild<QAction*>(QStringLiteral("BTN_CLOSE"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const double afterEmptiedClose = LongestUnpaintedWhileIdle(10000);
    WaitForReleases();
    const double emptiedMb = ResidentMb();
    std::printf("%s\n", what);
    std::printf("  refresh (list %d rows):  %.3f s, peak memory so far %.0f MB\n", shown, listed.seconds,
                peakMb);
    std::printf("  longest stretch of the refresh without the wait window painted: %.3f s\n",
                listed.unpainted);
    std::printf("  longest stretch of the refresh with its count standing: %.3f s (%s)\n", listed.standing,
                listed.shown.isEmpty()
                    ? "no count"
                    : (listed.shown.first() + " ... " + listed.shown.last()).toUtf8().constData());
    std::printf(
        "  first printout after the first fill (no list closed before): %.3f s, longest stretch without a "
        "painted window: %.3f s\n",
        printed.seconds, printed.unpainted);
    std::printf("    the window thread meanwhile: %.3f s in the system, %.3f s in its own code\n",
                printed.spent.system, printed.spent.own);
    std::printf("  resident memory with the list filled: %.0f MB\n", listedMb);
    std::printf(
        "  first preview of the full list (no layout yet): %.3f s, longest stretch without a painted window: "
        "%.3f s\n",
        previewed.seconds, previewed.unpainted);
    std::printf(
        "  refresh over the full list, three times: resident memory after each: %.0f MB, %.0f MB, %.0f MB\n",
        refreshedMb[0], refreshedMb[1], refreshedMb[2]);
    std::printf(
        "  refresh over the full list:  %.3f s, longest stretch without the wait window painted: %.3f s\n",
        relisted.seconds, relisted.unpainted);
    std::printf(
        "  rows replaced by the refresh: %s (%.3f s from the releasing thread's turn)\n",
        !heldAside ? "FREED ON THE WINDOW THREAD" : (freed ? "freed on the releasing thread" : "NEVER FREED"),
        freedIn);
    std::printf(
        "  close the listed window:  %.3f s, longest stretch without the wait window painted: %.3f s\n",
        closed.seconds, closed.unpainted);
    std::printf(
        "  after closing the full list, the next 10 s: longest stretch without a painted window: %.3f s\n",
        afterClose);
    std::printf("  delete all %d rows:      %.3f s (%.3f ms a row), processor %.3f s\n", shown,
                deleted.seconds, deleted.seconds * 1000 / shown, deletedCpu);
    std::printf(
        "  longest stretch of the deletion without the wait window painted: %.3f s (from %.3f s on; %d over "
        "0.15 s)\n",
        deleted.unpainted, deleted.unpaintedFrom, deleted.slow);
    std::printf("  longest stretch of the deletion with its count standing: %.3f s\n", deleted.standing);
    std::printf("  wait window: %d counts shown, %s ... %s\n", static_cast<int>(deleted.shown.size()),
                deleted.shown.value(0).toUtf8().constData(),
                deleted.shown.value(deleted.shown.size() - 1).toUtf8().constData());
    std::printf("  afterwards: %ld stored, count %s, %d message(s) -> %s\n", stored,
                countText.toUtf8().constData(), static_cast<int>(deleted.prompts.size()),
                agree ? "agree" : "DISAGREE");
    std::printf(
        "  close the emptied window:  %.3f s; the next 10 s: longest stretch without a painted window: "
        "%.3f s\n",
        emptiedClosed.seconds, afterEmptiedClose);
    std::printf(
        "  resident memory after the deletion of all rows and the close: %.0f MB (%.0f MB before the "
        "list was filled)\n",
        emptiedMb, beforeMb);
    return agree && !deleted.shown.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int days = argc > 2 ? std::atoi(argv[2]) : 31;
    const bool closeOnly = argc > 3 && std::strcmp(argv[3], "close") == 0;
    if (employees < 1 || days < 1 || days > 366) {
        std::fprintf(stderr, "employees >= 1, 1 <= days <= 366\n");
        return 2;
    }

    BenchFolder folder;
    folder.ConnectAsProgram();

    // One record a day per employee as a daily run stores it, and one monthly row a month for as many
    // months as days.
    {
        ado::Transaction tx(*gConn);
        const auto fill = [&](QString sql) {
            sql.replace(QStringLiteral("{LAST}"), QString::number(employees * days - 1));
            sql.replace(QStringLiteral("{DAYS}"), QString::number(days));
            gConn->ExecuteNative(sql);
        };
        fill(QStringLiteral(
            "with recursive n(i) as (select 0 union all select i+1 from n where i<{LAST}) "
            "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_SBSJ,F_CDNum,"
            "F_CDMinute,F_Note) "
            "select 'E'||substr('0000'||(i/{DAYS}),-4), '员工'||(i/{DAYS}), '部门'||(i/{DAYS}%20), "
            "date('2026-01-01', '+' || (i%{DAYS}) || ' days'), '正常', '白班', '08:00', '17:00', 8, "
            "(i%7=0), (i%7=0)*5, '' from n"));
        fill(QStringLiteral(
            "with recursive n(i) as (select 0 union all select i+1 from n where i<{LAST}) "
            "insert into T_MTJ(F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,F_CD_Num) "
            "select 2024 + (i%{DAYS})/12, (i%{DAYS})%12 + 1, 'E'||substr('0000'||(i/{DAYS}),-4), "
            "'员工'||(i/{DAYS}), '部门'||(i/{DAYS}%20), 21, (i%7=0) from n"));
        tx.Commit();
    }

    bool ok = true;
    std::printf("resident memory with the rows stored: %.0f MB\n", ResidentMb());
    // Both lists filled and printed before any list has been closed, then closed.
    FirstPrintout dailyPrinted, monthlyPrinted;
    {
        auto* daily = new frmKQ;
        dailyPrinted = FillAndPrintFirst(daily);
        auto* monthly = new frmMTJ;
        monthlyPrinted = FillAndPrintFirst(monthly);
        for (CalcListWindow* form :
             {static_cast<CalcListWindow*>(daily), static_cast<CalcListWindow*>(monthly)})
            form->findChild<QAction*>(QStringLiteral("BTN_CLOSE"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WaitForReleases();
    }
    const auto close = [](const char* what, const PaintedWork& closed, double afterClose) {
        std::printf(
            "%s\n  close the listed window:  %.3f s, longest stretch without the wait window painted: "
            "%.3f s\n",
            what, closed.seconds, closed.unpainted);
        std::printf(
            "  after closing the full list, the next 10 s: longest stretch without a painted window: %.3f "
            "s\n",
            afterClose);
    };
    {
        const PaintedWork closed = ListAndClose(new frmKQ);
        const double afterClose = LongestUnpaintedWhileIdle(10000);
        if (closeOnly)
            close("daily-record list", closed, afterClose);
        else
            ok = Run(*new frmKQ, "daily-record list", QStringLiteral("T_KQ"), dailyPrinted, closed,
                     afterClose) &&
                 ok;
    }
    {
        const PaintedWork closed = ListAndClose(new frmMTJ);
        const double afterClose = LongestUnpaintedWhileIdle(10000);
        if (closeOnly)
            close("monthly list", closed, afterClose);
        else
            ok = Run(*new frmMTJ, "monthly list", QStringLiteral("T_MTJ"), monthlyPrinted, closed,
                     afterClose) &&
                 ok;
    }
    // Every list closed: what their rows held is freed and given back (asked for a while after a wait).
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    WaitForReleases();
    std::printf("resident memory after every list closed and freed: %.0f MB\n", ResidentMb());
    return ok ? 0 : 1;
}
