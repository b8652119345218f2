// Overtime registrations checked against the swipes: the hours each day gets, through the register's own
// lookup and through the daily run on both paths, which must store the same hours.
#include <map>
#include <tuple>

#include "CalcFixture.h"
#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "records/clsJB.h"

namespace calctest {
namespace {

// The four texts are written as they stand into T_JB, so a case can give empty times or a date
// that does not exist (2004-06-31) and see how the register and the runs read them.
struct Registration {
    const char *dateFr, *timeFr, *dateTo, *timeTo;
};

// Each case gets its own employee, Emp(i), keyed by its place in kCases. For example,
// OneNightSplitsAtMidnight splits 22:00–06:00 at midnight, giving 2 h to the 5th and 6 h to the
// 6th.
struct RecheckCase {
    const char* name;
    std::vector<Registration> registrations;
    std::vector<std::pair<const char*, QStringList>> swipes;  // date, times
    std::map<QString, double> hours;                          // day -> hours; every other day 0
};

const RecheckCase kCases[] = {
    {"OneNightSplitsAtMidnight",
     {{"2004-06-05", "22:00", "2004-06-06", "06:00"}},
     {{"2004-06-05", {"22:00"}}, {"2004-06-06", {"06:00"}}},
     {{"2004-06-05", 2}, {"2004-06-06", 6}}},
    {"EveningIntoTheNextMorning",
     {{"2004-06-10", "20:00", "2004-06-11", "02:00"}},
     {{"2004-06-10", {"20:00"}}, {"2004-06-11", {"02:00"}}},
     {{"2004-06-10", 4}, {"2004-06-11", 2}}},
    {"SwipesAroundTheWindow",
     {{"2004-06-12", "18:00", "2004-06-12", "20:00"}},
     {{"2004-06-12", {"17:58", "20:05"}}},
     {{"2004-06-12", 2}}},
    {"SwipesOnTheWindow",
     {{"2004-06-12", "18:00", "2004-06-12", "20:00"}},
     {{"2004-06-12", {"18:00", "20:00"}}},
     {{"2004-06-12", 2}}},
    {"SwipesInsideTheWindow",
     {{"2004-06-12", "18:00", "2004-06-12", "22:00"}},
     {{"2004-06-12", {"18:05", "21:55"}}},
     {{"2004-06-12", 3 + 50 / 60.0}}},
    {"DailyWindowWithoutASwipeNearItsStart",
     {{"2004-11-16", "17:00", "2004-11-20", "19:30"}},
     {{"2004-11-16", {"07:10", "19:35"}},
      {"2004-11-17", {"07:10", "19:35"}},
      {"2004-11-18", {"07:10", "19:35"}},
      {"2004-11-19", {"07:10", "19:35"}},
      {"2004-11-20", {"07:10", "19:35"}}},
     {}},
    {"DailyWindowEveryDay",
     {{"2004-11-16", "17:00", "2004-11-20", "19:30"}},
     {{"2004-11-16", {"16:55", "19:35"}},
      {"2004-11-17", {"16:55", "19:35"}},
      {"2004-11-18", {"16:55", "19:35"}},
      {"2004-11-19", {"16:55", "19:35"}},
      {"2004-11-20", {"16:55", "19:35"}}},
     {{"2004-11-16", 2.5},
      {"2004-11-17", 2.5},
      {"2004-11-18", 2.5},
      {"2004-11-19", 2.5},
      {"2004-11-20", 2.5}}},
    {"ThreeNights",  // a day gets the morning of one night and the evening of the next
     {{"2004-06-01", "22:00", "2004-06-04", "06:00"}},
     {{"2004-06-01", {"21:50"}},
      {"2004-06-02", {"06:10", "22:30"}},
      {"2004-06-03", {"05:00", "21:00"}},
      {"2004-06-04", {"06:00"}}},
     {{"2004-06-01", 2}, {"2004-06-02", 6 + 1.5}, {"2004-06-03", 5 + 2}, {"2004-06-04", 6}}},
    {"OneSwipeAlone", {{"2004-06-15", "18:00", "2004-06-15", "22:00"}}, {{"2004-06-15", {"19:00"}}}, {}},
    {"SwipesOnlyOutsideTheWidenedWindow",
     {{"2004-06-16", "18:00", "2004-06-16", "20:00"}},
     {{"2004-06-16", {"16:59", "21:01", "21:00:30"}}},
     {}},
    {"SwipeAtExactlyAnHourBeforeTheStart",
     {{"2004-06-17", "18:00", "2004-06-17", "20:00"}},
     {{"2004-06-17", {"17:00:00", "19:00"}}},
     {{"2004-06-17", 1}}},
    {"SwipeAtExactlyAnHourAfterTheEnd",
     {{"2004-06-17", "18:00", "2004-06-17", "20:00"}},
     {{"2004-06-17", {"18:30", "21:00"}}},
     {{"2004-06-17", 1.5}}},
    {"TwoRegistrationsOnOneDay",
     {{"2004-06-18", "08:00", "2004-06-18", "10:00"}, {"2004-06-18", "18:00", "2004-06-18", "20:00"}},
     {{"2004-06-18", {"08:00", "10:00", "18:30", "20:30"}}},
     {{"2004-06-18", 2 + 1.5}}},
    {"EmptyTimesRunFromMidnightToMidnight",
     {{"2004-06-19", "", "2004-06-20", ""}},
     {{"2004-06-19", {"09:00", "17:00"}}, {"2004-06-20", {"23:30"}}, {"2004-06-21", {"00:30"}}},
     {{"2004-06-19", 8}, {"2004-06-20", 0.5}}},
    {"ThreeLongDays",  // 12 h 25 min a day
     {{"2004-06-23", "07:00", "2004-06-25", "20:00"}},
     {{"2004-06-23", {"07:10", "19:35"}},
      {"2004-06-24", {"07:10", "19:35"}},
      {"2004-06-25", {"07:10", "19:35"}}},
     {{"2004-06-23", 12 + 25 / 60.0}, {"2004-06-24", 12 + 25 / 60.0}, {"2004-06-25", 12 + 25 / 60.0}}},
    {"DatesThatDoNotReadAddNothing",
     {{"2004-06-22", "18:00", "2004-06-31", "20:00"}},
     {{"2004-06-22", {"18:00", "20:00"}}},
     {}},
};

class RecheckTest : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        // Every employee, roster, registration and swipe is written in one transaction, committed
        // only after the loop.
        ado::Transaction tx(conn);
        // Both counters are incremented before each use, so the first registration gets F_ID 101
        // and each employee takes two roster numbers in turn.
        int id = 100, rosterNum = 100;
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const QString emp = Emp(i);
            Exec(QStringLiteral(
                     "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_IsKQ) VALUES (%1, %2, '加班部', 1)")
                     .arg(ado::Quote(emp), ado::Quote(QString::fromLatin1(kCases[i].name).left(20))));
            // June and November hold every date the cases use. Each of days 1–30 carries the same
            // label, which covers all of both months, since each has 30 days.
            for (const char* month : {"200406", "200411"}) {
                std::map<int, QString> rest;
                for (int d = 1; d <= 30; ++d) rest[d] = QStringLiteral("公休");
                Roster(++rosterNum, QString::fromLatin1(month), "4", 0, emp, 0, rest);
            }
            // Registrations are stored with F_JBHours 0, so any hours read back later come from
            // the lookup or the runs, not from this insert.
            for (const Registration& r : kCases[i].registrations)
                Exec(
                    QStringLiteral("INSERT INTO T_JB (F_ID, F_EmpID, F_DateFr, F_TimeFr, F_DateTo, F_TimeTo, "
                                   "F_JBHours, F_KQCheck) VALUES (%1, %2, '%3', '%4', '%5', '%6', 0, 1)")
                        .arg(++id)
                        .arg(ado::Quote(emp), r.dateFr, r.timeFr, r.dateTo, r.timeTo));
            for (const auto& [date, times] : kCases[i].swipes) {
                Swipes(emp, QString::fromLatin1(date), times);
            }
        }
        tx.Commit();
    }
    // Gives two zero-padded digits, R00 to R15. RunDays turns the ID back into an index with
    // mid(1), so the form must stay "R" plus digits.
    static QString Emp(size_t i) { return QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')); }

    // The cases whose employee the runs leave out of June, with the end of the reason: a registration whose
    // dates do not read might reach any day (he is left out of November too); a swipe timed with seconds is
    // not written as swipes are. Empty for the others.
    static QString LeftOutWhy(size_t i) {
        const QLatin1String name(kCases[i].name);
        if (name == "DatesThatDoNotReadAddNothing") return "的复核日期无法读取：“2004-06-31”不是日期";
        if (name == "SwipesOnlyOutsideTheWidenedWindow") return "的时间无法读取：“21:00:30”不是时间";
        if (name == "SwipeAtExactlyAnHourBeforeTheStart") return "的时间无法读取：“17:00:00”不是时间";
        return QString();
    }

    // June must leave out exactly the three employees that LeftOutWhy names. November leaves out
    // only the one whose dates do not read. An employee left out with no reason expected fails the
    // check.
    void RunDays(CalcPath path) {
        DailyRun run = MakeDailyRun(path);
        const CalcScope scope{CalcScope::DEPT, QStringLiteral("加班部")};
        for (const auto& [from, to, count] :
             {std::tuple{"2004-06-01", "2004-06-30", 3u}, {"2004-11-15", "2004-11-21", 1u}}) {
            const CalcOutcome out = run.Run(from, to, scope);
            ASSERT_TRUE(out.Ok);
            ASSERT_EQ(out.LeftOut.size(), count);
            for (const LeftOutEmployee& e : out.LeftOut) {
                // std::stoul throws on an ID whose tail is not a number. Such IDs cannot appear,
                // since every employee in the department comes from Emp.
                const QString why = LeftOutWhy(std::stoul(e.EmpID.mid(1).toStdString()));
                EXPECT_TRUE(!why.isEmpty() && e.Reason.endsWith(why)) << e.Reason.toStdString();
            }
        }
    }
    // Every stored F_JBHours of the case's employee against the table (0 where it names no hours).
    void ExpectStored(size_t i) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT F_Date, F_JBHours FROM T_KQ WHERE F_EmpID='%1'").arg(Emp(i)), conn);
        // A left-out employee may have rows, but none dated in June.
        if (!LeftOutWhy(i).isEmpty()) {
            for (const auto& row : rs.Rows()) EXPECT_FALSE(row[0].toString().startsWith("2004-06"));
            return;
        }
        // 37 rows are the 30 days of June plus 15–21 November. Any day the table does not name
        // must hold 0.
        ASSERT_GE(rs.Rows().size(), 37u) << kCases[i].name;
        for (const auto& row : rs.Rows()) {
            const auto it = kCases[i].hours.find(row[0].toString());
            const double want = it == kCases[i].hours.end() ? 0 : it->second;
            EXPECT_NEAR(row[1].toDouble(), want, 1e-5)
                << kCases[i].name << ' ' << row[0].toString().toStdString();
        }
    }
};

// Each window covers 25 days, ending before first.addDays(25): 31 May to 24 June, and 15 November
// to 9 December. The lookup is asked about every case on every one of these days.
TEST_F(RecheckTest, RegisterGivesEachDayTheWorkedPartsOfItsWindows) {
    clsJB jb;
    jb.HConnect(&conn);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        for (const QDate& first : {QDate(2004, 5, 31), QDate(2004, 11, 15)}) {
            for (QDate d = first; d < first.addDays(25); d = d.addDays(1)) {
                const QString day = d.toString(Qt::ISODate);
                const auto it = kCases[i].hours.find(day);
                bool has = false;
                float hours = 0;
                // Only the hours are checked; the flag that comes back in has is not looked at.
                ASSERT_EQ(jb.HasTheHoliday(day, 8, Emp(i), has, hours), DB_OK);
                EXPECT_NEAR(hours, it == kCases[i].hours.end() ? 0 : it->second, 1e-5)
                    << kCases[i].name << ' ' << day.toStdString();
            }
        }
    }
}

// The fast path is checked against the tables first. Its stored rows then become the reference the
// other path must match exactly.
TEST_F(RecheckTest, BothPathsStoreTheSameHours) {
    RunDays(CalcPath::Fast);
    for (size_t i = 0; i < std::size(kCases); ++i) ExpectStored(i);
    const QStringList fast = KQTable(false);
    // Rows dated 2004-03-13 are kept, so they appear alike in both snapshots. Every other day is
    // written afresh by the reference run.
    Exec("DELETE FROM T_KQ WHERE F_Date<>'2004-03-13'");
    RunDays(CalcPath::Reference);
    EXPECT_EQ(KQTable(false), fast);
}

// 12 h 25 min is 745 minutes. Three such days make 2235 minutes, which is exactly 37.25 h when the
// days are summed as doubles. F_JBX_Hours takes the whole of it, and F_JBP_Hours is zero.
TEST_F(RecheckTest, MonthSumsTheDaysInDoublePrecision) {
    // Three days of 12.41667 h make 37.25 h, not 37.25001, on both paths.
    QStringList months[2];
    for (CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        RunDays(path);
        ASSERT_TRUE(
            MakeMonthlyRun(path).Run(2004, 6, CalcScope{CalcScope::DEPT, QStringLiteral("加班部")}).Ok);
        ado::Recordset rs;
        rs.Open(
            "SELECT F_JB_Hours, F_JBX_Hours, F_JBP_Hours FROM T_MTJ M JOIN T_Emp E ON E.F_EmpID=M.F_EmpID "
            "WHERE E.F_Name='ThreeLongDays'",
            conn);
        ASSERT_EQ(rs.Rows().size(), 1u);
        EXPECT_EQ(rs.Rows()[0][0].toDouble(), 37.25);
        EXPECT_EQ(rs.Rows()[0][1].toDouble(), 37.25);
        EXPECT_EQ(rs.Rows()[0][2].toDouble(), 0);
        // Both tables are emptied, apart from the kept date, after each path. The second path then
        // starts from the same state, and its month table can be compared with the first.
        months[path == CalcPath::Fast ? 0 : 1] = MTJTable(false);
        Exec("DELETE FROM T_MTJ");
        Exec("DELETE FROM T_KQ WHERE F_Date<>'2004-03-13'");
    }
    EXPECT_EQ(months[0], months[1]);
}

// R00 is the night from 22:00 on the 5th to 06:00 on the 6th. The 6 h from midnight on the 6th are
// found even though the run covers only that day.
TEST_F(RecheckTest, RegistrationReachingBeforeThePeriodIsCounted) {
    // The night of the 5th ends on the 6th: a run of the 6th alone still finds the evening swipe.
    for (CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
        // The EMP scope limits the run to R00, so no other employee's reasons or rows affect this
        // check.
        ASSERT_TRUE(MakeDailyRun(path).Run("2004-06-06", "2004-06-06", CalcScope{CalcScope::EMP, Emp(0)}).Ok);
        ado::Recordset rs;
        rs.Open("SELECT F_JBHours FROM T_KQ WHERE F_EmpID='R00' AND F_Date='2004-06-06'", conn);
        ASSERT_EQ(rs.Rows().size(), 1u);
        EXPECT_DOUBLE_EQ(rs.Rows()[0][0].toDouble(), 6);
    }
}

}  // namespace
}  // namespace calctest
