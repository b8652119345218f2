/*
 * Records every SQL text that a record method issues on the connection and asks SQLite for the
 * query plan of each. It then asserts that each plan searches a named index on the expected
 * leading keys and never scans a table. PlansOf captures the statements and explains them, and
 * ExpectIndexed applies both checks to every captured statement. The test feeds the monthly sums,
 * the daily lookups, the swipe checks and the per-day leave, overtime and field-work lookups
 * through these helpers.
 */
#include <functional>

#include "RecordsTest.h"
#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsJB.h"
#include "records/clsKQ.h"
#include "records/clsSJ.h"
#include "records/clsTrans.h"
#include "records/clsWQ.h"
#include "records/clsXJ.h"

namespace {

// The statements the daily and monthly calculations run for every employee and day must find their rows
// through an index on the employee and the date, never by scanning a table.
class Indexes : public recordstest::RecordsTest {
protected:
    // The query plan of every statement a call runs.
    QStringList PlansOf(const std::function<void()>& call) {
        QStringList sql;
        // Collects statements only while the call runs.
        conn.SetStatementObserver([&](const QString& s) { sql << s; });
        call();
        // The observer is cleared before the EXPLAIN statements run, so they are not collected in
        // turn.
        conn.SetStatementObserver(nullptr);
        QStringList plans;
        for (const QString& s : sql) {
            ado::Recordset rs;
            rs.Open(QStringLiteral("EXPLAIN QUERY PLAN ") + s, conn);
            QStringList details;
            // The last column of each plan row is SQLite's detail text, and a statement's rows are
            // joined into one string.
            for (const auto& row : rs.Rows()) details << row.back().toString();
            plans << details.join(QStringLiteral("; "));
        }
        return plans;
    }
    void ExpectIndexed(const char* what, const std::function<void()>& call, const QString& index,
                       const QString& keys) {
        const QStringList plans = PlansOf(call);
        // Without this, a method that ran no statement would pass the loop with nothing checked.
        ASSERT_FALSE(plans.isEmpty()) << what;
        for (const QString& p : plans) {
            // The plan detail reads "INDEX name (key=? AND ...", so a prefix match lets further
            // keys follow the expected ones.
            EXPECT_TRUE(p.contains(QStringLiteral("INDEX ") + index + QStringLiteral(" (") + keys))
                << what << ": " << p.toStdString();
            EXPECT_FALSE(p.contains(QStringLiteral("SCAN TABLE"))) << what << ": " << p.toStdString();
        }
    }
};

TEST_F(Indexes, HotStatementsSearchAnIndex) {
    clsKQ kq;
    kq.HConnect(&conn);
    float f1 = 0;
    double d1 = 0, d2 = 0;
    int32_t i1, i2, i3, i4;
    // SQLite shows index columns built on expressions as <expr>, so the month filter is matched
    // through the expressions of the index.
    const QString month = QStringLiteral("F_EmpID=? AND <expr>=? AND <expr>=?");
    ExpectIndexed(
        "CalcKaoQinDays", [&] { kq.CalcKaoQinDays(2003, 3, "上班", "E01", f1); }, "IX_KQ_EmpMonth",
        month + " AND F_KQType=?");
    ExpectIndexed(
        "CalcJBHours", [&] { kq.CalcJBHours(2003, 3, "公休", "E01", d1, d2); }, "IX_KQ_EmpMonth", month);
    ExpectIndexed(
        "CalcQTMTJ", [&] { kq.CalcQTMTJ(2003, 3, "E01", i1, i2, i3, i4, d1, d2); }, "IX_KQ_EmpMonth", month);
    QString err;
    kq.FEmpID("E01");
    kq.FDate("2003-03-01");
    ExpectIndexed(
        "daily record lookup", [&] { kq.DoSearch(err, KQ_BYEMPIDANDDATE); }, "UX_KQ_EmpDate",
        "F_EmpID=? AND F_Date=?");

    clsTrans tr;
    tr.HConnect(&conn);
    bool has = false;
    QString time;
    const auto sameDay =
        PlansOf([&] { tr.HasTrans("2003-05-01", "2003-05-01", "E01", "07:00", "09:00", true, has, time); });
    // A same-day check must run exactly one statement, and either column order of the search is
    // accepted, since no index name is required here.
    ASSERT_EQ(sameDay.size(), 1);
    EXPECT_TRUE(sameDay[0].contains("F_Date=? AND F_EmpID=? AND F_Time>? AND F_Time<?") ||
                sameDay[0].contains("F_EmpID=? AND F_Date=? AND F_Time>? AND F_Time<?"))
        << sameDay[0].toStdString();
    // Across midnight the search is a range on expressions over IX_Trans_EmpAt rather than
    // equality on one date.
    ExpectIndexed(
        "HasTrans across midnight",
        [&] { tr.HasTrans("2003-05-01", "2003-05-02", "E01", "22:00", "06:00", false, has, time); },
        "IX_Trans_EmpAt", "F_EmpID=? AND <expr>>? AND <expr><?");

    int16_t hours = 0;
    clsBJ bj;
    clsCC cc;
    clsSJ sj;
    clsXJ xj;
    for (clsLeave* leave : std::initializer_list<clsLeave*>{&bj, &cc, &sj, &xj}) {
        leave->HConnect(&conn);
        ExpectIndexed(
            "HasTheHoliday", [&] { leave->HasTheHoliday("2003-05-01", "E01", has, hours); },
            QStringLiteral("IX_%1_Emp").arg(leave->Table().mid(2)), "F_EmpID=? AND F_DateFr<?");
    }
    clsJB jb;
    jb.HConnect(&conn);
    float jbHours = 0;
    ExpectIndexed(
        "overtime of a day", [&] { jb.HasTheHoliday("2003-05-01", 8, "E01", has, jbHours); }, "IX_JB_Emp",
        "F_EmpID=?");
    clsWQ wq;
    wq.HConnect(&conn);
    wq.FEmpID("E01");
    wq.FDate("2003-05-01");
    ExpectIndexed(
        "field work of a day", [&] { wq.DoSearch(err, WQ_BYEMPIDDATE); }, "IX_WQ_EmpDate",
        "F_EmpID=? AND F_Date=?");
}

}  // namespace
