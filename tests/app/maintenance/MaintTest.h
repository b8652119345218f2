#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "mkdb/MakeDatabase.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"
#include "ui/MsgBox.h"

namespace mainttest {

// The first column of every row of a query, as text.
inline QStringList Column(ado::Connection& conn, const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, conn);
    QStringList out;
    while (!rs.Eof()) {
        out << rs.Field(0).toString();
        rs.MoveNext();
    }
    return out;
}

inline QByteArray FileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void AddEmployee(ado::Connection& conn, const QString& id, const QString& name) {
    conn.Execute(QStringLiteral("insert into T_Emp(F_EmpID,F_Name) values('%1','%2')").arg(id, name));
}

// Files of the Data folder other than the database: what a maintenance step may have left behind.
inline QStringList Leftovers(const testsupport::TempProgramFolder& folder) {
    QStringList names = QDir(folder.Path("Data")).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("Pelkam.mdb"));
    // The mark of the workstations that have the database open stays beside it for good.
    names.removeAll(QStringLiteral("Pelkam.mdb.lock"));
    return names;
}

// A program folder with a new database, open as the program opens it; the end of the program is counted,
// never carried out.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        SetAppPath(folder.Root());
        folder.WriteFile("File/ZUZA.ini",
                         "[DATABASE]\r\nPASSWORD=" + testsupport::TestDbKey().toLatin1() + "\r\n");
        mkdb::CreateDatabase(folder.DbPath(), testsupport::TestDbKey(), mkdb::Options{.fastHash = true});
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
        ASSERT_TRUE(OpenDatabase());
        previous_ = SetEndApplicationHandler([this] { ++ended; });
    }
    void TearDown() override {
        SetEndApplicationHandler(std::move(previous_));
        if (gConn) gConn->Close();
        ResetGlobals();
        SetAppPath(QString());
    }

    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }
    QStringList Employees() {
        return Column(*gConn, QStringLiteral("select F_EmpID from T_Emp order by F_EmpID"));
    }

    testsupport::TempProgramFolder folder;
    testsupport::MsgBoxRecorder boxes;
    int ended = 0;

private:
    EndHandler previous_;
};

}  // namespace mainttest
