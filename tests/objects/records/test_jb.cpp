/*
 * Tests clsJB against a test database. AddJB writes a row through the class's own Add, using the
 * next id from GetMaxID, and Swipe inserts a raw T_Trans row. Expect calls HasTheHoliday for one
 * day and checks both the flag and the hours added to a starting value of 1. The cases cover
 * entered hours counted on their start date, registrations with a check flag that mark every day
 * they cover, and the register's list, update and field definitions.
 */
#include "RecordsTest.h"
#include "records/clsJB.h"

namespace {

using recordstest::Cells;

class JB : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        jb.HConnect(&conn);
    }
    void AddJB(const QString& emp, const QString& dateFr, const QString& timeFr, const QString& dateTo,
               const QString& timeTo, int16_t hours, int16_t check) {
        clsJB r;
        r.HConnect(&conn);
        int64_t id = 0;
        QString msg, err;
        // GetMaxID supplies the next free id, which Add needs to have set beforehand.
        ASSERT_EQ(r.GetMaxID(id, msg), DB_OK);
        r.FID(id);
        r.FEmpID(emp);
        r.FDateFr(dateFr);
        r.FTimeFr(timeFr);
        r.FDateTo(dateTo);
        r.FTimeTo(timeTo);
        r.FJBHours(hours);
        r.FReason(QStringLiteral("赶工"));
        r.FRatify(QStringLiteral("李四"));
        r.FKQCheck(check);
        ASSERT_EQ(r.Add(err, 0), DB_ADDOK) << err.toStdString();
    }
    void Swipe(const QString& emp, const QString& date, const QString& time) {
        Exec(QStringLiteral("INSERT INTO T_Trans (F_EmpID,F_Date,F_Time) VALUES ('%1','%2','%3')")
                 .arg(emp, date, time));
    }
    struct Day {
        const char* emp;
        const char* day;
        bool has;
        float hours;
    };
    void Expect(const Day& c) {
        // Preset to the opposite of the expected answer, so the call is proven to set it.
        bool has = !c.has;
        float hours = 1;  // the caller's value is added to, not replaced
        EXPECT_EQ(jb.HasTheHoliday(c.day, 8, c.emp, has, hours), DB_OK) << c.emp << ' ' << c.day;
        EXPECT_EQ(has, c.has) << c.emp << ' ' << c.day;
        EXPECT_FLOAT_EQ(hours, 1 + c.hours) << c.emp << ' ' << c.day;
    }
    clsJB jb;
};

TEST_F(JB, EnteredHoursCountOnTheirStartDate) {
    AddJB("E01", "2003-05-01", "18:00", "", "", 2, 0);
    // Two E01 rows on the same start date sum: 2 + 3 gives 5.
    AddJB("E01", "2003-05-01", "", "", "", 3, 0);
    // A row with 0 hours still makes the day count as one with overtime.
    AddJB("E01", "2003-05-02", "18:00", "", "", 0, 0);
    AddJB("E02", "2003-05-01", "18:00", "", "", 5, 0);
    const Day cases[] = {
        {"E01", "2003-05-01", true, 5}, {"E01", "2003-05-02", true, 0}, {"E01", "2003-05-03", false, 0},
        {"E01", "2003-5-1", false, 0},  {"E02", "2003-05-01", true, 5}, {"E03", "2003-05-01", false, 0},
    };
    for (const Day& c : cases) Expect(c);
}

TEST_F(JB, RecheckRegistrationsMarkTheirDaysAndAddTheirWindowsHours) {
    // The hours themselves are tabled with the daily calculation; here the register's own frame: the days a
    // registration covers, entered hours beside it, other employees.
    AddJB("E01", "2003-05-10", "18:00", "2003-05-12", "20:00", 0, 1);
    AddJB("E01", "2003-05-11", "", "", "", 2, 0);
    Swipe("E01", "2003-05-11", "17:30");
    Swipe("E01", "2003-05-11", "19:00:00");
    Swipe("E02", "2003-05-11", "20:00");  // someone else
    const Day cases[] = {
        {"E01", "2003-05-09", false, 0}, {"E01", "2003-05-10", true, 0}, {"E01", "2003-05-11", true, 3},
        {"E01", "2003-05-12", true, 0},  {"E01", "2003-05-13", false, 0}, {"E02", "2003-05-11", false, 0},
    };
    for (const Day& c : cases) Expect(c);
}

TEST_F(JB, RegisterListsAndChangesRows) {
    AddJB("E01", "2003-05-01", "18:00", "", "", 2, 0);
    AddJB("E02", "2003-05-03", "18:00", "2003-05-03", "21:00", 0, 2);
    // Starting at 5, the two result rows leave rows at 7.
    int32_t rows = 5;
    const auto cells = Cells(jb.ExeSearch(" 1=1 ORDER BY F_ID", rows));
    EXPECT_EQ(rows, 7);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0],
              (QStringList{"E01", "", "2003-05-01", "18:00", "否", "", "", "2", "赶工", "李四", "", "1"}));
    // The second row has check flag 2, so its shown flag differs from the first row's, which has
    // 0.
    EXPECT_EQ(cells[1][4], QStringLiteral("是"));
    rows = 0;
    // An empty where clause returns no text at all, as does a clause that matches nothing.
    EXPECT_EQ(jb.ExeSearch("", rows), QString());
    EXPECT_EQ(jb.ExeSearch(" F_EmpID='E09' ", rows), QString());
    EXPECT_EQ(rows, 0);

    jb.FID(1);
    QString err;
    ASSERT_EQ(jb.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(jb.FJBHours(), 2);
    jb.FIsTJ(1);
    jb.FJBHours(9);
    Watch();
    // JB_UPDTJ writes only F_IsTJ, so the 9 hours in memory reach the row only with the full
    // update that follows.
    ASSERT_EQ(jb.Update(err, JB_UPDTJ), DB_UPDOK);
    EXPECT_EQ(statements.last(), QStringLiteral("UPDATE T_JB\rSET\rF_IsTJ=1\rWHERE  F_ID=1"));
    EXPECT_EQ(Rows("SELECT F_JBHours,F_IsTJ FROM T_JB WHERE F_ID=1"), QStringList{"2|1"});
    ASSERT_EQ(jb.Update(err, 0), DB_UPDOK);
    EXPECT_EQ(Rows("SELECT F_JBHours,F_IsTJ FROM T_JB WHERE F_ID=1"), QStringList{"9|1"});

    SQLFieldArray fields;
    ASSERT_TRUE(jb.GetSQLField(fields));
    // Eleven named fields plus an empty last entry.
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[10].FieldName, QStringLiteral("F_KQCheck"));
    EXPECT_TRUE(fields[11].FieldName.isEmpty());

    clsJB unconnected;
    bool has = true;
    float hours = 0;
    // Without a connection, the call fails instead of reporting no overtime.
    EXPECT_EQ(unconnected.HasTheHoliday("2003-05-01", 8, "E01", has, hours), DB_FAIL);
}

}  // namespace
