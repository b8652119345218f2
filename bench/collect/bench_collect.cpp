// Collects the stored swipes of one terminal from the simulator, paced at 9600 baud, and files them.
// Prints the fraction of the line rate the record loop achieved (the terminal's reply bytes at 10 bits a
// byte over the loop's time; target >= 0.95), the filing time with the duplicate check (target < 0.2 s
// for 5,000 rows), and the time to file the same rows once more, when every one is found stored already;
// then the same for the rows as rejected swipes.
// Usage: bench_collect [records] (default 5000).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "BenchFolder.h"
#include "Simulator.h"
#include "Terminal.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "shell/modPublic.h"
#include "terminals/CollectProgress.h"
#include "terminals/SwipeCollector.h"
#include "terminals/modQuelvix.h"

namespace {

constexpr int kReplyBytes = 30;  // one record reply of the terminal
constexpr int kBaud = 9600;

// Shows the progress window as the collection window does, and notes when each phase starts and ends.
struct BenchView : CollectView {
    QElapsedTimer clock;
    qint64 readStart = -1, fileStart = -1, fileEnd = -1;
    CollectProgress progress;
    void ShowProgress(const QString& caption, float max) override {
        (readStart < 0 ? readStart : fileStart) = clock.nsecsElapsed();
        progress.Show(caption, max);
    }
    void SetProgress(float v) override { progress.Set(v); }
    void CloseProgress() override {
        if (fileStart >= 0 && fileEnd < 0) fileEnd = clock.nsecsElapsed();
        progress.Close();
    }
    void Message(const QString& prompt, int, const QString&) override {
        std::fprintf(stderr, "message: %s\n", prompt.toUtf8().constData());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (records < 1 || records > 65534) {
        std::fprintf(stderr, "records: 1..65534\n");
        return 2;
    }

    BenchFolder folder;
    ado::Connection conn;
    conn.Open(folder.db, folder.key);

    // 200 employees, each with a card; the terminal holds a morning and an evening swipe a day of each.
    const int cards = 200;
    {
        ado::Transaction tx(conn);
        ado::Command add(conn,
                         QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_CardID) values(?,?,?,?)"));
        for (int i = 1; i <= cards; ++i) {
            const QString card = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            add.Bind(1, QStringLiteral("E") + card)
                .Bind(2, QStringLiteral("员工%1").arg(i))
                .Bind(3, QStringLiteral("生产部"))
                .Bind(4, card)
                .Execute();
        }
        tx.Commit();
    }

    termsim::Simulator sim;
    termsim::TerminalState t;
    t.address = 1;
    t.speedIndex = 0;
    t.records = termsim::MakeRecords(records, cards, 2026, 1, 1);
    sim.AddTerminal(t);
    sim.SetPacing(true);
    if (sim.LinkAs(folder.path().toStdString(), 1).empty()) {
        std::fprintf(stderr, "cannot link COM1\n");
        return 1;
    }
    Quelvix::SetLibraryFile(QStringLiteral(QUELVIX_LIBRARY_PATH));

    BenchView view;
    view.clock.start();
    SwipeCollector collector(conn, QStringLiteral("bench"), &view);
    std::vector<QString> results;
    const bool ok = collector.CollectFromTerminals(
        {CollectTerminal{QStringLiteral("1"), QStringLiteral("大门"), 0, 0}}, &results);
    const qint64 total = view.clock.nsecsElapsed();
    if (!ok || view.fileStart < 0 || view.fileEnd < 0) {
        std::fprintf(stderr, "the collection did not complete\n");
        return 1;
    }

    // The record loop asks n + 1 times (the last answer says that there are no more).
    const double loop = (view.fileStart - view.readStart) / 1e9;
    const double lineTime = (records + 1.0) * kReplyBytes * 10 / kBaud;
    const double filing = (view.fileEnd - view.fileStart) / 1e9;

    ado::Recordset rs;
    rs.Open(QStringLiteral("select (select count(*) from T_Trans), (select count(*) from T_TransLost), "
                           "(select count(*) from T_Collect)"),
            conn);
    const long trans = rs.Field(0).toLongLong(), lost = rs.Field(1).toLongLong(),
               staged = rs.Field(2).toLongLong();

    // Files the staged rows once more as if never filed; the seconds it takes.
    auto fileAgain = [&](FilingCounts& into) {
        conn.Execute(QStringLiteral("update T_Collect set F_Flag='1'"));
        QElapsedTimer clock;
        clock.start();
        SwipeCollector collector(conn, QStringLiteral("bench"), &view);
        collector.ProcessCollected(&into);
        return clock.nsecsElapsed() / 1e9;
    };
    // The same rows again: every one is found stored already.
    FilingCounts counts;
    const double refiled = fileAgain(counts);

    // The same rows as rejected swipes (no employee holds the cards any more), each checked against what
    // the terminal sent; then once more, every one found stored already.
    conn.Execute(QStringLiteral("delete from T_Emp"));
    conn.Execute(QStringLiteral("delete from T_Trans"));
    FilingCounts rejectCounts;
    const double rejectedTime = fileAgain(rejectCounts);
    FilingCounts rejectAgainCounts;
    const double rejectedAgainTime = fileAgain(rejectAgainCounts);

    std::printf("collection of %d records at %d baud (terminal's result: %s)\n", records, kBaud,
                results.front().toUtf8().constData());
    std::printf("  staged %ld, accepted %ld, rejected %ld\n", staged, trans, lost);
    std::printf("  record loop:        %.2f s, line time of the replies %.2f s\n", loop, lineTime);
    std::printf("  fraction of line rate: %.3f (target >= 0.95) -> %s\n", lineTime / loop,
                lineTime / loop >= 0.95 ? "met" : "NOT met");
    std::printf("  filing of %ld rows with the duplicate check: %.3f s (target < 0.2 s) -> %s\n", staged,
                filing, filing < 0.2 ? "met" : "NOT met");
    std::printf("  filing them again (%d found stored): %.3f s (target < 0.2 s) -> %s\n", counts.duplicates,
                refiled, refiled < 0.2 ? "met" : "NOT met");
    std::printf("  filing them as rejected swipes (%d): %.3f s (target < 0.2 s) -> %s\n",
                rejectCounts.rejected, rejectedTime, rejectedTime < 0.2 ? "met" : "NOT met");
    std::printf("  filing those again (%d found stored): %.3f s (target < 0.2 s) -> %s\n",
                rejectAgainCounts.duplicates, rejectedAgainTime, rejectedAgainTime < 0.2 ? "met" : "NOT met");
    std::printf("  whole run:          %.2f s\n", total / 1e9);
    return 0;
}
