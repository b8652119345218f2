#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "ado/Recordset.h"
#include "support/TestFolder.h"

namespace recordstest {

// A fresh database per test, with helpers to seed rows and read them back without the classes under test.
class RecordsTest : public testsupport::DbTest {
protected:
    void Exec(const QString& sql) { conn.ExecuteNative(sql); }

    // Rows of a native query as texts: the cells of a row joined by '|', NULL as "<null>".
    QStringList Rows(const QString& sql) { return testsupport::QueryRows(conn, sql); }
    int Count(const QString& table, const QString& where = QStringLiteral("1=1")) {
        return Rows(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where)
            .value(0)
            .toInt();
    }
    void AddEmp(const QString& id, const QString& name, const QString& dept) {
        Exec(QStringLiteral("INSERT INTO T_Emp (F_EmpID,F_Name,F_Dept) VALUES ('%1','%2','%3')")
                 .arg(id, name, dept));
    }
    // Records every statement a class sends, as written before translation.
    void Watch() {
        conn.SetStatementObserver([this](const QString& sql) { statements << sql; });
    }
    QStringList statements;
};

// The lines of a row text block (each ended by a carriage return), split into their cells.
inline QList<QStringList> Cells(const QString& block) {
    QList<QStringList> rows;
    if (block.isEmpty()) return rows;
    EXPECT_TRUE(block.endsWith(QChar(13))) << "every row ends with a carriage return";
    for (const QString& line : block.chopped(1).split(QChar(13))) rows << line.split(QLatin1Char('\t'));
    return rows;
}

}  // namespace recordstest
