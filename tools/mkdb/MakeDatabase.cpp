#include "mkdb/MakeDatabase.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "ini/Ini.h"

#ifdef VORENTA_HAVE_HALVUNE
#include "utils/PasswordHash.h"
#include "utils/Rights.h"
#endif

namespace mkdb {

extern const char* const kSchemaSql;

const char* SchemaSql() { return kSchemaSql; }

namespace {

void SeedAdministrator(ado::Connection& conn, const Options& options) {
#ifdef VORENTA_HAVE_HALVUNE
    const QString hash = halvune::HashPassword(QString(), options.fastHash ? 1000 : halvune::kDefaultIterations);
    const QString rights = halvune::RightsText(halvune::kAllRights);
    conn.Execute(QStringLiteral("INSERT INTO T_User (F_ID,F_UserID,F_Name,F_Pwd,F_Right) VALUES (1,%1,%2,%3,%4)")
                     .arg(ado::Quote(QStringLiteral("管理员")), ado::Quote(QStringLiteral("管理员")), ado::Quote(hash),
                          ado::Quote(rights)));
#else
    (void)conn;
    (void)options;
#endif
}

}  // namespace

void CreateDatabase(const QString& path, const QString& key, const Options& options) {
    if (QFileInfo::exists(path)) throw std::runtime_error("the database file already exists: " + path.toStdString());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Built under a scratch name and linked into place, so a half-made file never appears under the real
    // name and an existing file is never replaced.
    const QString scratch = path + QStringLiteral(".new-") + QString::number(getpid());
    QFile::remove(scratch);
    {
        ado::Connection conn;
        conn.Create(scratch, key);
        try {
            ado::Transaction tx(conn);
            conn.ExecuteNative(QString::fromUtf8(kSchemaSql));
            SeedAdministrator(conn, options);
            tx.Commit();
        } catch (...) {
            conn.Close();
            QFile::remove(scratch);
            throw;
        }
    }
    const int rc = ::link(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData());
    QFile::remove(scratch);
    if (rc != 0) throw std::runtime_error("cannot create the database file: " + path.toStdString());
}

QString NewRandomKey() {
    unsigned char buf[32];
    if (RAND_bytes(buf, sizeof buf) != 1) throw std::runtime_error("no random source for a database key");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf).toHex());
}

bool MakeProgramDatabase(const QString& dbPath, const QString& iniPath, QString* message) {
    if (QFileInfo::exists(dbPath)) {
        if (message) *message = QStringLiteral("The database %1 exists already; it was left as it is.").arg(dbPath);
        return false;
    }
    QString key = ini::ReadString(iniPath, QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"));
    if (key.isEmpty()) {
        key = NewRandomKey();
        if (!ini::WriteString(iniPath, QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), key)) {
            if (message) *message = QStringLiteral("Cannot write the database key to %1.").arg(iniPath);
            return false;
        }
    }
    CreateDatabase(dbPath, key);
    if (message) *message = QStringLiteral("Created %1.").arg(dbPath);
    return true;
}

}  // namespace mkdb
