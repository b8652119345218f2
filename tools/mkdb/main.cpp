// Creates the database of a program folder: <folder>/Data/Pelkam.mdb, keyed by DATABASE/PASSWORD of
// <folder>/File/ZUZA.ini (a new random key is drawn and written there when the setting is empty).
// An existing database is never touched.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "ado/Error.h"
#include "mkdb/MakeDatabase.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1] == QLatin1String("--help")) {
        std::fprintf(stderr, "usage: mkdb <program folder>\n");
        return 2;
    }
    const QDir folder(args[1]);
    const QString db = folder.filePath(QStringLiteral("Data/Pelkam.mdb"));
    const QString ini = folder.filePath(QStringLiteral("File/ZUZA.ini"));
    QDir().mkpath(folder.filePath(QStringLiteral("File")));
    try {
        QString message;
        const bool made = mkdb::MakeProgramDatabase(db, ini, &message);
        std::printf("%s\n", message.toLocal8Bit().constData());
        return made || QFileInfo::exists(db) ? 0 : 1;
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "mkdb: %s\n", e.Text().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdb: %s\n", e.what());
    }
    return 1;
}
