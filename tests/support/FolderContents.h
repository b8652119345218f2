#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <map>

namespace testsupport {

// Everything under root, hidden entries too, by path relative to root: a file with its bytes, a folder as
// its name followed by "/", a symbolic link as "-> " and where it leads (never read through).
inline std::map<QString, QByteArray> FolderContents(const QString& root) {
    std::map<QString, QByteArray> out;
    std::function<void(const QString&)> walk = [&](const QString& sub) {
        for (const QFileInfo& e : QDir(root + sub).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                 QDir::NoDotAndDotDot)) {
            const QString rel = sub + "/" + e.fileName();
            if (e.isSymLink()) {
                out[rel] = "-> " + QFile::encodeName(e.symLinkTarget());
            } else if (e.isDir()) {
                out[rel + "/"] = QByteArray();
                walk(rel);
            } else {
                QFile f(e.filePath());
                out[rel] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
            }
        }
    };
    walk(QString());
    return out;
}

}  // namespace testsupport
