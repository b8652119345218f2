// The repair (frmMBet's job) on a large database file: fills a fresh database with daily rows and swipes
// until the file has the size asked for, deletes a month of them, then repairs it. Prints each step's time,
// how many times its count moved, and the longest stretch in which it did not (from the step's start to its
// first count, between counts, from the last count to the step's end): what the wait window's step line
// shows standing still.
// Usage: bench_repair [megabytes] (default 370).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchFolder.h"
#include "ado/Connection.h"
#include "shell/modDataBase.h"

namespace {

struct Told {
    qint64 ns;
    int step;
    QString what;
};

// One prepared statement run once per row; aborts the bench on any failure.
class Insert {
public:
    Insert(ado::Connection& conn, const char* sql) : conn_(conn) {
        if (sqlite3_prepare_v2(conn.Handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) Die();
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert& Text(int i, const QByteArray& v) {
        sqlite3_bind_text(stmt_, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void Run() {
        if (sqlite3_step(stmt_) != SQLITE_DONE) Die();
        sqlite3_reset(stmt_);
    }

private:
    [[noreturn]] void Die() {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(conn_.Handle()));
        std::exit(1);
    }
    ado::Connection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Adds whole days of 2,000 employees (a daily row and four swipes each) until the file reaches `bytes`.
// Returns the days added.
int Fill(ado::Connection& conn, const QString& db, qint64 bytes) {
    Insert kq(
        conn,
        "insert into T_KQ(F_EmpID,F_Name,F_Dept,F_KQType,F_Date,F_In1,F_Out1,F_In2,F_Out2,F_Note,F_Shift) "
        "values(?1,?2,?3,'正常',?4,'08:01','12:00','13:02','17:31','','白班')");
    Insert swipe(conn,
                 "insert into T_Trans(F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept) "
                 "values(?1,?2,?3,'001','大门',?4,?5,?6)");
    const QByteArray times[] = {"08:01:13", "12:00:40", "13:02:05", "17:31:52"};
    QDate day(2023, 1, 1);
    int days = 0;
    while (QFileInfo(db).size() < bytes) {
        conn.BeginTrans();
        for (int d = 0; d < 10; ++d, day = day.addDays(1), ++days) {
            const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            for (int e = 0; e < 2000; ++e) {
                const QByteArray emp = QByteArray::number(e).rightJustified(5, '0');
                const QByteArray name = QStringLiteral("员工%1").arg(e).toUtf8();
                const QByteArray dept = QStringLiteral("生产部%1车间").arg(e % 20).toUtf8();
                kq.Text(1, emp).Text(2, name).Text(3, dept).Text(4, date).Run();
                for (const QByteArray& t : times)
                    swipe.Text(1, date)
                        .Text(2, t)
                        .Text(3, "C" + emp)
                        .Text(4, emp)
                        .Text(5, name)
                        .Text(6, dept)
                        .Run();
            }
        }
        conn.CommitTrans();
    }
    return days;
}

double Seconds(qint64 ns) {
    return static_cast<double>(ns) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long long megabytes = 0;
    if (!CountArgument(argc, argv, 370, "megabytes", megabytes)) return 2;
    BenchFolder folder;
    qint64 before = 0;
    {
        ado::Connection conn;
        conn.Open(folder.db, folder.key);
        QElapsedTimer fill;
        fill.start();
        const int days = Fill(conn, folder.db, megabytes << 20);
        // A month goes, as a clearing of a period would leave it.
        conn.ExecuteNative("delete from T_KQ where F_Date like '2023-02-%'");
        conn.ExecuteNative("delete from T_Trans where F_Date like '2023-02-%'");
        before = QFileInfo(folder.db).size();
        std::printf("database: %d days of 2000 employees, February deleted, %.1f MB (filled in %.1f s)\n",
                    days, before / 1048576.0, Seconds(fill.nsecsElapsed()));
    }

    std::vector<Told> told;
    QElapsedTimer clock;
    clock.start();
    const DbJobResult r = CompactDatabase(folder.db, folder.key, folder.dir.filePath(QStringLiteral("Data")),
                                          [&](int n, int, const QString& what) {
                                              told.push_back({clock.nsecsElapsed(), n, what});
                                          });
    const qint64 end = clock.nsecsElapsed();
    if (!r.ok) {
        std::fprintf(stderr, "repair failed: %s\n", r.description.toUtf8().constData());
        return 1;
    }
    std::printf("repair: %.2f s, %.1f MB -> %.1f MB\n", Seconds(end), before / 1048576.0,
                QFileInfo(folder.db).size() / 1048576.0);
    // A step's count moves when what it tells changes: its pages written ("（已写入 n 页）"), its reads of
    // pages ("（读页 n 次）") or its share copied ("（已复制 n%）").
    for (int step = 1; step <= 6; ++step) {
        const auto first =
            std::find_if(told.begin(), told.end(), [&](const Told& t) { return t.step == step; });
        if (first == told.end()) continue;
        const auto next = std::find_if(first, told.end(), [&](const Told& t) { return t.step > step; });
        const qint64 stepEnd = next == told.end() ? end : next->ns;
        int counts = 0;
        qint64 lastMove = first->ns, still = 0, stillFrom = 0;
        QString shown = first->what;
        const auto stretch = [&](qint64 to) {
            if (to - lastMove <= still) return;
            still = to - lastMove;
            stillFrom = lastMove - first->ns;
        };
        for (auto t = first; t != next; ++t) {
            if (t->what == shown) continue;
            shown = t->what;
            ++counts;
            stretch(t->ns);
            lastMove = t->ns;
        }
        stretch(stepEnd);
        std::printf("  step %d %-12s %7.2f s", step, first->what.toUtf8().constData(),
                    Seconds(stepEnd - first->ns));
        if (counts > 0)
            std::printf("  %d counts, last \"%s\"", counts, shown.toUtf8().constData());
        std::printf(", longest stretch without the count moving %.2f s (from %.2f s into the step)\n",
                    Seconds(still), Seconds(stillFrom));
    }
    return 0;
}
