// The "still as read" check of a record's write: exact against a row the object read itself, as a list
// shows it against a list's cells, and the row as written expected by the next write of the same object.
#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "core/clsHoliday.h"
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

}  // namespace
