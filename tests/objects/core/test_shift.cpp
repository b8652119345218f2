/*
 * Tests clsShift, whose rows hold a name, a type and 45 numeric columns. NumColumns pairs each
 * numeric column with a getter and setter built by the NUM macro, so a test can loop over every
 * column instead of naming each accessor. ValueOf gives each column its own value, so a mix-up
 * between two columns shows up. The tests check the field list, reading and writing every column,
 * flags folding to 1, numbers read through their text, name width refusal, renaming through the
 * key, and ordering by name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RecordFixture.h"
#include "core/clsShift.h"

namespace {

using Shift = coretest::RecordTest<clsShift>;

// Every numeric column with its property: the column is the property's name with "F_" for its "F".
struct NumColumn {
    // The column name, then lambdas that read and write its property; flag marks a yes/no column
    // that reads back as 0 or 1.
    QString column;
    std::function<int16_t(const clsShift&)> get;
    std::function<void(clsShift&, int16_t)> set;
    bool flag;
};
// #P makes the column text and F##P the accessor name, so NUM(Use1, true) gives "F_Use1" with
// FUse1() and FUse1(v).
#define NUM(P, FLAG)                                                         \
    {                                                                        \
        QStringLiteral("F_" #P), [](const clsShift& s) { return s.F##P(); }, \
            [](clsShift& s, int16_t v) { s.F##P(v); }, FLAG                  \
    }
// Built once, on first use, and shared by every test.
const std::vector<NumColumn>& NumColumns() {
    static const std::vector<NumColumn> cols = {
        NUM(Use1, true),       NUM(Use2, true),      NUM(Use3, true),      NUM(Use4, true),
        NUM(LimitIn, false),   NUM(LimitOut, false), NUM(LimitCD, false),  NUM(LimitZT, false),
        NUM(In1_H, false),     NUM(In1_M, false),    NUM(Out1_H, false),   NUM(Out1_M, false),
        NUM(In2_H, false),     NUM(In2_M, false),    NUM(Out2_H, false),   NUM(Out2_M, false),
        NUM(In3_H, false),     NUM(In3_M, false),    NUM(Out3_H, false),   NUM(Out3_M, false),
        NUM(ZLIn_H, false),    NUM(ZLIn_M, false),   NUM(ZLOut_H, false),  NUM(ZLOut_M, false),
        NUM(IsOver1, true),    NUM(IsOver2, true),   NUM(IsOver3, true),   NUM(IsOver4, true),
        NUM(OverLimit, false), NUM(In1Up, false),    NUM(In1Down, false),  NUM(Out1Up, false),
        NUM(Out1Down, false),  NUM(In2Up, false),    NUM(In2Down, false),  NUM(Out2Up, false),
        NUM(Out2Down, false),  NUM(In3Up, false),    NUM(In3Down, false),  NUM(Out3Up, false),
        NUM(Out3Down, false),  NUM(ZLInUp, false),   NUM(ZLInDown, false), NUM(ZLOutUp, false),
        NUM(ZLOutDown, false),
    };
    return cols;
}
#undef NUM

// A distinct value per column, negative ones included; flags alternate between 0 and a value read back as 1.
int16_t ValueOf(size_t i, const NumColumn& c) {
    // Flags: odd i gives 100 + i (i = 1 gives 101) and even i gives 0. Other columns: odd i gives
    // 20 + i (i = 5 gives 25) and even i gives -i (i = 4 gives -4).
    if (c.flag) return static_cast<int16_t>(i % 2 ? 100 + i : 0);
    return static_cast<int16_t>(i % 2 ? 20 + i : -static_cast<int>(i));
}

TEST_F(Shift, EveryColumnTravelsToItsOwnProperty) {
    const auto& cols = NumColumns();
    // Guards the table: 45 numeric columns after F_Name and F_Type.
    ASSERT_EQ(cols.size(), 45u);
    QString fieldList = " F_Name,F_Type";
    for (const NumColumn& c : cols) fieldList += "," + c.column;
    EXPECT_EQ(rec.GetValueFields(), fieldList);

    rec.FName("早班");
    rec.FType("O'Day");
    for (size_t i = 0; i < cols.size(); ++i) cols[i].set(rec, ValueOf(i, cols[i]));
    // In1_H is index 8, so this replaces the loop's -8 with an hour past 24.
    rec.FIn1_H(25);  // the next day's 01:00
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK) << err.toStdString();
    // F_Use1 to F_Use4 are indexes 0 to 3, so 0, 101, 0, 103 follow the two quoted texts.
    EXPECT_TRUE(rec.GetValuesString().startsWith("'早班'\r,'O''Day'\r,0\r,101\r,0\r,103\r,"));
    EXPECT_TRUE(rec.GetBodyString().startsWith("F_Name='早班'\r,F_Type='O''Day'\r,F_Use1=0\r,F_Use2=101\r"));

    // Each column holds its own property's value.
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_EQ(Query("SELECT " + cols[i].column + " FROM T_Shift"),
                  QStringList{QString::number(cols[i].get(rec))})
            << cols[i].column.toStdString();

    auto found = Fresh();
    found->FKey("早班");
    ASSERT_EQ(found->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(found->FName(), "早班");
    EXPECT_EQ(found->FType(), "O'Day");
    EXPECT_EQ(found->FIn1_H(), 25);
    for (size_t i = 0; i < cols.size(); ++i) {
        const int16_t stored = cols[i].get(rec);
        // A flag written as 101 or 103 reads back as 1; every other column reads back exactly.
        EXPECT_EQ(cols[i].get(*found), cols[i].flag ? (stored != 0) : stored) << cols[i].column.toStdString();
    }
}

TEST_F(Shift, FlagsFoldToOneAndNumbersReadThroughTheirText) {
    // The row covers NULL text and NULL numbers, -1 and 5 as flags, fractional numbers, and a
    // number stored as text with a leading blank.
    conn.Execute(
        "INSERT INTO T_Shift "
        "(F_Name,F_Type,F_Use1,F_Use2,F_Use3,F_IsOver4,F_LimitIn,F_LimitCD,F_LimitZT,F_In1_H) "
        "VALUES ('A',NULL,-1,5,0,-1,NULL,2.5,3.5,' 7')");
    rec.FKey("A");
    ASSERT_EQ(rec.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(rec.FUse1(), 1);
    EXPECT_EQ(rec.FUse2(), 1);
    EXPECT_EQ(rec.FUse3(), 0);
    EXPECT_EQ(rec.FIsOver4(), 1);
    EXPECT_EQ(rec.FType(), "");
    EXPECT_EQ(rec.FLimitIn(), 0);  // null
    EXPECT_EQ(rec.FLimitCD(), 2);  // halves round to the even neighbour
    EXPECT_EQ(rec.FLimitZT(), 4);
    EXPECT_EQ(rec.FIn1_H(), 7);  // a number stored as text
    // A text that is no number is not read as the number it starts with: the row names the column.
    conn.Execute("UPDATE T_Shift SET F_In1_H='7x' WHERE F_Name='A'");
    // The failed read names the column in RowUnread and leaves that property 0, while the other
    // columns are still read.
    EXPECT_EQ(rec.DoSearch(err, 0), DB_SELERR);
    EXPECT_EQ(rec.RowUnread(), QStringList{"F_In1_H"});
    EXPECT_EQ(rec.FIn1_H(), 0);
    EXPECT_EQ(rec.FLimitCD(), 2);
}

TEST_F(Shift, RenameThroughTheKeyAndKeysAreNotCut) {
    // A name longer than the column's 10 characters is kept whole and refused, never cut onto another.
    rec.FName("夜班123456789");
    EXPECT_EQ(rec.FName(), "夜班123456789");
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    // 2 Chinese characters plus 9 digits make 11, one over the limit.
    EXPECT_EQ(err, "F_Name“夜班123456789”有11个字符，超过了能保存的10个字符。");
    EXPECT_EQ(Query("SELECT count(*) FROM T_Shift"), QStringList{"0"});
    rec.FName("夜班12345678");
    EXPECT_EQ(rec.FName(), "夜班12345678");
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);

    // A key longer than the column finds nothing: the key is not cut.
    rec.FKey("夜班123456789");
    // Because the key is not cut to 10 characters, it matches no stored name and nothing is
    // changed or deleted.
    EXPECT_EQ(rec.DoSearch(err, 0), DB_SELEMPTY);
    EXPECT_EQ(rec.Update(err, 0), DB_UPDNONE);
    EXPECT_EQ(rec.Delete(err, 0), DB_DELNONE);

    rec.FKey("夜班12345678");
    rec.FName("N'1");
    // The WHERE uses the old name held by FKey, while SET writes the new name.
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    EXPECT_TRUE(LastStarting("UPDATE T_Shift").endsWith("WHERE  F_Name='夜班12345678'"));
    EXPECT_EQ(Query("SELECT F_Name FROM T_Shift"), QStringList{"N'1"});
    rec.FKey("N'1");
    EXPECT_EQ(rec.Delete(err, 0), DB_DELOK);
}

TEST_F(Shift, AllShiftsInCodeOrder) {
    // Mode -1 on an empty table reports DB_SELEMPTY.
    EXPECT_EQ(rec.DoSearch(err, -1), DB_SELEMPTY);
    for (const char* name : {"C", "a", "B"}) {
        rec.FName(name);
        ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);
    }
    ASSERT_EQ(rec.DoSearch(err, -1), DB_SELOK);
    EXPECT_EQ(statements.last(), "SELECT  *  FROM T_Shift\rWHERE  1=1 ORDER BY F_Name ");
    QStringList names;
    for (; !rec.ISEOF(); rec.MoveNext()) names << rec.FName();
    // The order a, B, C ignores case; a case-sensitive order would put "a" last.
    EXPECT_EQ(names, (QStringList{"a", "B", "C"}));
}

}  // namespace
