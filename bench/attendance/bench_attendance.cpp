// Times the daily attendance calculation of a month and the monthly statistics for 2,000 employees, beside a
// bare insert of the same daily rows with one prepared statement (into a copy of the database as it was
// before the first run), and prints each run's time as a multiple of it: the ratio stays comparable on a busy
// machine. Each time is given twice: as the clock on the wall, and as the processor time the run's thread
// used (what the run costs, whatever else the machine is doing; waits for the disk are not in it).
//
//   bench_attendance [folder]     (the database is made in a temporary folder, or in `folder`)
//
// The company: 20 departments of 100 employees; a day shift 08:00-12:00, 13:00-17:00 with an overtime
// period, and a night shift 22:00-02:00, 02:30-06:00 that crosses midnight; department rosters (day shift
// on weekdays, rest on weekends), a personal night-shift roster for every fourth employee; four swipes per
// working day; some sick leave, vacation, business trips, field work and both kinds of registered overtime.
// The monthly run after them has another connection committing a small change every 10 ms meanwhile; the
// last finds the index of odd swipes as an earlier version defined it, and makes it anew.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "calc/engine/DailyRun.h"
#include "calc/engine/MonthlyRun.h"
#include "mkdb/MakeDatabase.h"

namespace {

// Wall-clock and thread processor time since the start, in seconds.
class Timer {
public:
    Timer() { restart(); }
    void restart() {
        wall_.start();
        cpu0_ = Cpu();
    }
    double wall() const { return wall_.elapsed() / 1000.0; }
    double cpu() const { return Cpu() - cpu0_; }

private:
    static double Cpu() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    }
    QElapsedTimer wall_;
    double cpu0_ = 0;
};

struct Spent {
    double wall = 0, cpu = 0;
};
Spent SpentOf(const Timer& t) {
    return {t.wall(), t.cpu()};
}
// "1.234 s (cpu 1.100 s), 2.10 x the bare insert (cpu 2.05 x)".
QString Beside(const Spent& run, const Spent& bare) {
    return QStringLiteral("%1 s (cpu %2 s), %3 x the bare insert (cpu %4 x)")
        .arg(run.wall, 0, 'f', 3)
        .arg(run.cpu, 0, 'f', 3)
        .arg(run.wall / bare.wall, 0, 'f', 2)
        .arg(run.cpu / bare.cpu, 0, 'f', 2);
}

constexpr int kEmployees = 2000;
constexpr int kDepartments = 20;
const QDate kFirst(2004, 3, 1);
constexpr int kDays = 31;
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QString EmpId(int i) {
    return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString Dept(int d) {
    return QStringLiteral("部门%1").arg(d, 2, 10, QLatin1Char('0'));
}
bool NightWorker(int i) {
    return i % 4 == 0;
}
QString Clock(int minutes) {
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void Shift(ado::Connection& conn, const QString& name, std::initializer_list<int> hm, int use, int isOver) {
    const char* names[] = {"In1", "Out1", "In2", "Out2", "ZLIn", "ZLOut"};
    QStringList cols{"F_Name",    "F_Use1",    "F_Use2",    "F_Use4",
                     "F_IsOver1", "F_IsOver2", "F_LimitCD", "F_LimitZT"};
    QStringList vals{ado::Quote(name),        "1", "1", QString::number(use), QString::number(isOver),
                     QString::number(isOver), "5", "5"};
    auto v = hm.begin();
    for (const char* s : names) {
        const QString slot = QString::fromLatin1(s);
        cols << "F_" + slot + "_H"
             << "F_" + slot + "_M"
             << "F_" + slot + "Down"
             << "F_" + slot + "Up";
        vals << QString::number(v[0]) << QString::number(v[1]) << "25"
             << "25";
        v += 2;
    }
    conn.Execute(QStringLiteral("INSERT INTO T_Shift (%1) VALUES (%2)").arg(cols.join(','), vals.join(',')));
}

void Populate(ado::Connection& conn) {
    ado::Transaction tx(conn);
    for (int d = 1; d <= kDepartments; ++d)
        conn.Execute(QStringLiteral("INSERT INTO T_Dept (F_ID, F_Name) VALUES (%1, %2)")
                         .arg(d)
                         .arg(ado::Quote(Dept(d))));
    Shift(conn, QStringLiteral("白班"), {8, 0, 12, 0, 13, 0, 17, 0, 18, 0, 20, 0}, 1, 0);
    Shift(conn, QStringLiteral("夜班"), {22, 0, 26, 0, 26, 30, 30, 0, 30, 30, 32, 0}, 0, 1);

    ado::Command emp(conn, "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES (?, ?, ?, 1)");
    for (int i = 1; i <= kEmployees; ++i)
        emp.Bind(1, EmpId(i))
            .Bind(2, QStringLiteral("员工%1").arg(i))
            .Bind(3, Dept((i - 1) % kDepartments + 1))
            .Execute();

    QStringList dayCols, dayMarks;
    for (int d = 1; d <= 31; ++d) {
        dayCols << QStringLiteral("F_D%1").arg(d);
        dayMarks << "?";
    }
    ado::Command roster(
        conn, QStringLiteral("INSERT INTO T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, DEPT_ID, EMP_ID, "
                             "ROST_CODE, %1) VALUES (?, '200403', ?, ?, ?, 0, %2)")
                  .arg(dayCols.join(','), dayMarks.join(',')));
    int num = 0;
    auto addRoster = [&](const QString& type, int dept, const QString& empId, const QString& work) {
        roster.Bind(1, ++num).Bind(2, type).Bind(3, dept).Bind(4, empId);
        for (int d = 0; d < 31; ++d) {
            const int dow = kFirst.addDays(d).dayOfWeek();
            roster.Bind(5 + d, dow >= 6 ? QStringLiteral("公休") : work);
        }
        roster.Execute();
    };
    for (int d = 1; d <= kDepartments; ++d) addRoster("3", d, QString(), QStringLiteral("白班"));
    for (int i = 1; i <= kEmployees; ++i)
        if (NightWorker(i)) addRoster("4", 0, EmpId(i), QStringLiteral("夜班"));

    ado::Command swipe(conn, "INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES (?, ?, ?)");
    for (int i = 1; i <= kEmployees; ++i) {
        for (int d = 0; d < kDays; ++d) {
            const QDate date = kFirst.addDays(d);
            if (date.dayOfWeek() >= 6) continue;
            const int jitter = (i * 7 + d * 13) % 17 - 8;  // -8..8 minutes: some late, some early
            const std::vector<int> at = NightWorker(i)
                                            ? std::vector<int>{22 * 60, 26 * 60, 26 * 60 + 30, 30 * 60}
                                            : std::vector<int>{8 * 60, 12 * 60, 13 * 60, 17 * 60};
            for (int m : at) {
                const int minute = m + jitter;
                swipe.Bind(1, date.addDays(minute / 1440).toString(Qt::ISODate))
                    .Bind(2, Clock(minute))
                    .Bind(3, EmpId(i));
                swipe.Execute();
            }
            if (!NightWorker(i) && (i + d) % 10 == 0) {  // stays for the overtime period
                swipe.Bind(1, date.toString(Qt::ISODate))
                    .Bind(2, QStringLiteral("17:58"))
                    .Bind(3, EmpId(i))
                    .Execute();
                swipe.Bind(1, date.toString(Qt::ISODate))
                    .Bind(2, QStringLiteral("20:05"))
                    .Bind(3, EmpId(i))
                    .Execute();
            }
        }
    }

    int id = 0;
    for (const char* table : {"T_BJ", "T_XJ", "T_CC", "T_SJ"}) {
        ado::Command leave(conn, QStringLiteral("INSERT INTO %1 (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) "
                                                "VALUES (?, ?, ?, ?, 8)")
                                     .arg(QString::fromLatin1(table)));
        for (int i = 1 + id; i <= kEmployees; i += 20) {
            const QDate from = kFirst.addDays(i % 25);
            leave.Bind(1, ++id).Bind(2, EmpId(i)).Bind(3, from.toString(Qt::ISODate));
            leave.Bind(4, from.addDays(1).toString(Qt::ISODate)).Execute();
        }
    }
    ado::Command wq(
        conn, "INSERT INTO T_WQ (F_ID, F_EmpID, F_Date, F_CancelIn1, F_CancelOut1) VALUES (?, ?, ?, 1, 1)");
    for (int i = 3; i <= kEmployees; i += 30)
        wq.Bind(1, i).Bind(2, EmpId(i)).Bind(3, kFirst.addDays(i % 28).toString(Qt::ISODate)).Execute();
    ado::Command jb(conn,
                    "INSERT INTO T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, "
                    "F_KQCheck) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 5; i <= kEmployees; i += 15) {
        const QString day = kFirst.addDays(i % 27).toString(Qt::ISODate);
        jb.Bind(1, i).Bind(2, EmpId(i)).Bind(3, day).Bind(4, day);
        if (i % 2)
            jb.Bind(5, QStringLiteral("18:00")).Bind(6, QStringLiteral("20:00")).Bind(7, 0).Bind(8, 1);
        else
            jb.Bind(5, QString()).Bind(6, QString()).Bind(7, 2).Bind(8, 0);
        jb.Execute();
    }
    tx.Commit();
}

// The daily rows the first run wrote, inserted into the database at `barePath` (as it was before that run)
// with one prepared statement in one transaction: what writing them costs with nothing else done. Seconds.
Spent BareInsert(ado::Connection& conn, const QString& barePath) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_KQ WHERE F_Date>='2004-03-01' AND F_Date<='2004-03-31'"), conn);
    QStringList cols, marks;
    for (const QString& c : rs.Columns()) {
        if (c.compare(QStringLiteral("F_ID"), Qt::CaseInsensitive) == 0) continue;
        cols << c;
        marks << "?";
    }
    const int idCol = rs.FieldIndex(QStringLiteral("F_ID"));
    ado::Connection bare;
    bare.Open(barePath, kKey);
    Timer timer;
    {
        ado::Transaction tx(bare);
        ado::Command insert(
            bare, QStringLiteral("INSERT INTO T_KQ (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')));
        for (const auto& row : rs.Rows()) {
            int p = 1;
            for (int i = 0; i < static_cast<int>(row.size()); ++i)
                if (i != idCol) insert.Bind(p++, row[i]);
            insert.Execute();
        }
        tx.Commit();
    }
    const Spent spent = SpentOf(timer);
    std::printf("bare insert of the first run's %d rows with one prepared statement: %.3f s (cpu %.3f s)\n",
                static_cast<int>(rs.Rows().size()), spent.wall, spent.cpu);
    return spent;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("bench_attendance.mdb");
    QFile::remove(path);
    mkdb::CreateDatabase(path, kKey, mkdb::Options{.fastHash = true});
    ado::Connection conn;
    conn.Open(path, kKey);

    QElapsedTimer timer;
    timer.start();
    Populate(conn);
    std::printf("database: %d employees, %d days, built in %.2f s (%s)\n", kEmployees, kDays,
                timer.elapsed() / 1000.0, qPrintable(path));

    const QString from = kFirst.toString(Qt::ISODate), to = kFirst.addDays(kDays - 1).toString(Qt::ISODate);
    // The database as the first run finds it, for the bare insert.
    const QString barePath = QDir(folder).filePath("bench_attendance_bare.mdb");
    QFile::remove(barePath);
    conn.Close();
    QFile::copy(path, barePath);
    conn.Open(path, kKey);
    Spent bare;
    Timer run;

    // The first run inserts every row; a rerun over unchanged data finds every row as it is; a rerun with
    // other work hours rewrites the worked hours of every working day.
    CalcSettings shorterDays;
    shorterDays.WorkHours = 7.5f;
    const struct {
        const char* name;
        CalcSettings settings;
    } passes[] = {{"first run (inserts)", CalcSettings{}},
                  {"rerun (unchanged)", CalcSettings{}},
                  {"rerun (7.5 h days)", shorterDays}};
    for (const auto& pass : passes) {
        DailyRun daily(conn, pass.settings);
        run.restart();
        const CalcOutcome out = daily.Run(from, to, CalcScope{});
        const Spent s = SpentOf(run);
        if (!out.Ok) {
            std::printf("daily run failed: %s\n", qPrintable(out.Error));
            return 1;
        }
        if (bare.wall == 0) bare = BareInsert(conn, barePath);
        std::printf("daily %-20s %d employees, %d rows in %s\n", pass.name, out.Employees, out.Rows,
                    qPrintable(Beside(s, bare)));
    }

    MonthlyRun monthly(conn, CalcSettings{});
    for (const char* pass : {"first run (inserts)", "rerun (updates)"}) {
        run.restart();
        const CalcOutcome out = monthly.Run(2004, 3, CalcScope{});
        const Spent s = SpentOf(run);
        if (!out.Ok) {
            std::printf("monthly run failed: %s\n", qPrintable(out.Error));
            return 1;
        }
        std::printf("monthly %-18s %d employees in %s\n", pass, out.Employees, qPrintable(Beside(s, bare)));
    }

    // Another workstation commits a small change every 10 ms throughout: the run's checks read what each
    // commit can have changed, not everything again.
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread other([&] {
        ado::Connection peer;
        peer.Open(path, kKey);
        while (!stop) {
            try {
                peer.Execute(QStringLiteral("UPDATE T_Emp SET F_Name=F_Name WHERE F_EmpID='E00001'"));
                ++commits;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    run.restart();
    const CalcOutcome busy = monthly.Run(2004, 3, CalcScope{});
    const Spent s = SpentOf(run);
    stop = true;
    other.join();
    if (!busy.Ok) {
        std::printf("monthly run failed: %s\n", qPrintable(busy.Error));
        return 1;
    }
    std::printf("monthly %-18s %d employees in %s; %d commits meanwhile\n", "rerun (peer writes)",
                busy.Employees, qPrintable(Beside(s, bare)), commits.load());

    // A database whose index of odd swipes an earlier version defined: the first monthly run makes it anew
    // over every swipe.
    conn.ExecuteNative(QStringLiteral("DROP INDEX IX_Trans_Odd"));
    conn.ExecuteNative(QString::fromUtf8(mkdb::FormerIndexList().front().definitions.front()));
    run.restart();
    const CalcOutcome remade = monthly.Run(2004, 3, CalcScope{});
    const Spent r = SpentOf(run);
    if (!remade.Ok) {
        std::printf("monthly run failed: %s\n", qPrintable(remade.Error));
        return 1;
    }
    std::printf("monthly %-18s %d employees in %s\n", "rerun (old index)", remade.Employees,
                qPrintable(Beside(r, bare)));
    return 0;
}
