/*
 * Tests clsRoster through the RecordTest fixture, using its rec, err, conn and statements. Each
 * test sets the record's properties, often through Fill, and then calls Add, Update, Delete,
 * DoSearch, ExeSearch or GetMaxID. It checks the returned status, the SQL text captured in
 * statements, and the rows read back with Query. The tests cover a text too long for its column
 * being refused whole, renumbering a row through FKey, growing GetMaxID, the searchable fields,
 * and the tab- and CR-separated text block of ExeSearch with its notes on unreadable cells.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "core/clsRoster.h"
#include "records/RowBlock.h"

namespace {

using Roster = coretest::RecordTest<clsRoster>;

// TAB separates the cells of an ExeSearch row; CR ends each row and also follows each value in the
// SQL builders' text.
const QChar TAB('\t');
const QString CR(QChar(13));

// FKey gets the same number as FRoster_Num, so a later Update or Delete names the row this call
// describes until the test changes one of them alone.
void Fill(clsRoster& r, int32_t num, const QString& month, const QString& type, int16_t dept,
          const QString& emp, int16_t code) {
    r.FRoster_Num(num);
    r.FKey(num);
    r.FFscl_Month(month);
    r.FRost_Type(type);
    r.FDept_ID(dept);
    r.FEmp_ID(emp);
    r.FRost_Code(code);
}

TEST_F(Roster, BuildersAndTheRowNumberOnUpdate) {
    // Column order as the builders write it: six header columns, MON_WORK_HOURS, then the
    // thirty-one day columns F_D1 to F_D31.
    EXPECT_EQ(
        rec.GetValueFields(),
        "ROSTER_NUM,FSCL_MONTH,ROST_TYPE,DEPT_ID,EMP_ID,ROST_CODE,MON_WORK_HOURS,F_D1,F_D2,F_D3,F_D4,F_D5,F_"
        "D6,"
        "F_D7,F_D8,F_D9,F_D10,F_D11,F_D12,F_D13,F_D14,F_D15,F_D16,F_D17,F_D18,F_D19,F_D20,F_D21,F_D22,F_D23,"
        "F_D24,F_D25,F_D26,F_D27,F_D28,F_D29,F_D30,F_D31");
    Fill(rec, 7, "200311", "3", 2, "", 0);
    rec.FD1("早班");
    rec.FD31("公休");
    // 12 characters: kept whole and refused by the write, for a cut name could be another shift's.
    rec.FD5("白班'123456789");
    EXPECT_EQ(rec.FD5(), "白班'123456789");
    // The refused Add writes nothing, which the count of 0 below confirms.
    EXPECT_EQ(rec.Add(err, 0), DB_ADDERR);
    // The count is in characters, not bytes: 2 Chinese characters, the apostrophe and 9 digits
    // make 12, against the column's 10.
    EXPECT_EQ(err, "F_D5“白班'123456789”有12个字符，超过了能保存的10个字符。");
    EXPECT_EQ(Query("SELECT count(*) FROM T_Roster"), QStringList{"0"});
    rec.FD5("白班'1234567");  // the column's 10 characters, whole
    // Numbers are bare and texts are quoted with the apostrophe doubled. MON_WORK_HOURS was never
    // set and comes out as 0. Days 2 to 4 are empty.
    QString values = "7\r,'200311'\r,'3'\r,2\r,''\r,0\r,0\r,'早班'\r,''\r,''\r,''\r,'白班''1234567'\r";
    // Days 6 to 30 add 25 empty cells before day 31.
    for (int d = 6; d <= 30; ++d) values += ",''\r";
    values += ",'公休'\r";
    EXPECT_EQ(rec.GetValuesString(), values);
    ASSERT_EQ(rec.Add(err, 0), DB_ADDOK) << err.toStdString();

    rec.FFscl_Month("200312");
    EXPECT_TRUE(
        rec.GetBodyString().startsWith("ROSTER_NUM=7\r,FSCL_MONTH='200312'\r,ROST_TYPE='3'\r,DEPT_ID=2\r"));
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    // The WHERE names the row by FKey, still 7 here.
    EXPECT_TRUE(statements.last().endsWith(",F_D31='公休'\rWHERE  ROSTER_NUM=7"));

    // A different FRoster_Num renumbers the row that FKey names.
    rec.FRoster_Num(8);
    // FKey is still 7 while FRoster_Num is 8, so the statement sets ROSTER_NUM=8 on the row WHERE
    // ROSTER_NUM=7.
    ASSERT_EQ(rec.Update(err, 0), DB_UPDOK);
    EXPECT_EQ(Query("SELECT ROSTER_NUM, FSCL_MONTH, F_D5 FROM T_Roster"),
              QStringList{"8|200312|白班'1234567"});
    // FKey 7 now names no row, so neither Update nor Delete finds anything to change.
    EXPECT_EQ(rec.Update(err, 0), DB_UPDNONE);
    EXPECT_EQ(rec.Delete(err, 0), DB_DELNONE);

    // A new object proves the row was written as set, reading it by its new number 8.
    auto found = Fresh();
    found->FKey(8);
    ASSERT_EQ(found->DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(found->FRost_Type(), "3");
    EXPECT_EQ(found->FDept_ID(), 2);
    EXPECT_EQ(found->FD5(), "白班'1234567");
    EXPECT_EQ(found->FD31(), "公休");
    found->FKey(8);
    EXPECT_EQ(found->Delete(err, 0), DB_DELOK);
}

TEST_F(Roster, TextsAreKeptWholeWhereTheyHaveNoWidth) {
    const QString longText = QString(15, QChar(0x73ED));  // 15 × 班
    rec.FFscl_Month(longText);
    rec.FRost_Type(longText);
    rec.FEmp_ID(longText);
    EXPECT_EQ(rec.FFscl_Month(), longText);
    EXPECT_EQ(rec.FRost_Type(), longText);
    EXPECT_EQ(rec.FEmp_ID(), longText);
    // A stored day text longer than 10 characters loads whole.
    conn.Execute("INSERT INTO T_Roster (ROSTER_NUM,F_D2) VALUES (3,'" + longText + "')");
    rec.FKey(3);
    ASSERT_EQ(rec.DoSearch(err, 0), DB_SELOK);
    EXPECT_EQ(rec.FD2(), longText);
    // Mode 1 names the row by its key; mode -1 selects every row, ordered by month and then type.
    EXPECT_EQ(rec.GetWhereString(1), " ROSTER_NUM=3");
    EXPECT_EQ(rec.GetWhereString(-1), " 1=1 ORDER BY FSCL_MONTH, ROST_TYPE ");
}

// GetMaxID returns one more than the largest ROSTER_NUM without filling gaps: an empty table gives
// 1, and rows 1–7 and 9 give 10. msg is left as it was on success. At 2147483647, the int32
// maximum, there is no next number and the call throws ado::Error.
TEST_F(Roster, GetMaxID) {
    int32_t next = 0;
    QString msg = "kept";
    ASSERT_EQ(rec.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 1);
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9})
        conn.Execute(QStringLiteral("INSERT INTO T_Roster (ROSTER_NUM) VALUES (%1)").arg(n));
    ASSERT_EQ(rec.GetMaxID(next, msg), DB_OK);
    EXPECT_EQ(next, 10);
    EXPECT_EQ(msg, "kept");
    conn.Execute("INSERT INTO T_Roster (ROSTER_NUM) VALUES (2147483647)");
    EXPECT_THROW(rec.GetMaxID(next, msg), ado::Error);
}

TEST_F(Roster, SearchableFields) {
    // The vector is pre-filled with placeholder entries, so the check shows that GetSQLField
    // overwrites them: five searchable columns, then an empty entry.
    SQLFieldArray fields(9, SQLField{"old", "old", FT_BOOL});
    ASSERT_TRUE(rec.GetSQLField(fields));
    coretest::ExpectFields(fields, {{"FSCL_MONTH", "年月", FT_CHAR},
                                    {"ROST_TYPE", "排班方式", FT_ROSTTYPE},
                                    {"DEPT_ID", "部门", FT_DEPT},
                                    {"EMP_ID", "员工ID", FT_CHAR},
                                    {"ROST_CODE", "轮值组合编号", FT_ROSTCODE},
                                    {"", "", 0}});
}

TEST_F(Roster, SearchRowsNameTheirKindAndScope) {
    // Lookup rows that give names to department 2, code group 3 and employee '0012'.
    conn.Execute("INSERT INTO T_Dept (F_ID,F_Name) VALUES (2,'销售部')");
    conn.Execute("INSERT INTO T_RostCode (F_ID,F_Name) VALUES (3,'A组')");
    conn.Execute("INSERT INTO T_Emp (F_EmpID,F_Name) VALUES ('0012','张三')");
    struct Case {
        const char* type;
        int16_t dept;
        const char* emp;
        int16_t code;
        const char* kind;
        const char* dept_name;
        const char* emp_name;
        const char* code_name;
    };
    const Case cases[] = {
        {"1", 0, "", 0, "总体轮值表", "", "", ""},
        {"2", 0, "", 3, "按轮值组合排班", "", "", "A组"},
        {"3", 2, "", 0, "按部门排班", "销售部", "", ""},
        {"4", 0, "0012", 0, "按个别员工排班", "", "张三", ""},
        {"4", 0, "9999", 0, "按个别员工排班", "", "", ""},  // an employee the table does not hold
        // A kind no editor writes is shown as stored (and noted, below).
        {"5", 0, "", 0, "5", "", "", ""},
        {" 1", 0, "", 0, " 1", "", "", ""},
        // A personal roster's employee number with a blank after it names nobody: shown as stored and noted.
        {"4", 0, "0012 ", 0, "按个别员工排班", "", "", ""},
    };
    int32_t num = 0;
    for (const Case& c : cases) {
        Fill(rec, ++num, "200311", c.type, c.dept, c.emp, c.code);
        rec.FD1("早\t班");  // a tab in a cell must not split the row
        rec.FD31("公休");
        ASSERT_EQ(rec.Add(err, 0), DB_ADDOK);
    }
    int32_t rows = 4;
    // Clears the notes left by earlier reads, so only this search's notes are compared.
    TakeUnreadCells();
    const QString text = rec.ExeSearch("FSCL_MONTH='200311'", rows);
    // Rows 6 and 7 hold kinds no editor writes, and row 8 an employee number with a trailing
    // blank; each note names the month, the row number and the column.
    EXPECT_EQ(TakeUnreadCells(),
              (QStringList{"200311 编号6：类型不匹配（ROST_TYPE）", "200311 编号7：类型不匹配（ROST_TYPE）",
                           "200311 编号8：“0012 ”首尾有空格（EMP_ID）"}));
    EXPECT_TRUE(statements.last().endsWith(" WHERE FSCL_MONTH='200311' ORDER BY ROSTER_NUM,DEPT_ID,EMP_ID "));
    // ExeSearch adds the number of rows found to rows, here 4 plus the 8 rows written.
    EXPECT_EQ(rows, 4 + 8);
    ASSERT_TRUE(text.endsWith(CR));
    // Each line holds the month, the names of kind, department, employee and code group, and the
    // 31 day cells, followed by the raw number, type, department, employee and code. The tab
    // inside day 1 comes out as a blank.
    const QStringList lines = text.split(CR, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const Case& c = cases[i];
        QStringList want = {"200311", c.kind, c.dept_name, c.emp_name, c.code_name, "早 班"};
        for (int d = 2; d <= 30; ++d) want << "";
        want << "公休" << QString::number(i + 1) << c.type << QString::number(c.dept) << c.emp
             << QString::number(c.code);
        EXPECT_EQ(lines[i].split(TAB), want) << c.type;
    }

    rows = 3;
    // With no matching rows the text is empty and rows keeps its value.
    EXPECT_EQ(rec.ExeSearch("FSCL_MONTH='200312'", rows), QString());
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(rec.ExeSearch("", rows), QString());  // nothing between WHERE and ORDER BY: refused
    EXPECT_EQ(rows, 3);
    // A quoted apostrophe inside the condition is accepted; no row matches it.
    EXPECT_EQ(rec.ExeSearch("EMP_ID='O''Hara'", rows), QString());
    EXPECT_EQ(rows, 3);
}

}  // namespace
