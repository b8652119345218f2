// Writes a workbook of 100,000 leave-register rows (or the count given) and prints how long the save takes:
// once with the texts a register usually holds, once with every reason holding a control character and a
// text that looks like the sheet format's escape. Each save runs five times; the best and the slowest are
// printed, in time on the clock and in processor time (which other programs on a busy machine stretch less).
#include <time.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "excel/Workbook.h"

namespace {

// A leave list's shown columns: number, name, from, from time, to, to time, hours, reason, ratifier.
void Fill(excel::Workbook& book, int rows, bool odd) {
    static const QString kNames[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小二"),
                                     QStringLiteral("Smith")};
    book.SetText(0, 0, QStringLiteral("员工编号"));
    for (int r = 1; r <= rows; ++r) {
        const QString day = QStringLiteral("2026-%1-%2")
                                .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + r % 28, 2, 10, QLatin1Char('0'));
        QString reason = QStringLiteral("家中有事，请假一天（第%1次）").arg(r % 1000);
        if (odd) reason += QChar(r % 9) + QStringLiteral("_x0041_");
        book.SetText(r, 0, QStringLiteral("%1").arg(r % 5000, 4, 10, QLatin1Char('0')));
        book.SetText(r, 1, kNames[r % 4]);
        book.SetText(r, 2, day);
        book.SetText(r, 3, QStringLiteral("08:00"));
        book.SetText(r, 4, day);
        book.SetText(r, 5, QStringLiteral("17:30"));
        book.SetText(r, 6, QString::number(1 + r % 8));
        book.SetText(r, 7, reason);
        book.SetText(r, 8, QStringLiteral("王经理"));
    }
}

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void Run(int rows, bool odd, const char* what) {
    excel::Workbook book;
    Fill(book, rows, odd);
    QTemporaryDir dir;
    double best = 1e9, worst = 0, bestCpu = 1e9, worstCpu = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = ProcessorSeconds();
        QString error;
        if (!book.Save(dir.filePath(QStringLiteral("bench.xlsx")), &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            std::exit(1);
        }
        const double s = t.nsecsElapsed() / 1e9, c = ProcessorSeconds() - cpu;
        best = std::min(best, s);
        worst = std::max(worst, s);
        bestCpu = std::min(bestCpu, c);
        worstCpu = std::max(worstCpu, c);
    }
    std::printf("  %-40s clock %.3f-%.3f s, processor %.3f-%.3f s\n", what, best, worst, bestCpu, worstCpu);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (rows < 1) {
        std::fprintf(stderr, "rows >= 1\n");
        return 1;
    }
    std::printf("workbook save of %d rows x 9 columns\n", rows);
    Run(rows, false, "usual texts:");
    Run(rows, true, "every reason with a control character:");
    return 0;
}
