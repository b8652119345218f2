#pragma once

// The stored-values company with rows a group of tests adds to it, kept as the database each odd value is
// stored into; what is stored read back through a connection of its own.
#include <QFile>

#include "StoredValuesTest.h"

class SettledTest : public StoredValuesTest {
protected:
    // The database as it now stands becomes the one Restore() brings back.
    void Settle() {
        conn.Close();
        QFile::remove(clean);
        EXPECT_TRUE(QFile::copy(folder->DbPath(), clean));
        conn.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    // Rows as another connection reads them, cells joined by '|'.
    QStringList Stored(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        return testsupport::QueryRows(other, sql);
    }
};
