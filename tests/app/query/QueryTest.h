#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>
#include <memory>

#include "grid/FlexGrid.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/ProgramGlobals.h"
#include "support/SettingsStore.h"
#include "support/TestFolder.h"

// Each test: its own program folder and database (also as gConn), every global at its starting value,
// message boxes recorded instead of shown.
class QueryTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::StartProgramIn(*folder);
    }
    void TearDown() override {
        testsupport::EndProgram();
        DbTest::TearDown();
    }
    void Sql(const QString& sql) { conn.Execute(sql); }

    testsupport::TempSettingsStore store;
    testsupport::MsgBoxRecorder boxes;
};

// Clicks a cell of a flex grid as the user would (grid row and column numbers).
inline void ClickCell(grid::FlexGrid* g, int row, int col) {
    const QModelIndex index = g->Model()->index(g->Model()->ToViewRow(row), col);
    g->scrollTo(index);
    const QRect rect = g->visualRect(index);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Types text into a widget key by key, Chinese included (QTest::keyClicks takes ASCII only).
inline void TypeInto(QWidget* w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The grid cell (row, column) that shows text; (-1, -1) when none does.
inline std::pair<int, int> CellOf(const grid::FlexGrid* g, const QString& text) {
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            if (g->TextMatrix(r, c) == text) return {r, c};
    return {-1, -1};
}
