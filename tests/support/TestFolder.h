#pragma once

#include <gtest/gtest.h>

#include "support/Printers.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "ado/Connection.h"

namespace testsupport {

// A throw-away program folder: Data/, File/, Pic/ under a fresh temporary directory, removed afterwards.
class TempProgramFolder {
public:
    TempProgramFolder();
    QString Root() const { return dir_.path(); }
    QString Path(const QString& relative) const;  // Root()/relative
    QString DbPath() const { return Path("Data/Pelkam.mdb"); }
    QString IniPath() const { return Path("File/ZUZA.ini"); }
    void WriteFile(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
};

// Rows of a query as texts: the cells of a row joined by '|', NULL as "<null>".
QStringList QueryRows(ado::Connection& conn, const QString& sql);

// The key every test database is made with: a raw 256-bit key as the program stores it in the INI file.
QString TestDbKey();

// Fixture: each test gets its own program folder with a fresh keyed database (every table and view,
// the administrator seeded) opened on `conn`, and the INI file naming the key.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempProgramFolder> folder;
    ado::Connection conn;
};

}  // namespace testsupport
