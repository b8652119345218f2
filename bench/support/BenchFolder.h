#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "ado/Connection.h"
#include "mkdb/MakeDatabase.h"
#include "shell/modPublic.h"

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
