/*
 * Tests clsPBSet, whose T_PBSet rows hold a shift plan's name, type, seven weekday columns and 31
 * day columns, all as text. Columns() pairs each column name with lambdas for its getter and
 * setter, so each test can loop over all 40 columns. FKey selects the row for search, update and
 * delete. An update that renames a plan also renames it in the shift of each employee naming it
 * exactly, and a delete is refused while an employee uses the plan. Setters keep long texts whole;
 * TooLong names the first column that is too long, and writes refuse it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RecordFixture.h"
#include "core/clsPBSet.h"
#include "vbrt/Vb.h"

namespace {

using PBSet = coretest::RecordTest<clsPBSet>;

// Every column with its property: the column is the property's name with "F_" for its "F".
struct TextColumn {
    QString column;
    // Reads the column's property from a const object; set writes it, so one entry covers both
    // directions.
    std::function<QString(const clsPBSet&)> get;
    std::function<void(clsPBSet&, const QString&)> set;
};
// Pastes the property name twice: COL(Mon) yields the column "F_Mon" with lambdas calling s.FMon()
// and s.FMon(v).
#define COL(P)                                                               \
    {                                                                        \
        QStringLiteral("F_" #P), [](const clsPBSet& s) { return s.F##P(); }, \
            [](clsPBSet& s, const QString& v) { s.F##P(v); }                 \
    }
const std::vector<TextColumn>& Columns() {
    static const std::vector<TextColumn> cols = {
        COL(Name), COL(Type), COL(Mon), COL(Tue), COL(Wed), COL(Thu), COL(Fri), COL(Sat), COL(Sun), COL(D1),
        COL(D2),   COL(D3),   COL(D4),  COL(D5),  COL(D6),  COL(D7),  COL(D8),  COL(D9),  COL(D10), COL(D11),
        COL(D12),  COL(D13),  COL(D14), COL(D15), COL(D16), COL(D17), COL(D18), COL(D19), COL(D20), COL(D21),
        COL(D22),  COL(D23),  COL(D24), COL(D25), COL(D26), COL(D27), COL(D28), COL(D29), COL(D30), COL(D31),
    };
    return cols;
}
#undef COL

TEST_F(PBSet, EveryColumnTravelsToItsOwnProperty) {
    const auto& cols = Columns();
    QStringList names;
    for (const TextColumn& c : cols) names << c.column;
    // GetValueFields starts with one blank, then the column names joined by commas.
    EXPECT_EQ(rec.GetValueFields(), " " + names.join(','));
    // Each value holds a quote and its column's index, so a value landing in the wrong column, or
    // a quote not doubled, shows up.
    for (size_t i = 0; i < cols.size(); ++i) cols[i].set(rec, QStringLiteral("班'%1").arg(i));
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK) << err.toStdString();
    EXPECT_TRUE(rec.GetValuesString().startsWith("'班''0'\r,'班''1'\r,'班''2'\r"));
    EXPECT_TRUE(rec.GetValuesString().endsWith(",'班''39'\r"));
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_EQ(Query("SELECT " + cols[i].column + " FROM T_PBSet"),
                  QStringList{QStringLiteral("班'%1").arg(i)});

    auto found = Fresh();
    // The key is the first column's value, since F_Name is also the lookup key.
    found->FKey("班'0");
    ASSERT_EQ(found->DoSearch(err, 0), DB_SELOK);
    for (size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i].get(*found), QStringLiteral("班'%1").arg(i));
}

TEST_F(PBSet, WidthsAndNullColumns) {
    const QString longText = QString(25, QChar(0x6708));  // 25 × 月
    for (const TextColumn& c : Columns()) {
        // A fresh object per column, so TooLong can only report the column just set.
        clsPBSet p;
        c.set(p, longText);
        // Kept whole, and named for the writes to refuse: a shift's name cut could be another shift's.
        EXPECT_EQ(c.get(p), longText) << c.column.toStdString();
        const auto tooLong = p.TooLong();
        ASSERT_TRUE(tooLong) << c.column.toStdString();
        EXPECT_EQ(tooLong->column, c.column);
        // F_Name holds 20 characters; every other column holds 10.
        EXPECT_EQ(tooLong->width, c.column == "F_Name" ? 20 : 10);
        // Cutting to the reported width clears the report, so no other column is too long.
        c.set(p, longText.left(tooLong->width));
        EXPECT_FALSE(p.TooLong()) << c.column.toStdString();
    }
    // NULL columns load as empty texts, and the x set before the search is replaced.
    conn.Execute("INSERT INTO T_PBSet (F_Name,F_Type,F_Mon,F_D31) VALUES ('P',NULL,NULL,NULL)");
    rec.FKey("P");
    rec.FMon("x");
    ASSERT_EQ(rec.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(rec.FType(), "");
    EXPECT_EQ(rec.FMon(), "");
    EXPECT_EQ(rec.FD31(), "");
}

TEST_F(PBSet, RenameThroughTheKeyCarriesTheNameToEmployees) {
    rec.FName("A");
    rec.FType("周");
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Shift) VALUES ('1','A')");
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Shift) VALUES ('2','AB')");
    // Old name in FKey and new name in FName: the update finds the row by A and writes B.
    rec.FKey("A");
    rec.FName("B");
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    const QString update = LastStarting("UPDATE T_PBSet");
    // Every column is written, the empty ones as ''.
    EXPECT_TRUE(update.startsWith("UPDATE T_PBSet\rSET\rF_Name='B'\r,F_Type='周'\r,F_Mon=''\r"));
    EXPECT_TRUE(update.endsWith(",F_D31=''\rWHERE  F_Name='A'"));
    EXPECT_EQ(Query("SELECT F_Name FROM T_PBSet"), QStringList{"B"});
    // Only the employee whose shift is exactly A is renamed; AB is left alone.
    EXPECT_EQ(Query("SELECT F_Shift FROM T_Emp ORDER BY F_EmpID"), (QStringList{"B", "AB"}));
    // The key still says A, and no row has that name any more.
    EXPECT_EQ(rec.Update(err, 0), DB_UPDNONE);

    // The key is not cut: a key longer than the name's width finds no plan.
    auto other = Fresh();
    // A fresh object's key is empty, so its WHERE clause compares F_Name with ''.
    EXPECT_EQ(other->GetWhereString(0), " F_Name=''");
    other->FKey(QString(21, QChar('B')));
    EXPECT_EQ(other->DoSearch(err, 0), DB_SELEMPTY);
    // A plan an employee carries stays.
    other->FKey("B");
    // An employee still names plan B, so the delete is refused and the row stays until that
    // employee is gone.
    EXPECT_EQ(other->Delete(err, 0), DB_DELINUSE);
    EXPECT_EQ(Query("SELECT F_Name FROM T_PBSet"), QStringList{"B"});
    conn.Execute("DELETE FROM T_Emp WHERE F_EmpID='1'");
    EXPECT_EQ(other->Delete(err, 0), DB_DELOK);
}

TEST_F(PBSet, PlanInUseTest) {
    bool inUse = true;
    ASSERT_EQ(rec.ThePlanIsNeed("月计划", err, inUse), DB_OK);
    EXPECT_FALSE(inUse);
    // An employee's shift counts when it matches exactly, hex included, or when it matches after
    // trimming, provided that at most one name across T_RostCode and T_PBSet together trims to it.
    EXPECT_EQ(
        statements.last(),
        QStringLiteral(
            "select * from  T_EMP WHERE ((F_Shift='月计划' and hex(F_Shift)=hex('月计划')) or "
            "(trim(F_Shift,%1)='月计划' and (select count(*) from T_RostCode where "
            "trim(F_Name,%1)='月计划')+(select count(*) from T_PBSet where trim(F_Name,%1)='月计划')<=1))")
            .arg(vb::KeyBlankSqlChars()));
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Shift) VALUES ('1','月计划'),('2','O''Hara')");
    ASSERT_EQ(rec.ThePlanIsNeed("月计划", err, inUse), DB_OK);
    EXPECT_TRUE(inUse);
    ASSERT_EQ(rec.ThePlanIsNeed("O'Hara", err, inUse), DB_OK);
    EXPECT_TRUE(inUse);
    EXPECT_TRUE(err.isEmpty());

    clsPBSet unconnected;
    // Without a connection the result is DB_FAIL, with inUse cleared and err filled.
    EXPECT_EQ(unconnected.ThePlanIsNeed("月计划", err, inUse), DB_FAIL);
    EXPECT_FALSE(inUse);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(err.endsWith(")")) << "the description alone: " << err.toStdString();
}

}  // namespace

namespace {

// Plans 'P1' and 'p1 ' (an older database) are one name to the runs, yet two plans: a rename or a deletion
// of one reaches only the employees naming it exactly.
TEST_F(PBSet, OfTwoPlansDifferingByBlanksAndCaseEachReachesOnlyItsOwnEmployees) {
    conn.Execute("INSERT INTO T_PBSet (F_Name,F_Type) VALUES ('P1','周'),('p1 ','周')");
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Shift) VALUES ('1','P1'),('2','p1 ')");
    auto plan = Fresh();
    plan->FKey("p1 ");
    // The search by 'p1 ' must load that plan and not P1, since the exact comparison counts case
    // and blanks.
    ASSERT_EQ(plan->DoSearch(err, 0), DB_SELOK);
    plan->FKey("p1 ");
    plan->FName("Q");
    ASSERT_EQ(plan->Update(err, 0), DB_UPDOK) << err.toStdString();
    // Only employee 2, who named 'p1 ' exactly, follows the rename to Q; employee 1 keeps P1.
    EXPECT_EQ(Query("SELECT F_EmpID||'['||F_Shift||']' FROM T_Emp ORDER BY F_EmpID"),
              (QStringList{"1[P1]", "2[Q]"}));

    // 'p1 ' is added again with no employee naming it, so its delete succeeds while P1, still
    // named by employee 1, is refused.
    conn.Execute("INSERT INTO T_PBSet (F_Name,F_Type) VALUES ('p1 ','周')");
    auto gone = Fresh();
    gone->FKey("p1 ");
    EXPECT_EQ(gone->Delete(err, 0), DB_DELOK) << err.toStdString();
    auto kept = Fresh();
    kept->FKey("P1");
    EXPECT_EQ(kept->Delete(err, 0), DB_DELINUSE);
    EXPECT_EQ(Query("SELECT F_Name FROM T_PBSet ORDER BY F_Name"), (QStringList{"P1", "Q"}));
}

}  // namespace
