#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ado/Connection.h"
#include "mkdb/MakeDatabase.h"
#include "shell/modPublic.h"

// The bench's one count argument (argument 1), `fallback` when it is not given; false after telling what it
// must be when it is below 1.
inline bool CountArgument(int argc, char** argv, long long fallback, const char* name, long long& count) {
    count = argc > 1 ? std::atoll(argv[1]) : fallback;
    if (count >= 1) return true;
    std::fprintf(stderr, "%s >= 1\n", name);
    return false;
}

// A throw-away program folder holding a fresh database, made the program's folder for the run.
struct BenchFolder {
    QTemporaryDir dir;
    QString db;
    QString key;

    BenchFolder() {
        QDir(dir.path()).mkpath(QStringLiteral("File"));
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        SetAppPath(dir.path());
        db = dir.filePath(QStringLiteral("Data/Pelkam.mdb"));
        key = mkdb::NewRandomKey();
        mkdb::CreateDatabase(db, key, mkdb::Options{.fastHash = true});
    }
    QString path() const { return dir.path(); }

    // Opens the database as the program's connection, logged in as the administrator.
    void ConnectAsProgram() const {
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(db, key);
        gUserName = QStringLiteral("管理员");
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
    }
};
