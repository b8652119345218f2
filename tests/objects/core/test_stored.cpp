// The "still as read" check of a record's write: exact against a row the object read itself, as a list
// shows it against a list's cells, and the row as written expected by the next write of the same object.
#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "core/clsEmp.h"
#include "core/clsHoliday.h"
#include "core/clsShift.h"
#include "support/TestFolder.h"

namespace {

class Stored : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        conn.Execute("insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
                     "values(1,'国 庆','2026-10-01','2026-10-03')");
    }
    std::unique_ptr<clsHoliday> Holiday() {
        auto h = std::make_unique<clsHoliday>();
        h->HConnect(&conn);
        h->FID(1);
        return h;
    }
    void TearDown() override {
        other.Close();
        DbTest::TearDown();
    }
    QStringList Row() {
        return testsupport::QueryRows(other, "select F_Name,F_DateFr,F_DateTo from T_Holiday");
    }

    ado::Connection other;  // a second workstation
    QString err;
};

// What a list cannot show, another workstation may still have changed: a save from the row read refuses
// it, a deletion armed with the list's cells does not see it.
TEST_F(Stored, ARowReadIsComparedExactlyAndAListsCellsAsShown) {
    struct Case {
        const char* name;
        const char* change;
    } cases[] = {
        {"trailing blank", "update T_Holiday set F_Name='国 庆 '"},
        {"NULL made empty", "update T_Holiday set F_DateTo=''"},
        {"blank made a tab", "update T_Holiday set F_Name='国'||char(9)||'庆'"},
        {"text made a number", "update T_Holiday set F_DateFr=20261001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute("delete from T_Holiday");
        conn.Execute("insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
                     "values(1,'国 庆','2026-10-01',NULL)");
        auto read = Holiday();
        ASSERT_EQ(read->ReadStored(err), DB_SELOK);
        other.Execute(c.change);
        const QStringList changed = Row();
        read->FName("十一");
        EXPECT_EQ(read->Update(err, 0), DB_UPDCHANGED);
        EXPECT_EQ(read->Delete(err, 0), DB_DELCHANGED);
        EXPECT_EQ(Row(), changed);

        if (QByteArray(c.name) == "text made a number") continue;  // a list shows those apart
        auto shown = Holiday();
        shown->ExpectShown({"F_Name", "F_DateFr", "F_DateTo"}, {"国 庆", "2026-10-01", ""});
        EXPECT_EQ(shown->Delete(err, 0), DB_DELOK);
        EXPECT_EQ(Row(), QStringList{});
    }
}

// After its own update an object expects the row as written: it saves again without a word, and still
// refuses what another workstation changed after that.
TEST_F(Stored, AfterAnUpdateTheRowAsWrittenIsExpected) {
    auto h = Holiday();
    ASSERT_EQ(h->ReadStored(err), DB_SELOK);
    h->FName("国庆节");
    ASSERT_EQ(h->Update(err, 0), DB_UPDOK);
    ASSERT_TRUE(h->Stored().Armed());
    // The copy is the row as the file holds it, as a second connection reads it.
    QStringList copy;
    for (const char* column : {"F_Name", "F_DateFr", "F_DateTo"}) {
        const QVariant v = h->Stored().values.value(h->Stored().columns.indexOf(column));
        copy << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    EXPECT_EQ(QStringList{copy.join('|')}, Row());
    EXPECT_TRUE(copy[0] == "国庆节");

    h->FDateTo("2026-10-07");
    ASSERT_EQ(h->Update(err, 0), DB_UPDOK);
    EXPECT_EQ(Row(), QStringList{"国庆节|2026-10-01|2026-10-07"});

    other.Execute("update T_Holiday set F_DateTo='2026-10-08'");
    h->FName("国庆");
    EXPECT_EQ(h->Update(err, 0), DB_UPDCHANGED);
    EXPECT_EQ(Row(), QStringList{"国庆节|2026-10-01|2026-10-08"});

    // A deletion forgets the row: nothing is left to expect.
    auto d = Holiday();
    ASSERT_EQ(d->ReadStored(err), DB_SELOK);
    ASSERT_EQ(d->Delete(err, 0), DB_DELOK);
    EXPECT_FALSE(d->Stored().Armed());
}

// The row kept after an update is named by its row number and its key together: once another record
// holds that row number (the record deleted, another stored under the number it freed, as a repair of the
// file may do), the record is gone, not changed, and the other record is never written.
TEST_F(Stored, ARowNumberGivenToAnotherRecordNamesNothing) {
    auto h = Holiday();
    ASSERT_EQ(h->ReadStored(err), DB_SELOK);
    EXPECT_TRUE(h->Stored().exact);
    h->FName("国庆节");
    ASSERT_EQ(h->Update(err, 0), DB_UPDOK);
    ASSERT_TRUE(h->Stored().exact);
    const QStringList rowId = testsupport::QueryRows(other, "select rowid from T_Holiday where F_ID=1");
    ASSERT_EQ(rowId.size(), 1);
    other.Execute("delete from T_Holiday");
    other.Execute(QStringLiteral("insert into T_Holiday(rowid,F_ID,F_Name,F_DateFr,F_DateTo) "
                                 "values(%1,2,'国庆节','2026-10-01','2026-10-03')")
                      .arg(rowId.front()));
    const QStringList before = Row();
    h->FName("十一");
    EXPECT_EQ(h->Update(err, 0), DB_UPDNONE);
    EXPECT_EQ(h->Delete(err, 0), DB_DELNONE);
    EXPECT_EQ(Row(), before);

    // Cells of a list are not the row itself: they compare as shown.
    auto shown = Holiday();
    shown->ExpectShown({"F_Name"}, {"国庆节"});
    EXPECT_FALSE(shown->Stored().exact);
}

// A record whose update changed its key is named by the key it now holds: saved again by that key, it
// stands as written.
TEST_F(Stored, AfterAnUpdateThatChangesTheKeyTheRecordSavesAgain) {
    conn.Execute("insert into T_Shift(F_Name,F_Type) values('早班','正常班')");
    conn.Execute("insert into T_Emp(F_EmpID,F_Name) values('E1','张三')");
    clsShift shift;
    shift.HConnect(&conn);
    shift.FKey("早班");
    ASSERT_EQ(shift.ReadStored(err), DB_SELOK);
    clsEmp emp;
    emp.HConnect(&conn);
    emp.FKey("E1");
    ASSERT_EQ(emp.ReadStored(err), DB_SELOK);
    shift.FName("晨班");
    emp.FEmpID("E2");
    ASSERT_EQ(shift.Update(err, 0), DB_UPDOK) << err.toStdString();
    ASSERT_EQ(emp.Update(err, 0), DB_UPDOK) << err.toStdString();
    // The editor names the record by its new key from now on.
    shift.FKey("晨班");
    shift.FType("夜班类");
    emp.FKey("E2");
    emp.FName("张三丰");
    EXPECT_EQ(shift.Update(err, 0), DB_UPDOK) << err.toStdString();
    EXPECT_EQ(emp.Update(err, 0), DB_UPDOK) << err.toStdString();
    EXPECT_EQ(testsupport::QueryRows(other, "select F_Name,F_Type from T_Shift"), QStringList{"晨班|夜班类"});
    EXPECT_EQ(testsupport::QueryRows(other, "select F_EmpID,F_Name from T_Emp"), QStringList{"E2|张三丰"});
}

}  // namespace
