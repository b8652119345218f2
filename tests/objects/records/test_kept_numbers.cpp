// Every record class that numbers its new records from the kept numbers (T_LastID), with the kept number
// stored as another program would: the next number is past every number given, or the failure names the
// kept number. Never a number given before, never a kept number read as 0.
#include <functional>
#include <memory>

#include "RecordsTest.h"
#include "core/clsHoliday.h"
#include "core/clsItem.h"
#include "core/clsRoster.h"
#include "core/clsUser.h"
#include "core/mdlConst.h"
#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsJB.h"
#include "records/clsSJ.h"
#include "records/clsWQ.h"
#include "records/clsXJ.h"

namespace {

// A class's next number on `conn` (its exception escapes, as it does to the editors).
using NextOf = std::function<int64_t(ado::Connection&)>;

template <typename Rec, typename Id>
NextOf Next() {
    return [](ado::Connection& conn) {
        Rec rec;
        rec.HConnect(&conn);
        Id id = 0;
        QString msg;
        EXPECT_EQ(rec.GetMaxID(id, msg), DB_OK) << msg.toStdString();
        return static_cast<int64_t>(id);
    };
}

NextOf NextItem(int32_t index) {
    return [index](ado::Connection& conn) {
        clsItem rec;
        rec.HConnect(&conn);
        int16_t id = 0;
        QString msg;
        EXPECT_EQ(rec.GetMaxID(index, id, msg), DB_OK) << msg.toStdString();
        return static_cast<int64_t>(id);
    };
}

struct Caller {
    const char* table;
    NextOf next;
    bool small;  // numbers of 16 or 32 bits: a kept number of 5000000000 leaves none
};

const std::vector<Caller>& Callers() {
    static const std::vector<Caller> callers = {
        {"T_Dept", NextItem(C_ITEM_DEPT), true},
        {"T_BCType", NextItem(C_ITEM_BCTYPE), true},
        {"T_RostCode", NextItem(C_ITEM_ROSTCODE), true},
        {"T_Holiday", Next<clsHoliday, int16_t>(), true},
        {"T_Roster", Next<clsRoster, int32_t>(), true},
        {"T_User", Next<clsUser, int16_t>(), true},
        {"T_SJ", Next<clsSJ, int64_t>(), false},
        {"T_BJ", Next<clsBJ, int64_t>(), false},
        {"T_XJ", Next<clsXJ, int64_t>(), false},
        {"T_CC", Next<clsCC, int64_t>(), false},
        {"T_JB", Next<clsJB, int64_t>(), false},
        {"T_WQ", Next<clsWQ, int64_t>(), false},
    };
    return callers;
}

class KeptNumbers : public recordstest::RecordsTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeptNumbers, TheNextNumberIsPastEveryNumberGivenOrTheKeptNumberIsNamed) {
    const Caller& c = Callers()[GetParam()];
    const QString table = QString::fromLatin1(c.table);
    struct Case {
        QString name;      // F_Table as stored
        QString lastId;    // F_LastID as an SQL literal
        int64_t past;      // the next number must be past it; -1: a failure naming T_LastID
    };
    const Case cases[] = {
        {table, "9", 9},
        {table + ' ', "9", 9},
        {table.toLower(), "9", 9},
        {table, "'9x'", -1},
        {table, "'x'", -1},
        {table, "5000000000", c.small ? -1 : 5000000000LL},
    };
    QStringList faults;
    for (const Case& k : cases) {
        Exec("DELETE FROM T_LastID");
        Exec(QStringLiteral("INSERT INTO T_LastID (F_Table, F_LastID) VALUES ('%1', %2)").arg(k.name, k.lastId));
        const QString what = QStringLiteral("'%1' = %2").arg(k.name, k.lastId);
        try {
            const int64_t next = c.next(conn);
            if (k.past < 0 || next <= k.past)
                faults << what + QStringLiteral(": next number %1").arg(next);
        } catch (const std::exception& e) {
            const QString told = QString::fromUtf8(e.what());
            if (k.past >= 0 || !told.contains("T_LastID.F_LastID"))
                faults << what + ": " + told;
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryNumberedTable, KeptNumbers, ::testing::Range(0, int(Callers().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Callers()[i.param].table);
                         });

}  // namespace
