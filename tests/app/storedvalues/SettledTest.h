#pragma once

// The stored-values company with rows a group of tests adds to it, kept as the database each odd value is
// stored into; what is stored read back through a connection of its own.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <functional>
#include <memory>

#include "StoredValuesTest.h"
#include "grid/FlexGrid.h"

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

// Opens a list window and fills it as the user does: a list that shows nothing until 刷新 asks whether to
// show every record, answered yes in `rec`; with `blankRow`, a list standing with one blank row (the
// calculation lists) counts as showing nothing. Its grid (null when it has none: a failure) through `grid`.
inline std::unique_ptr<QWidget> FilledList(const std::function<QWidget*()>& open, testsupport::MsgBoxRecorder& rec,
                                           grid::FlexGrid*& grid, bool blankRow = false) {
    std::unique_ptr<QWidget> list(open());
    list->resize(1000, 560);
    list->show();
    QApplication::processEvents();
    grid = list->findChild<grid::FlexGrid*>();
    EXPECT_NE(grid, nullptr);
    const auto empty = [&] {
        if (grid->Rows() <= grid->FixedRows()) return true;
        if (!blankRow || grid->Rows() > grid->FixedRows() + 1) return false;
        for (int c = 0; c < grid->Cols(); ++c)
            if (!grid->TextMatrix(grid->FixedRows(), c).trimmed().isEmpty()) return false;
        return true;
    };
    if (grid && empty()) {
        if (auto* refresh = list->findChild<QAction*>(QStringLiteral("BTN_REFRESH"))) {
            rec.Answer(ui::vbYes);
            refresh->trigger();
            QApplication::processEvents();
        }
    }
    return list;
}
