#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "support/TestFolder.h"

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

}  // namespace mainttest
