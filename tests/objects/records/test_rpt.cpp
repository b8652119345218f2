#include "RecordsTest.h"
#include "ado/JetSql.h"
#include "records/clsRpt.h"

namespace {

const QStringList kTables = {"T_BJ",       "T_CC",     "T_XJ",    "T_SJ",        "T_JB",      "T_WQ",
                             "T_KQ",       "T_MTJ",    "T_Trans", "T_TransLost", "T_Collect", "T_Log",
                             "T_Holiday",  "T_Emp",    "T_Dept",  "T_KQJ",       "T_Shift",   "T_BCType",
                             "T_RostCode", "T_Roster", "T_User",  "T_PBSet",     "T_Prn"};

class Rpt : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        rpt.HConnect(&conn);
        ado::Transaction seed(conn);  // one sync for the whole fixture
        int id = 1;
        for (const char* t : {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"})
            for (const auto& [fr, to] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"2003-11-10", "2003-11-20"},  // starts before the period
                     {"2003-11-20", "2003-11-22"},  // inside
                     {"2004-02-05", "2004-02-12"},  // ends after it
                 })
                Exec(QStringLiteral(
                         "INSERT INTO %1 (F_ID,F_EmpID,F_DateFr,F_DateTo) VALUES (%2,'E01','%3','%4')")
                         .arg(t)
                         .arg(id++)
                         .arg(fr, to));
        for (const char* d : {"2003-11-14", "2003-11-15", "2004-02-10", "2004-02-11"}) {
            Exec(QStringLiteral("INSERT INTO T_WQ (F_ID,F_EmpID,F_Date) VALUES (%1,'E01','%2')")
                     .arg(id++)
                     .arg(d));
            Exec(QStringLiteral("INSERT INTO T_KQ (F_EmpID,F_Date) VALUES ('E01','%1')").arg(d));
            Exec(QStringLiteral("INSERT INTO T_Trans (F_EmpID,F_Date,F_Time) VALUES ('E01','%1','08:00')")
                     .arg(d));
            Exec(QStringLiteral("INSERT INTO T_TransLost (F_Date) VALUES ('%1')").arg(d));
        }
        for (const auto& [y, m] : std::initializer_list<std::pair<int, int>>{
                 {2002, 12}, {2003, 10}, {2003, 11}, {2003, 12}, {2004, 1}, {2004, 2}, {2004, 3}, {2004, 11}})
            Exec(QStringLiteral("INSERT INTO T_MTJ (F_EmpID,F_Year,F_Month) VALUES ('E01',%1,%2)")
                     .arg(y)
                     .arg(m));
        Exec("INSERT INTO T_Collect (F_WorkNo,F_KQDate) VALUES ('1','2001-01-01')");
        Exec("INSERT INTO T_Log (F_Date) VALUES ('2001-01-01')");
        Exec("INSERT INTO T_Holiday (F_ID,F_Name) VALUES (1,'h')");
        Exec("INSERT INTO T_Emp (F_EmpID,F_Name) VALUES ('E01','n')");
        Exec("INSERT INTO T_Dept (F_ID,F_Name) VALUES (1,'d')");
        Exec("INSERT INTO T_KQJ (F_Name,F_Address) VALUES ('k','001')");
        Exec("INSERT INTO T_Shift (F_Name) VALUES ('s')");
        Exec("INSERT INTO T_BCType (F_ID,F_Name) VALUES (1,'b')");
        Exec("INSERT INTO T_RostCode (F_ID,F_Name) VALUES (1,'r')");
        Exec("INSERT INTO T_Roster (ROSTER_NUM) VALUES (1)");
        Exec("INSERT INTO T_User (F_ID,F_UserID) VALUES (2,'op')");
        Exec("INSERT INTO T_PBSet (F_Name) VALUES ('p')");
        Exec("INSERT INTO T_Prn (F_Key,F_ModeID) VALUES ('G_EMP',1)");
        seed.Commit();
    }
    QStringList Snapshot() {
        QStringList s;
        for (const QString& t : kTables)
            s << t + QLatin1Char('=') + Rows("SELECT * FROM " + t).join(QLatin1Char(';'));
        return s;
    }
    clsRpt rpt;
};

TEST_F(Rpt, PeriodRemovesExactlyItsRowsAndEveryCollectedAndLogRow) {
    ASSERT_TRUE(rpt.ClearWorkData("2003-11-15", "2004-02-10"));
    for (const char* t : {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT F_DateFr FROM %1 ORDER BY F_ID").arg(t)),
                  (QStringList{"2003-11-10", "2004-02-05"}))
            << t;
    for (const char* t : {"T_WQ", "T_KQ", "T_Trans", "T_TransLost"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT F_Date FROM %1 ORDER BY F_Date").arg(t)),
                  (QStringList{"2003-11-14", "2004-02-11"}))
            << t;
    EXPECT_EQ(Rows("SELECT F_Year||'-'||F_Month FROM T_MTJ ORDER BY F_Year,F_Month"),
              (QStringList{"2002-12", "2003-10", "2004-3", "2004-11"}));
    EXPECT_EQ(Count("T_Collect") + Count("T_Log"), 0);
    EXPECT_EQ(Count("T_Emp"), 1);
}

TEST_F(Rpt, OpenBounds) {
    Watch();
    // The deletion of a table: the bounds given end its condition (bound), the open one is left out.
    const auto deletion = [&](const char* table) {
        for (const QString& s : statements)
            if (s.startsWith(QStringLiteral("delete * from  %1 where ").arg(QString::fromLatin1(table)))) return s;
        return QString();
    };
    ASSERT_TRUE(rpt.ClearWorkData("2004-02-05", ""));
    EXPECT_TRUE(deletion("T_BJ").endsWith(QStringLiteral(" and F_DateFr>=?"))) << deletion("T_BJ").toStdString();
    EXPECT_TRUE(deletion("T_KQ").endsWith(QStringLiteral(" and F_Date>=?"))) << deletion("T_KQ").toStdString();
    EXPECT_EQ(Rows("SELECT F_DateFr FROM T_SJ ORDER BY F_ID"), (QStringList{"2003-11-10", "2003-11-20"}));
    EXPECT_EQ(Rows("SELECT F_Date FROM T_KQ ORDER BY F_Date"), (QStringList{"2003-11-14", "2003-11-15"}));
    EXPECT_EQ(Count("T_MTJ"), 5);  // February 2004 onwards
    statements.clear();
    ASSERT_TRUE(rpt.ClearWorkData("", "2003-11-20"));
    EXPECT_TRUE(deletion("T_BJ").endsWith(
        QStringLiteral(" and F_DateFr<=iif(F_DateTo is null or F_DateTo='',F_DateFr,F_DateTo) and "
                       "iif(F_DateTo is null or F_DateTo='',F_DateFr,F_DateTo)<=?")))
        << deletion("T_BJ").toStdString();
    EXPECT_EQ(Count("T_SJ"), 1);
    ASSERT_TRUE(rpt.ClearWorkData());
    for (const QString& t : kTables.mid(0, 12)) EXPECT_EQ(Count(t), 0) << t.toStdString();
}

// Every table the period clearing touches, with rows just inside, just outside and with empty dates: only
// the rows that lie in the period go. A register row without an end date (overtime entered as hours) ends
// on its first day; a row without a first day or date lies in no period.
TEST_F(Rpt, OnlyRowsLyingInThePeriodGoWhateverTheirEmptyDates) {
    for (const char* t : {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB", "T_WQ", "T_KQ", "T_Trans", "T_TransLost"})
        Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    struct Row {
        const char* fr;
        const char* to;  // nullptr: NULL
        bool goes;
    };
    const Row registers[] = {
        {"2004-06-08", "2004-06-09", true},   // the whole period
        {"2004-06-08", "", true},             // entered hours on the first day
        {"2004-06-09", nullptr, true},        // entered hours on the last day, no end stored
        {"2004-06-07", "2004-06-08", false},  // starts the day before
        {"2004-06-09", "2004-06-10", false},  // ends the day after
        {"2004-06-20", "", false},            // entered hours after the period
        {"2004-07-15", "", false},
        {"2004-06-07", "", false},            // entered hours the day before
        {"", "2004-06-09", false},            // no first day
        {"", "", false},
    };
    const QStringList regs = {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"};
    int id = 100;
    for (const QString& t : regs)
        for (const Row& r : registers)
            Exec(QStringLiteral("INSERT INTO %1 (F_ID,F_EmpID,F_DateFr,F_DateTo) VALUES (%2,'E01','%3',%4)")
                     .arg(t)
                     .arg(id++)
                     .arg(QString::fromLatin1(r.fr),
                          r.to ? ado::Quote(QString::fromLatin1(r.to)) : QStringLiteral("NULL")));
    const struct {
        const char* date;
        bool goes;
    } days[] = {{"2004-06-08", true}, {"2004-06-09", true}, {"2004-06-07", false}, {"2004-06-10", false}, {"", false}};
    const QStringList dayTables = {"T_WQ", "T_KQ", "T_Trans", "T_TransLost"};
    for (const auto& d : days) {
        const QString q = ado::Quote(QString::fromLatin1(d.date));
        Exec(QStringLiteral("INSERT INTO T_WQ (F_ID,F_EmpID,F_Date) VALUES (%1,'E01',%2)").arg(id++).arg(q));
        // The daily table cannot hold an empty date text (its month index reads the date): no date is NULL.
        Exec(QStringLiteral("INSERT INTO T_KQ (F_EmpID,F_Date) VALUES ('E%1',%2)")
                 .arg(id++)
                 .arg(*d.date ? q : QStringLiteral("NULL")));
        Exec(QStringLiteral("INSERT INTO T_Trans (F_EmpID,F_Date,F_Time) VALUES ('E01',%1,'08:00')").arg(q));
        Exec(QStringLiteral("INSERT INTO T_TransLost (F_Date) VALUES (%1)").arg(q));
    }
    QStringList keptRegisters, keptDays;
    for (const Row& r : registers)
        if (!r.goes) keptRegisters << QString::fromLatin1(r.fr) + "|" + (r.to ? QString::fromLatin1(r.to) : QString());
    for (const auto& d : days)
        if (!d.goes) keptDays << QString::fromLatin1(d.date);
    keptDays.sort();

    // Both bounds, and each bound alone (the other one open).
    ASSERT_TRUE(rpt.ClearWorkData("2004-06-08", "2004-06-09"));
    for (const QString& t : regs)
        EXPECT_EQ(Rows(QStringLiteral("SELECT F_DateFr, F_DateTo FROM %1 ORDER BY F_ID").arg(t)), keptRegisters)
            << t.toStdString();
    for (const QString& t : dayTables)
        EXPECT_EQ(Rows(QStringLiteral("SELECT coalesce(F_Date,'') FROM %1 ORDER BY F_Date").arg(t)), keptDays) << t.toStdString();

    // From a start on: the rows after it go, the undated ones stay.
    ASSERT_TRUE(rpt.ClearWorkData("2004-06-09", ""));
    for (const QString& t : regs)
        EXPECT_EQ(Rows(QStringLiteral("SELECT F_DateFr, F_DateTo FROM %1 ORDER BY F_ID").arg(t)),
                  (QStringList{"2004-06-07|2004-06-08", "2004-06-07|", "|2004-06-09", "|"}))
            << t.toStdString();
    // Up to an end: the undated rows still stay.
    ASSERT_TRUE(rpt.ClearWorkData("", "2004-06-08"));
    for (const QString& t : regs)
        EXPECT_EQ(Rows(QStringLiteral("SELECT F_DateFr, F_DateTo FROM %1 ORDER BY F_ID").arg(t)),
                  (QStringList{"|2004-06-09", "|"}))
            << t.toStdString();
    for (const QString& t : dayTables)
        EXPECT_EQ(Rows(QStringLiteral("SELECT coalesce(F_Date,'') FROM %1").arg(t)), QStringList{""}) << t.toStdString();
}

// A register row whose end lies before its start lies in no period, whichever bound is open: it stays, and
// is named unless both its days lie on one side outside the period.
TEST_F(Rpt, ARowRunningBackwardsLiesInNoPeriodAndIsNamed) {
    const QStringList regs = {"T_BJ", "T_CC", "T_XJ", "T_SJ", "T_JB"};
    int id = 100;
    for (const QString& t : regs)
        Exec(QStringLiteral("INSERT INTO %1 (F_ID,F_EmpID,F_DateFr,F_DateTo) "
                            "VALUES (%2,'B1','2004-06-09','2004-06-08')")
                 .arg(t)
                 .arg(id++));
    const struct {
        const char* start;
        const char* end;
        bool named;
    } cases[] = {
        {"2004-06-08", "2004-06-09", true}, {"2004-06-01", "", true},  {"", "2004-06-30", true},
        {"2004-06-08", "2004-06-08", true}, {"2004-06-10", "", false}, {"", "2004-06-07", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        ASSERT_TRUE(rpt.ClearWorkData(QString::fromLatin1(c.start), QString::fromLatin1(c.end)));
        for (const QString& t : regs)
            EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM %1 WHERE F_EmpID='B1'").arg(t)),
                      QStringList{"1"})
                << t.toStdString();
        const QString named = rpt.Reversed().join('\n');
        EXPECT_EQ(rpt.Reversed().size(), c.named ? regs.size() : 0) << named.toStdString();
        EXPECT_TRUE(!c.named ||
                    rpt.Reversed().first() == QStringLiteral("病假登记：员工“B1”，日期“2004-06-09”至“2004-06-08”"))
            << named.toStdString();
        EXPECT_EQ(rpt.Unread(), QStringList{});
    }
}

TEST_F(Rpt, ABoundThatIsNotOneWholeDateIsRefusedBeforeAnythingIsDeleted) {
    const QStringList before = Snapshot();
    const struct {
        const char* start;
        const char* end;
    } cases[] = {
        {"2005-01-01# or 1=1 or F_Date=#2005-01-01", "2005-12-31"},
        {"2003-11-15", "2004-02-10# or 1=1 or F_Date=#2004-02-10"},
        {"x' or 1=1 or 'x", "2004-02-10"},
        {"2003-11-15", "2004-02-10' or '1'='1"},
        {"2003-11-15 or 1=1", ""},
        {"", "2004-02-10)"},
        {"2003-02-30", "2004-02-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        // No transaction around it: the refusal itself must leave every row.
        EXPECT_FALSE(rpt.ClearWorkData(QString::fromUtf8(c.start), QString::fromUtf8(c.end)));
        EXPECT_EQ(Snapshot(), before);
    }
    clsRpt unconnected;
    EXPECT_FALSE(unconnected.ClearWorkData());
    EXPECT_FALSE(unconnected.ClearAllData(QStringLiteral("管理员")));
}

TEST_F(Rpt, BoundsInAnotherDateFormCompareAsTheStoredDates) {
    // "2003/11/15" compared as text would keep every leave row of the period.
    ASSERT_TRUE(rpt.ClearWorkData("2003/11/15", "2/10/2004"));
    EXPECT_EQ(Rows("SELECT F_DateFr FROM T_BJ ORDER BY F_ID"), (QStringList{"2003-11-10", "2004-02-05"}));
    EXPECT_EQ(Rows("SELECT F_Date FROM T_Trans ORDER BY F_Date"), (QStringList{"2003-11-14", "2004-02-11"}));
    EXPECT_EQ(Count("T_MTJ"), 4);
}

TEST_F(Rpt, ClearAllKeepsPlansLayoutsAndTheAdministratorAndRollsBackCompletely) {
    const QStringList before = Snapshot();
    conn.BeginTrans();
    ASSERT_TRUE(rpt.ClearAllData(QStringLiteral("管理员")));
    for (const QString& t : kTables.mid(0, 20)) EXPECT_EQ(Count(t), 0) << t.toStdString();
    EXPECT_EQ(Rows("SELECT F_UserID FROM T_User"), QStringList{"管理员"});
    EXPECT_EQ(Count("T_PBSet"), 1);
    EXPECT_EQ(Count("T_Prn"), 1);
    conn.RollbackTrans();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Rpt, ClearAllFailures) {
    const QStringList before = Snapshot();
    // A name that is no login would delete every login: nothing is deleted.
    EXPECT_FALSE(rpt.ClearAllData(QStringLiteral("nobody")));
    EXPECT_FALSE(rpt.ClearAllData(QStringLiteral("管理员' or '1'='1")));
    EXPECT_EQ(Snapshot(), before);
    // A deletion that fails half-way leaves the rest to the caller's rollback.
    Exec(
        "CREATE TEMP TRIGGER keep_roster BEFORE DELETE ON T_Roster BEGIN SELECT RAISE(ABORT, 'in use'); END");
    conn.BeginTrans();
    EXPECT_FALSE(rpt.ClearAllData(QStringLiteral("管理员")));
    EXPECT_EQ(Count("T_Emp"), 0);
    EXPECT_EQ(Count("T_User"), 2);
    conn.RollbackTrans();
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
