#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "ado/Recordset.h"
#include "core/SQLField.h"
#include "support/TestFolder.h"

namespace coretest {

// A record object of class T on a fresh database, with every statement text it sends.
template <typename T>
class RecordTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        conn.SetStatementObserver([this](const QString& sql) { statements << sql; });
        rec.HConnect(&conn);
    }
    // Another object of the class on the same connection, as a second form would make it.
    std::unique_ptr<T> Fresh() {
        auto t = std::make_unique<T>();
        t->HConnect(&conn);
        return t;
    }
    // Rows of a statement, each row's columns joined by "|" (null as "<null>").
    QStringList Query(const QString& sql) { return testsupport::QueryRows(conn, sql); }
    // The last statement sent that begins with start (a write may be followed by the rows it carries).
    QString LastStarting(const QString& start) const {
        for (auto it = statements.crbegin(); it != statements.crend(); ++it)
            if (it->startsWith(start)) return *it;
        return QString();
    }
    QString err;
    QStringList statements;
    T rec;
};

// The searchable fields of a class, entry by entry (an empty last entry included where the class has one).
inline void ExpectFields(const SQLFieldArray& got, const std::vector<SQLField>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].FieldName, want[i].FieldName) << i;
        EXPECT_EQ(got[i].ShowName, want[i].ShowName) << i;
        EXPECT_EQ(got[i].FieldType, want[i].FieldType) << i;
    }
}

}  // namespace coretest
