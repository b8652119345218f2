/*
 * Runs the same tests on each of the four leave record classes CC, SJ, XJ and BJ, each with its
 * own table. Kind holds the table and query names and a factory for the class. The fixture builds
 * a connected record, and AddLeave adds a row with a chosen id, fixed times and the given hours.
 * The tests cover summing the hours of a day across overlapping rows, the register's id numbering,
 * listing, update, counted-flag update and delete, and the behaviour without a connection.
 */
#include <functional>
#include <memory>

#include "RecordsTest.h"
#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsSJ.h"
#include "records/clsXJ.h"

namespace {

using recordstest::Cells;

struct Kind {
    const char* table;
    const char* query;
    std::function<std::unique_ptr<clsLeave>()> make;
};
// Lets gtest print a parameter by its table name in failure messages.
void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.table;
}

class Leave : public recordstest::RecordsTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        rec = GetParam().make();
        rec->HConnect(&conn);
        // The table name is kept for raw SQL against the class's own table.
        table = QString::fromLatin1(GetParam().table);
    }
    eDB_RESULT AddLeave(int64_t id, const QString& emp, const QString& from, const QString& to,
                        int16_t hours) {
        auto r = GetParam().make();
        r->HConnect(&conn);
        r->FID(id);
        r->FEmpID(emp);
        r->FDateFr(from);
        r->FTimeFr("08:00");
        r->FDateTo(to);
        r->FTimeTo("17:00");
        r->FReason(QStringLiteral("看病"));
        r->FRatify(QStringLiteral("李四"));
        r->FHour(hours);
        QString err;
        return r->Add(err, 0);
    }
    std::unique_ptr<clsLeave> rec;
    QString table;
};

TEST_P(Leave, OverlappingRowsOfADayAddUp) {
    ASSERT_EQ(AddLeave(1, "E01", "2003-05-01", "2003-05-03", 4), DB_ADDOK);
    ASSERT_EQ(AddLeave(2, "E01", "2003-05-03", "2003-05-04", 3), DB_ADDOK);
    ASSERT_EQ(AddLeave(3, "E02", "2003-05-01", "2003-05-31", 8), DB_ADDOK);
    ASSERT_EQ(AddLeave(4, "E01", "2003-05-10", "2003-05-10", 0), DB_ADDOK);
    struct Case {
        const char* day;
        bool has;
        int16_t hours;
    } cases[] = {
        {"2003-05-01", true, 4}, {"2003-05-02", true, 4},   {"2003-05-03", true, 7},
        {"2003-05-04", true, 3}, {"2003-05-05", false, -1}, {"2003-04-30", false, -1},
        {"2003-05-10", true, 0}, {"2003-5-3", false, -1},
    };
    for (const Case& c : cases) {
        bool has = !c.has;
        int16_t hours = -1;  // kept when nothing covers the day
        EXPECT_EQ(rec->HasTheHoliday(c.day, "E01", has, hours), DB_OK) << c.day;
        EXPECT_EQ(has, c.has) << c.day;
        EXPECT_EQ(hours, c.hours) << c.day;
    }
    // A quote in the employee id cannot change the statement.
    bool has = true;
    int16_t hours = -1;
    EXPECT_EQ(rec->HasTheHoliday("2003-05-01", "E01' or 'a'='a", has, hours), DB_OK);
    EXPECT_FALSE(has);
    // A sum beyond 16 bits fails after the rows were found.
    Exec(QStringLiteral("UPDATE %1 SET F_Hour=30000 WHERE F_EmpID='E01'").arg(table));
    // On the 3rd, two rows at 30000 give 60000, beyond 16 bits. The found flag is already set, but
    // hours keeps the caller's -1.
    EXPECT_EQ(rec->HasTheHoliday("2003-05-03", "E01", has, hours), DB_FAIL);
    EXPECT_TRUE(has);
    EXPECT_EQ(hours, -1);
}

TEST_P(Leave, RegisterAddsListsAndChangesRows) {
    int64_t id = 0;
    QString msg;
    ASSERT_EQ(rec->GetMaxID(id, msg), DB_OK);
    // On an empty table, the next id is 1.
    EXPECT_EQ(id, 1);
    AddEmp("E01", "王五", QStringLiteral("  销售部  "));
    ASSERT_EQ(AddLeave(41, "E01", "2003-05-01", "2003-05-02", 8), DB_ADDOK);
    ASSERT_EQ(AddLeave(7, "E99", "2003-06-01", "2003-06-01", 4), DB_ADDOK);  // employee since deleted
    ASSERT_EQ(rec->GetMaxID(id, msg), DB_OK);
    // The highest id is 41, so the next is 42.
    EXPECT_EQ(id, 42);
    // Record numbers are SQLite's 64-bit ones: a row numbered beyond 32 bits is continued from.
    ASSERT_EQ(AddLeave(5000000000, "E01", "2003-07-01", "2003-07-01", 8), DB_ADDOK);
    ASSERT_EQ(rec->GetMaxID(id, msg), DB_OK);
    EXPECT_EQ(id, 5000000001);
    // The large row is removed again, so the listing below sees only ids 7 and 41.
    conn.Execute(QStringLiteral("delete from %1 where F_ID=5000000000").arg(table));

    int32_t rows = 5;
    const auto cells = Cells(rec->ExeSearch(" 1=1 ORDER BY F_ID", rows));
    // Starting at 5, two result rows leave rows at 7.
    EXPECT_EQ(rows, 7);
    ASSERT_EQ(cells.size(), 2);
    // Ordered by F_ID, id 7 comes first. Its employee E99 has no employee row, so the name and
    // department cells are empty.
    EXPECT_EQ(cells[0], (QStringList{"E99", "", "2003-06-01", "08:00", "2003-06-01", "17:00", "4", "看病",
                                     "李四", "", "7"}));
    EXPECT_EQ(cells[1][1], QStringLiteral("王五"));
    // The listing shows the department with its spaces, unlike DoSearch below.
    EXPECT_EQ(cells[1][9], QStringLiteral("  销售部  "));
    rows = 0;
    EXPECT_EQ(rec->ExeSearch(" F_EmpName='nobody' ", rows), QString());
    EXPECT_EQ(rec->ExeSearch("", rows), QString());
    EXPECT_EQ(rows, 0);

    rec->FID(41);
    QString err;
    ASSERT_EQ(rec->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(rec->FEmpName(), QStringLiteral("王五"));
    EXPECT_EQ(rec->FDept(), QStringLiteral("销售部"));  // trimmed, from the saved query
    rec->FReason(QStringLiteral("O'Brien's wedding"));
    ASSERT_EQ(rec->Update(err, 0), DB_UPDOK) << err.toStdString();
    rec->FIsTJ(1);
    rec->FHour(1);
    ASSERT_EQ(rec->Update(err, 2), DB_UPDOK);  // the counted flag only
    // The quoted reason was saved by the full update. Mode 2 wrote only the flag, so F_Hour stays
    // 8.
    EXPECT_EQ(Rows(QStringLiteral("SELECT F_Reason,F_Hour,F_IsTJ FROM %1 WHERE F_ID=41").arg(table)),
              QStringList{"O'Brien's wedding|8|1"});
    // The counted-flag update touched only row 41.
    EXPECT_EQ(Rows(QStringLiteral("SELECT F_IsTJ FROM %1 WHERE F_ID=7").arg(table)), QStringList{"0"});
    ASSERT_EQ(rec->Delete(err, 0), DB_DELOK);
    // A second delete of the same id finds no row.
    EXPECT_EQ(rec->Delete(err, 0), DB_DELNONE);

    SQLFieldArray fields;
    ASSERT_TRUE(rec->GetSQLField(fields));
    // Ten named fields plus an empty last entry.
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[9].ShowName, QStringLiteral("每天统计小时数"));
    EXPECT_TRUE(fields[10].FieldName.isEmpty());
}

TEST_P(Leave, WithoutConnection) {
    auto r = GetParam().make();
    int32_t rows = 0;
    // Without HConnect, the search returns empty text, the day check fails and GetMaxID throws
    // ado::Error.
    EXPECT_EQ(r->ExeSearch(" 1=1 ", rows), QString());
    bool has = false;
    int16_t hours = 0;
    EXPECT_EQ(r->HasTheHoliday("2003-05-01", "E01", has, hours), DB_FAIL);
    int64_t id = 0;
    QString msg;
    EXPECT_THROW(r->GetMaxID(id, msg), ado::Error);
    r->FReason(QString(60, QLatin1Char('r')));
    r->FRatify(QString(25, QLatin1Char('a')));
    EXPECT_EQ(r->FReason().size(), 60);
    EXPECT_EQ(r->FRatify().size(), 25);
    // The write refuses them before it needs the connection.
    QString err;
    EXPECT_EQ(r->Add(err, 0), DB_ADDERR);
    // F_Reason is named in the message: 60 characters against a width of 50.
    EXPECT_EQ(err, QStringLiteral("F_Reason“%1”有60个字符，超过了能保存的50个字符。")
                       .arg(QString(60, QLatin1Char('r'))));
}

// Each test's name ends with its table name, such as T_CC.
INSTANTIATE_TEST_SUITE_P(FourKinds, Leave,
                         ::testing::Values(Kind{"T_CC", "Q_CC", [] { return std::make_unique<clsCC>(); }},
                                           Kind{"T_SJ", "Q_SJ", [] { return std::make_unique<clsSJ>(); }},
                                           Kind{"T_XJ", "Q_XJ", [] { return std::make_unique<clsXJ>(); }},
                                           Kind{"T_BJ", "Q_BJ", [] { return std::make_unique<clsBJ>(); }}),
                         [](const auto& info) { return std::string(info.param.table); });

}  // namespace
