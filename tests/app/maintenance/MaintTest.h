#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "mkdb/MakeDatabase.h"
#include "shell/DbJob.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "support/Child.h"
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

// The folders restores and repairs make their copies of the database in, beside it in Data/.
inline QStringList JobFolders(const testsupport::TempProgramFolder& folder) {
    QStringList out;
    const QDir data(folder.Path("Data"));
    for (const QString& name : data.entryList({".Pelkam.mdb-*.parts"}, QDir::Dirs | QDir::Hidden))
        out << data.filePath(name);
    return out;
}

// The job's copy of that name ("tmpKAO.mdb"...) where a running or stopped job has it; empty when none does.
inline QString JobCopy(const testsupport::TempProgramFolder& folder, const QString& name) {
    for (const QString& job : JobFolders(folder))
        if (QFileInfo::exists(job + "/" + name)) return job + "/" + name;
    return QString();
}

// What a restore or repair killed half way leaves: its folder, made as the job makes it, holding those of
// its copies (4 KiB each). Made in a child killed at once, so its lock is free. Returns the folder.
inline QString LeaveStoppedJob(const QString& db, const QStringList& copies) {
    return testsupport::MadeInChild(
               [&] {
                   // Held to the child's end: its own end would remove the folder.
                   auto* job = new dbjob::JobFolder(db);
                   for (const QString& name : copies) {
                       QFile f(job->Path(name));
                       if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(4096, 's')) != 4096)
                           return QString();
                   }
                   return job->Folder();
               },
               false)
        .path;
}

inline void AddEmployee(ado::Connection& conn, const QString& id, const QString& name) {
    conn.Execute(QStringLiteral("insert into T_Emp(F_EmpID,F_Name) values('%1','%2')").arg(id, name));
}

// Files and folders of the Data folder other than the database: what a maintenance step may have left
// behind.
inline QStringList Leftovers(const testsupport::TempProgramFolder& folder) {
    QStringList names = QDir(folder.Path("Data"))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
