#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <memory>

#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/TestFolder.h"

// Each test: its own program folder and database, the program's globals pointing at them, message boxes
// recorded and answered instead of shown.
class ListTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::StartProgramIn(*folder, &conn);
    }
    void TearDown() override {
        testsupport::EndProgram();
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

    // A click on a data row's cell col as the user makes it, the row scrolled into view first.
    static void ClickRow(grid::FlexGrid* g, int row, Qt::KeyboardModifiers mods = {}, int col = 0) {
        g->SetTopRow(row);
        QApplication::processEvents();
        const QModelIndex cell = g->model()->index(row - g->FixedRows(), col);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, mods, g->visualRect(cell).center());
    }

    // The grid's data rows, cell col of each.
    static QStringList Column(const grid::FlexGrid* g, int col) {
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }

    // Another program's writes, on a connection of its own.
    void Other(const QString& sql) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        for (const QString& s : sql.split(';', Qt::SkipEmptyParts)) other.Execute(s);
    }
    // Every column of the row `where` names, read on a connection of its own, each as SQLite quotes it (so
    // 8, '8', 8.0 and NULL differ).
    QStringList Quoted(const QString& table, const QString& where) {
        ado::Connection other;
        other.Open(folder->DbPath(), testsupport::TestDbKey());
        ado::Recordset cols;
        cols.Open("select * from " + table + " where 1=0", other);
        QStringList parts;
        for (const QString& c : cols.Columns()) parts << QStringLiteral("'%1='||quote(%1)").arg(c);
        return testsupport::QueryRows(
                   other, "select " + parts.join("||'\x1f'||") + " from " + table + " where " + where)
            .value(0)
            .split(QChar(0x1f));
    }

    // The prompts of the message boxes shown so far, in order.
    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }

    testsupport::MsgBoxRecorder boxes;
};
