#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"

// Each test: its own program folder and database, the program's globals pointing at them, message boxes
// recorded and answered instead of shown.
class ListTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ResetGlobals();
        SetAppPath(folder->Root());
        gConn = std::shared_ptr<ado::Connection>(&conn, [](ado::Connection*) {});
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
    }
    void TearDown() override {
        ResetGlobals();
        SetAppPath(QString());
        DbTest::TearDown();
    }

    // Every row of a query, its cells as text joined by "|".
    QStringList Rows(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, conn);
        QStringList out;
        while (!rs.Eof()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.Field(i).toString();
            out << cells.join('|');
            rs.MoveNext();
        }
        return out;
    }

    // The grid's data rows, cells 0 .. cols-1 joined by "|".
    static QStringList GridRows(const grid::FlexGrid* g, int cols) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c) cells << g->TextMatrix(r, c);
            out << cells.join('|');
        }
        return out;
    }

    testsupport::MsgBoxRecorder boxes;
};
