#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include "mkdb/MakeDatabase.h"

namespace testsupport {

TempProgramFolder::TempProgramFolder() {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    QDir root(dir_.path());
    root.mkpath("Data");
    root.mkpath("File");
    root.mkpath("Pic");
}

QString TempProgramFolder::Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

void TempProgramFolder::WriteFile(const QString& relative, const QByteArray& content) const {
    const QString p = Path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + p.toStdString());
    f.write(content);
}

QString TestDbKey() { return QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"); }

void DbTest::SetUp() {
    folder = std::make_unique<TempProgramFolder>();
    folder->WriteFile("File/ZUZA.ini", QByteArray("[DATABASE]\r\nPASSWORD=") + TestDbKey().toLatin1() + "\r\n");
    mkdb::CreateDatabase(folder->DbPath(), TestDbKey(), mkdb::Options{.fastHash = true});
    conn.Open(folder->DbPath(), TestDbKey());
}

void DbTest::TearDown() {
    conn.Close();
    folder.reset();
}

}  // namespace testsupport
