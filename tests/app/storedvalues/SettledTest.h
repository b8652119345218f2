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

// Opens a list window and fills it as the user does (FillList: 刷新, yes in `rec`, when it shows nothing or
// one blank row). Its grid (null when it has none: a failure) through `grid`.
inline std::unique_ptr<QWidget> FilledList(const std::function<QWidget*()>& open, testsupport::MsgBoxRecorder& rec,
                                           grid::FlexGrid*& grid) {
    std::unique_ptr<QWidget> list(open());
    list->resize(1000, 560);
    list->show();
    QApplication::processEvents();
    FillList(list.get(), rec);
    grid = list->findChild<grid::FlexGrid*>();
    EXPECT_NE(grid, nullptr);
    return list;
}
