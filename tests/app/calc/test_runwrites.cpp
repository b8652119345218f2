// The runs' writes against another workstation's: a row deleted or added between the run's reads and its
// write is written by its key, so every employee computed ends with exactly his rows, once each.
#include "CalcFixture.h"
#include "support/TestFolder.h"

namespace calctest {
namespace {

class RunWrites : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        for (const EmpInfo& e : SelectEmployees(conn, CalcScope{}))
            if (e.IsKQ != 0) order.push_back(e.EmpID);
        ASSERT_GE(order.size(), 3u);
    }
    // The dates of the employee's computed rows, by date.
    QStringList Dates(const QString& emp) {
        return testsupport::QueryRows(other, QStringLiteral("SELECT F_Date FROM T_KQ WHERE F_EmpID='%1' AND "
                                                            "F_Note<>'手工' ORDER BY F_Date")
                                                 .arg(emp));
    }
    void ExecAll(const QStringList& sql) {
        for (const QString& s : sql) conn.ExecuteNative(s);
    }

    ado::Connection other;       // the other workstation, and the observer
    std::vector<QString> order;  // the employees of attendance, in run order
};

// Another workstation deletes an employee's row that the run read as stored, and adds one that it read as
// missing: once between the run's first reads and its first write (its own connection), once in the middle
// of the run's transaction (a trigger on the run's write of its first employee stands in). Both runs, both
// paths: the run ends done, and the rows are those of an undisturbed run, each employee's day and month once.
TEST_F(RunWrites, ARowAnotherWorkstationDeletesOrAddsMeanwhileIsWrittenByItsKey) {
    ASSERT_TRUE(MakeDailyRun().Run("2004-02-29", "2004-03-14", CalcScope{}).Ok);
    const QStringList days = KQTable(false, &other);
    ASSERT_TRUE(MakeMonthlyRun().Run(2004, 3, CalcScope{}).Ok);
    const QStringList months = MTJTable(false, &other);
    ASSERT_EQ(months.size(), int(order.size()));
    // The other workstation comes with the run's write of `first`, the employee of most days before the
    // last, and changes his later days, the next employee's month and the last employee's days and month.
    size_t at = 0;
    for (size_t i = 1; i + 1 < order.size(); ++i)
        if (Dates(order[i]).size() > Dates(order[at]).size()) at = i;
    const QString first = order[at], second = order[at + 1], last = order.back();
    const QStringList firstDays = Dates(first), lastDays = Dates(last);
    ASSERT_GE(firstDays.size(), 3);
    ASSERT_GE(lastDays.size(), 2);
    auto row = [](const QString& emp, const QString& date) {
        return QStringLiteral("F_EmpID='%1' AND F_Date='%2'").arg(emp, date);
    };

    struct Kind {
        bool monthly;
        QStringList before;     // makes the run update some rows and add others
        QStringList meanwhile;  // the other workstation's deletions and additions
        QString trigger;        // the run's write it comes with, in the middle of the run
    };
    const Kind kinds[] = {
        {false,
         {QStringLiteral("UPDATE T_KQ SET F_KQType='改' WHERE F_EmpID='%1' AND F_Note<>'手工'").arg(first),
          "DELETE FROM T_KQ WHERE " + row(first, firstDays[2]),
          "DELETE FROM T_KQ WHERE " + row(last, lastDays[1])},
         {"DELETE FROM T_KQ WHERE " + row(first, firstDays[1]),
          QStringLiteral("INSERT OR IGNORE INTO T_KQ (F_EmpID, F_Date) VALUES ('%1', '%2')")
              .arg(first, firstDays[2]),
          "DELETE FROM T_KQ WHERE " + row(last, lastDays[0]),
          QStringLiteral("INSERT OR IGNORE INTO T_KQ (F_EmpID, F_Date) VALUES ('%1', '%2')")
              .arg(last, lastDays[1])},
         QStringLiteral("AFTER UPDATE ON T_KQ WHEN NEW.F_EmpID='%1' AND NEW.F_Date='%2'")
             .arg(first, firstDays[0])},
        {true,
         {QStringLiteral("DELETE FROM T_MTJ WHERE F_EmpID='%1'").arg(last)},
         {QStringLiteral("DELETE FROM T_MTJ WHERE F_EmpID='%1'").arg(second),
          QStringLiteral("INSERT OR IGNORE INTO T_MTJ (F_Year, F_Month, F_EmpID) VALUES (2004, 3, '%1')")
              .arg(last)},
         QStringLiteral("AFTER UPDATE ON T_MTJ WHEN NEW.F_EmpID='%1'").arg(first)},
    };
    for (const Kind& k : kinds) {
        for (const CalcPath path : {CalcPath::Fast, CalcPath::Reference}) {
            for (const bool inTransaction : {false, true}) {
                SCOPED_TRACE(std::string(k.monthly ? "monthly" : "daily") +
                             (path == CalcPath::Fast ? " fast" : " reference") +
                             (inTransaction ? ", inside the run's transaction" : ", before the first write"));
                ExecAll(k.before);
                CalcProgress progress;
                bool done = false;
                if (inTransaction) {
                    conn.ExecuteNative("CREATE TRIGGER meanwhile " + k.trigger + " BEGIN " +
                                       k.meanwhile.join("; ") + "; END");
                } else {
                    progress.IsCancelled = [&] {
                        if (!done) {
                            done = true;
                            for (const QString& s : k.meanwhile) other.ExecuteNative(s);
                        }
                        return false;
                    };
                }
                const CalcOutcome out =
                    k.monthly ? MakeMonthlyRun(path).Run(2004, 3, CalcScope{}, progress)
                              : MakeDailyRun(path).Run("2004-02-29", "2004-03-14", CalcScope{}, progress);
                if (inTransaction) conn.ExecuteNative("DROP TRIGGER meanwhile");
                EXPECT_TRUE(inTransaction || done);
                EXPECT_TRUE(out.Ok) << out.Error.toStdString();
                EXPECT_EQ(out.Employees, int(order.size()));
                EXPECT_EQ(k.monthly ? MTJTable(false, &other) : KQTable(false, &other),
                          k.monthly ? months : days);
            }
        }
    }
}

}  // namespace
}  // namespace calctest
