// Every record class that writes a text of a width refuses a text given longer than its column, by its
// Add and by its Update (its own Update too, where the class has one: a rename carried to the rows naming
// it, a password saved alone), naming the column and its width, and writes nothing; a text of exactly the
// width is stored whole. What is in the tables is read on a connection of its own.
#include <functional>
#include <memory>

#include "RecordsTest.h"
#include "core/clsEmp.h"
#include "core/clsHoliday.h"
#include "core/clsItem.h"
#include "core/clsKQJ.h"
#include "core/clsPBSet.h"
#include "core/clsRoster.h"
#include "core/clsShift.h"
#include "core/clsUser.h"
#include "records/clsJB.h"
#include "records/clsKQ.h"
#include "records/clsMTJ.h"
#include "records/clsSJ.h"
#include "records/clsTrans.h"
#include "records/clsWQ.h"

namespace {

// One row of the table below. It pairs a record class with the column under test, the seeded row
// that Update changes and the steps that turn that row into a new one for Add.
struct WidthCase {
    const char* table;
    const char* seed;  // the stored row an Update changes
    // Builds a fresh record of the case's class for each pass, owned by the caller.
    std::function<std::unique_ptr<clsRecord>()> make;
    std::function<void(clsRecord&)> stored;  // names the seeded row (read with ReadStored)
    std::function<void(clsRecord&)> renew;   // turns it into a new row for Add
    const char* column;
    // Writes the text under test through the class's own setter for the column.
    std::function<void(clsRecord&, const QString&)> set;
    // Counted in characters. Each pass first gives width+1 characters, which must be refused, then
    // exactly width, which must be stored.
    int width;
    int32_t mode = 0;  // of the Update
};

template <class R>
std::unique_ptr<clsRecord> Make() {
    return std::make_unique<R>();
}

// The static_cast is unchecked, so a case's make must build an R or a class derived from it.
template <class R>
std::function<void(clsRecord&)> On(std::function<void(R&)> f) {
    return [f](clsRecord& r) { f(static_cast<R&>(r)); };
}

// Turns a setter of R into the case's set through the same unchecked cast as On.
template <class R>
std::function<void(clsRecord&, const QString&)> Set(void (R::*setter)(const QString&)) {
    return [setter](clsRecord& r, const QString& v) { (static_cast<R&>(r).*setter)(v); };
}

class Widths : public recordstest::RecordsTest {
protected:
    // The select with "where 1=0" returns no rows, only the column names, which are then wrapped
    // in quote() and joined with '|'. Columns F_ID and F_Name give "select
    // quote(F_ID)||'|'||quote(F_Name) from T", so a NULL, a number and a text stay told apart and
    // a change to any column shows.
    QStringList Table(const QString& table) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Recordset cols;
        cols.Open("select * from " + table + " where 1=0", other);
        QStringList parts;
        for (const QString& c : cols.Columns()) parts << QStringLiteral("quote(%1)").arg(c);
        return testsupport::QueryRows(other, "select " + parts.join("||'|'||") + " from " + table);
    }
};

TEST_F(Widths, EveryClassRefusesATextLongerThanItsColumnByAddAndUpdateAndStoresOneOfItsWidth) {
    // clsItem serves several tables chosen by TableIndex. The id is cast to int16_t for FItemID.
    const auto item = [](int table, int id) {
        return On<clsItem>([table, id](clsItem& r) {
            r.TableIndex(table);
            r.FItemID(static_cast<int16_t>(id));
        });
    };
    // Where a case's renew changes the key, Add makes a second row beside the seed. Where renew
    // does nothing, the column under test is the key itself, and set gives the new row its key:
    // the F_EmpID case adds a row keyed by the tested text.
    const WidthCase cases[] = {
        {"T_Emp", "insert into T_Emp(F_EmpID,F_Name) values('E1','甲')", Make<clsEmp>,
         On<clsEmp>([](clsEmp& r) { r.FKey("E1"); }), On<clsEmp>([](clsEmp& r) { r.FEmpID("E2"); }), "F_Dept",
         Set(&clsEmp::FDept), 50},
        {"T_Emp", "insert into T_Emp(F_EmpID,F_Name) values('E1','甲')", Make<clsEmp>,
         On<clsEmp>([](clsEmp& r) { r.FKey("E1"); }), On<clsEmp>([](clsEmp& r) { r.FEmpID("E2"); }),
         "F_Shift", Set(&clsEmp::FShift), 20},
        // A renumbering, which carries the number to the employee's rows, is no way round it.
        {"T_Emp", "insert into T_Emp(F_EmpID,F_Name) values('E1','甲')", Make<clsEmp>,
         On<clsEmp>([](clsEmp& r) { r.FKey("E1"); }), On<clsEmp>([](clsEmp&) {}), "F_EmpID",
         Set(&clsEmp::FEmpID), 10},
        {"T_Dept", "insert into T_Dept(F_ID,F_Name) values(1,'生产部')", Make<clsItem>, item(C_ITEM_DEPT, 1),
         item(C_ITEM_DEPT, 2), "F_Name", Set(&clsItem::FName), 50},
        {"T_RostCode", "insert into T_RostCode(F_ID,F_Name) values(1,'A组')", Make<clsItem>,
         item(C_ITEM_ROSTCODE, 1), item(C_ITEM_ROSTCODE, 2), "F_Name", Set(&clsItem::FName), 20},
        {"T_BCType", "insert into T_BCType(F_ID,F_Name) values(1,'正常班')", Make<clsItem>,
         item(C_ITEM_BCTYPE, 1), item(C_ITEM_BCTYPE, 2), "F_Name", Set(&clsItem::FName), 20},
        {"T_Shift", "insert into T_Shift(F_Name,F_Type) values('白班','正常班')", Make<clsShift>,
         On<clsShift>([](clsShift& r) { r.FKey("白班"); }),
         On<clsShift>([](clsShift& r) { r.FName("夜班"); }), "F_Type", Set(&clsShift::FType), 20},
        {"T_Shift", "insert into T_Shift(F_Name,F_Type) values('白班','正常班')", Make<clsShift>,
         On<clsShift>([](clsShift& r) { r.FKey("白班"); }), On<clsShift>([](clsShift&) {}), "F_Name",
         Set(&clsShift::FName), 10},
        {"T_PBSet", "insert into T_PBSet(F_Name,F_Type) values('P1','月')", Make<clsPBSet>,
         On<clsPBSet>([](clsPBSet& r) { r.FKey("P1"); }), On<clsPBSet>([](clsPBSet& r) { r.FName("P2"); }),
         "F_D3", Set(&clsPBSet::FD3), 10},
        {"T_PBSet", "insert into T_PBSet(F_Name,F_Type) values('P1','月')", Make<clsPBSet>,
         On<clsPBSet>([](clsPBSet& r) { r.FKey("P1"); }), On<clsPBSet>([](clsPBSet&) {}), "F_Name",
         Set(&clsPBSet::FName), 20},
        {"T_Roster", "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE) values(1,'200403','1')",
         Make<clsRoster>, On<clsRoster>([](clsRoster& r) { r.FKey(1); }),
         On<clsRoster>([](clsRoster& r) { r.FRoster_Num(2); }), "F_D1", Set(&clsRoster::FD1), 10},
        {"T_Holiday",
         "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values(1,'元旦','2004-01-01','2004-01-01')",
         Make<clsHoliday>, On<clsHoliday>([](clsHoliday& r) { r.FID(1); }),
         On<clsHoliday>([](clsHoliday& r) { r.FID(2); }), "F_Name", Set(&clsHoliday::FName), 20},
        {"T_KQJ", "insert into T_KQJ(F_Name,F_Address) values('一号','1')", Make<clsKQJ>,
         On<clsKQJ>([](clsKQJ& r) { r.FKey("一号"); }), On<clsKQJ>([](clsKQJ& r) { r.FAddress("2"); }),
         "F_Name", Set(&clsKQJ::FName), 20},
        {"T_User", "insert into T_User(F_ID,F_UserID,F_Name) values(7,'u','乙')", Make<clsUser>,
         On<clsUser>([](clsUser& r) { r.FID(7); }), On<clsUser>([](clsUser& r) {
             // The new user differs from the seeded one in both F_ID and F_UserID.
             r.FID(8);
             r.FUserID("v");
         }),
         "F_Name", Set(&clsUser::FName), 20},
        // The password alone, as a password change saves it.
        {"T_User", "insert into T_User(F_ID,F_UserID,F_Name) values(7,'u','乙')", Make<clsUser>,
         On<clsUser>([](clsUser& r) { r.FID(7); }), On<clsUser>([](clsUser& r) {
             r.FID(8);
             r.FUserID("v");
         }),
         "F_Pwd", Set(&clsUser::FPwd), 180, USER_UPDATEPWD},
        {"T_SJ", "insert into T_SJ(F_ID,F_EmpID) values(1,'E1')", Make<clsSJ>,
         On<clsSJ>([](clsSJ& r) { r.FID(1); }), On<clsSJ>([](clsSJ& r) { r.FID(2); }), "F_EmpID",
         Set<clsLeave>(&clsLeave::FEmpID), 10},
        {"T_SJ", "insert into T_SJ(F_ID,F_EmpID) values(1,'E1')", Make<clsSJ>,
         On<clsSJ>([](clsSJ& r) { r.FID(1); }), On<clsSJ>([](clsSJ& r) { r.FID(2); }), "F_Ratify",
         Set<clsLeave>(&clsLeave::FRatify), 20},
        {"T_JB", "insert into T_JB(F_ID,F_EmpID) values(1,'E1')", Make<clsJB>,
         On<clsJB>([](clsJB& r) { r.FID(1); }), On<clsJB>([](clsJB& r) { r.FID(2); }), "F_EmpID",
         Set(&clsJB::FEmpID), 10},
        {"T_WQ",
         "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo) "
         "values(1,'E1','2004-03-01','08:00','17:00')",
         Make<clsWQ>, On<clsWQ>([](clsWQ& r) { r.FID(1); }), On<clsWQ>([](clsWQ& r) { r.FID(2); }), "F_EmpID",
         Set(&clsWQ::FEmpID), 10},
        {"T_Trans", "insert into T_Trans(F_ID,F_EmpID,F_CardID) values(1,'E1','C1')", Make<clsTrans>,
         On<clsTrans>([](clsTrans& r) { r.FID(1); }), On<clsTrans>([](clsTrans& r) { r.FID(2); }), "F_CardID",
         Set(&clsTrans::FCardID), 10},
        {"T_KQ", "insert into T_KQ(F_ID,F_EmpID,F_Date) values(1,'E1','2004-03-01')", Make<clsKQ>,
         On<clsKQ>([](clsKQ& r) { r.FID(1); }), On<clsKQ>([](clsKQ& r) {
             // The new row differs from the seeded one in its date as well as its id; the T_MTJ
             // case below does the same with the month.
             r.FID(2);
             r.FDate("2004-03-02");
         }),
         "F_Dept", Set(&clsKQ::FDept), 50},
        {"T_MTJ", "insert into T_MTJ(F_ID,F_EmpID,F_Year,F_Month) values(1,'E1',2004,3)", Make<clsMTJ>,
         On<clsMTJ>([](clsMTJ& r) { r.FID(1); }), On<clsMTJ>([](clsMTJ& r) {
             r.FID(2);
             r.FMonth(4);
         }),
         "F_Dept", Set(&clsMTJ::FDept), 50},
    };
    // Each case starts from a table holding only its seed, and before is that table's text,
    // against which both refusals are checked.
    for (const WidthCase& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        Exec(QStringLiteral("delete from ") + table);
        Exec(QString::fromUtf8(c.seed));
        const QStringList before = Table(table);
        // Add runs first, then Update, each on a record freshly read from the seed. The table is
        // reset at the end of each pass so the Update pass starts from the seed again.
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("%1.%2 by %3").arg(table, column, adding ? "Add" : "Update").toStdString());
            // Two-byte characters: the width counts characters, not bytes.
            const QString tooLong(c.width + 1, QChar(0x957F));  // 长
            // Reading the seed fills every other field with its stored value, so only the column
            // under test carries a new value.
            std::unique_ptr<clsRecord> r = c.make();
            r->HConnect(&conn);
            c.stored(*r);
            QString err;
            // ASSERT ends the test here, since a record that was not read would test nothing.
            ASSERT_EQ(r->ReadStored(err), DB_SELOK) << err.toStdString();
            // Only Add needs a new key. Update writes back to the seeded row.
            if (adding) c.renew(*r);
            c.set(*r, tooLong);
            err.clear();
            // Add always takes mode 0; Update takes the case's mode, USER_UPDATEPWD for the
            // password case.
            EXPECT_EQ(adding ? r->Add(err, 0) : r->Update(err, c.mode), adding ? DB_ADDERR : DB_UPDERR);
            // The column, the whole text in corner quotes, its length and the width. For F_Dept
            // with 51 characters this reads F_Dept“长…长”有51个字符，超过了能保存的50个字符。
            EXPECT_EQ(err, QStringLiteral("%1“%2”有%3个字符，超过了能保存的%4个字符。")
                               .arg(column, tooLong)
                               .arg(c.width + 1)
                               .arg(c.width));
            // The whole table's text is compared, so a partial write, or a change to any other
            // column, fails here too.
            EXPECT_EQ(Table(table), before) << "nothing written";

            // The same record, just refused, is reused with the text cut to exactly the width.
            c.set(*r, tooLong.left(c.width));
            err.clear();
            EXPECT_EQ(adding ? r->Add(err, 0) : r->Update(err, c.mode), adding ? DB_ADDOK : DB_UPDOK)
                << err.toStdString();
            // Exactly one row holds the full text, so it was stored uncut. After Add the seed
            // keeps its own value, and after Update the seed is that row. The text, all 长, holds
            // no quote that would break the statement.
            EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1 where %2='%3'")
                               .arg(table, column, tooLong.left(c.width))),
                      QStringList{"1"});
            // Reset for the next pass; the next case deletes and seeds its own table anyway.
            Exec(QStringLiteral("delete from ") + table);
            Exec(QString::fromUtf8(c.seed));
        }
    }
}

}  // namespace
