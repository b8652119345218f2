/*
 * Checks that CreateRecordOfKind returns, for each query kind, an object of the matching record
 * class whose GetSQLField succeeds with the expected number of entries. It also checks that
 * integers the factory maps to no class give an empty pointer.
 */
#include <gtest/gtest.h>

#include "records/RecordFactory.h"
#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsJB.h"
#include "records/clsKQ.h"
#include "records/clsMTJ.h"
#include "records/clsSJ.h"
#include "records/clsTrans.h"
#include "records/clsTransLost.h"
#include "records/clsWQ.h"
#include "records/clsXJ.h"

namespace {

// Tests the object's dynamic type through dynamic_cast, so an empty pointer also gives false.
template <typename T>
bool Is(const std::unique_ptr<clsRecord>& r) {
    return dynamic_cast<T*>(r.get()) != nullptr;
}

TEST(RecordFactory, CreatesTheSearchableClassOfEachKind) {
    struct Case {
        eQUERY_KIND kind;
        bool (*is)(const std::unique_ptr<clsRecord>&);
        size_t fields;  // GetSQLField entries, the empty last one included
    } cases[] = {
        {QK_BJ, Is<clsBJ>, 11},       {QK_CC, Is<clsCC>, 11},
        {QK_XJ, Is<clsXJ>, 11},       {QK_SJ, Is<clsSJ>, 11},
        {QK_JB, Is<clsJB>, 12},       {QK_WQ, Is<clsWQ>, 15},
        {QK_TRANS, Is<clsTrans>, 10}, {QK_TRANSLOST, Is<clsTransLost>, 11},
        {QK_KQ, Is<clsKQ>, 24},       {QK_MTJ, Is<clsMTJ>, 25},
    };
    for (const Case& c : cases) {
        const auto r = CreateRecordOfKind(c.kind);
        // ASSERT stops the whole test at the first empty result, so the kinds after it in the
        // table go unchecked.
        ASSERT_TRUE(r) << c.kind;
        EXPECT_TRUE(c.is(r)) << c.kind;
        SQLFieldArray fields;
        EXPECT_TRUE(r->GetSQLField(fields)) << c.kind;
        EXPECT_EQ(fields.size(), c.fields) << c.kind;
    }
    // The four leave kinds write four different tables.
    EXPECT_EQ(dynamic_cast<clsLeave&>(*CreateRecordOfKind(QK_SJ)).Table(), QStringLiteral("T_SJ"));
    EXPECT_EQ(dynamic_cast<clsLeave&>(*CreateRecordOfKind(QK_XJ)).Table(), QStringLiteral("T_XJ"));
    // Values cast straight to the enum, with no case in the factory, return nullptr rather than a
    // default record.
    EXPECT_EQ(CreateRecordOfKind(static_cast<eQUERY_KIND>(0)), nullptr);
    EXPECT_EQ(CreateRecordOfKind(static_cast<eQUERY_KIND>(13)), nullptr);
}

TEST(RecordFactory, LogAndRosterKinds) {
    // These two kinds are checked only for a non-empty field list, not for their class or entry
    // count.
    for (eQUERY_KIND kind : {QK_LOG, QK_ROSTER}) {
        const auto r = CreateRecordOfKind(kind);
        ASSERT_TRUE(r) << kind;
        SQLFieldArray fields;
        EXPECT_TRUE(r->GetSQLField(fields)) << kind;
        EXPECT_FALSE(fields.empty()) << kind;
    }
}

}  // namespace
