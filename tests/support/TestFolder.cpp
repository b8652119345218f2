/*
 * Provides the throw-away program folder and the per-test database fixture built on it.
 * DbTest::SetUp writes the INI key file, creates the database with TestDbKey and opens conn.
 * TearDown closes conn before resetting folder, so the file is no longer open when the temporary
 * directory goes. QueryRows flattens a recordset into text for comparisons.
 */
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include "ado/Recordset.h"
#include "mkdb/MakeDatabase.h"

namespace testsupport {

TempProgramFolder::TempProgramFolder() {
    // QTemporaryDir reports a failed creation only through isValid, so it is turned into an
    // exception here.
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    QDir root(dir_.path());
    root.mkpath("Data");
    root.mkpath("File");
    root.mkpath("Pic");
}

QString TempProgramFolder::Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

void TempProgramFolder::WriteFile(const QString& relative, const QByteArray& content) const {
    const QString p = Path(relative);
    // Parent folders are made first, so a nested path such as a/b/c.txt can be written.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + p.toStdString());
    f.write(content);
}

QStringList QueryRows(ado::Connection& conn, const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, conn);
    QStringList out;
    for (const auto& row : rs.Rows()) {
        QStringList cells;
        // NULL shows as <null>, which keeps it apart from an empty string.
        for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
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
