// A read the database refuses during a run is a failure of the run, never "nothing there": no employees,
// no leave, no field work, no swipe, no stored day, a month summed as 0.
#include <sqlite3.h>

#include "CalcFixture.h"
#include "ado/Connection.h"

namespace calctest {
namespace {

// The database refuses the program's connection every read of one table's columns (or one pragma), as a
// statement failing on a damaged page or a lock would.
class Refusal {
public:
    Refusal(ado::Connection& conn, QString what) : conn_(conn), what_(std::move(what)) {
        sqlite3_set_authorizer(conn_.Handle(), &Refusal::Decide, this);
    }
    ~Refusal() { sqlite3_set_authorizer(conn_.Handle(), nullptr, nullptr); }
    Refusal(const Refusal&) = delete;
    Refusal& operator=(const Refusal&) = delete;

private:
    static int Decide(void* self, int action, const char* a, const char*, const char*, const char*) {
        const auto* me = static_cast<Refusal*>(self);
        if ((action == SQLITE_READ || action == SQLITE_PRAGMA) && a &&
            me->what_.compare(QString::fromUtf8(a), Qt::CaseInsensitive) == 0)
            return SQLITE_DENY;
        return SQLITE_OK;
    }
    ado::Connection& conn_;
    QString what_;
};

const QString kFrom = QStringLiteral("2004-03-01");
const QString kTo = QStringLiteral("2004-03-14");

TEST_F(CalcTest, AReadTheDatabaseRefusesEndsTheRunOnBothPaths) {
    struct Case {
        bool monthly;
        const char* refused;
    };
    const Case cases[] = {
        {false, "data_version"}, {false, "T_Emp"},     {false, "T_Dept"}, {false, "T_Shift"},
        {false, "T_Roster"},     {false, "T_BJ"},      {false, "T_SJ"},   {false, "T_Trans"},
        {false, "T_WQ"},         {false, "T_JB"},      {false, "T_KQ"},   {true, "data_version"},
        {true, "T_Emp"},         {true, "T_RostCode"}, {true, "T_KQ"},    {true, "T_MTJ"},
    };
    // The program's own connection; this test's connection reads what it stored.
    ado::Connection program;
    program.Open(folder->DbPath(), testsupport::TestDbKey());
    const QStringList daysBefore = KQTable(true), monthsBefore = MTJTable(true);
    for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        for (const Case& c : cases) {
            const QString refused = QString::fromLatin1(c.refused);
            SCOPED_TRACE(refused.toStdString() + (c.monthly ? " monthly" : " daily") +
                         (path == CalcPath::Fast ? " fast" : " reference"));
            CalcOutcome out;
            {
                Refusal refusal(program, refused);
                if (c.monthly) {
                    MonthlyRun run(program, CalcSettings{});
                    run.Path = path;
                    out = run.Run(2004, 3, CalcScope{});
                } else {
                    DailyRun run(program, CalcSettings{});
                    run.Path = path;
                    out = run.Run(kFrom, kTo, CalcScope{});
                }
            }
            EXPECT_FALSE(out.Ok) << out.Employees << " employees";
            EXPECT_TRUE(out.Error.contains(refused, Qt::CaseInsensitive) || out.Error.contains("authorized"))
                << out.Error.toStdString();
            // Each of these tables is read for the first employee already: nobody keeps rows of the run.
            EXPECT_EQ(out.Employees, 0);
            EXPECT_EQ(KQTable(true), daysBefore);
            EXPECT_EQ(MTJTable(true), monthsBefore);
        }
    }
}

}  // namespace
}  // namespace calctest
