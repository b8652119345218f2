#include "registry/Registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryFile>

namespace registry {

namespace {

constexpr auto kOrganisation = "VB and VBA Program Settings";

QString Path(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

}  // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    const QVariant v = s.value(Path(section, key));
    if (!v.isValid()) return def;
    // A value with bare commas that someone wrote into the file by hand reads back as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    return SaveSettings(app, section, {{key, value}});
}

// QSettings replaces its file through a save-file whose buffered write can fail unseen: a full disk would
// leave the file cut with the status still clean. So the change is made on a copy beside the file, the copy
// is read back whole, and only then renamed over the file.
bool SaveSettings(const QString& app, const QString& section, const QList<QPair<QString, QString>>& values) {
    QString file;
    QMap<QString, QVariant> expected;
    {
        const QSettings now(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
        if (now.status() != QSettings::NoError) return false;
        file = now.fileName();
        for (const QString& k : now.allKeys()) expected.insert(k, now.value(k));
    }
    for (const auto& [key, value] : values) expected.insert(Path(section, key), value);
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) return false;

    QByteArray old;
    // The copy replaces the file through its folder: a file made read-only must not be replaced (nobody
    // may write it: the superuser neither).
    if (info.exists() &&
        (!info.isWritable() ||
         !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))))
        return false;
    if (info.exists()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return false;
        old = f.readAll();
        if (f.error() != QFile::NoError) return false;
    }
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!copy.open()) return false;
    if (info.exists()) copy.setPermissions(QFile(file).permissions());
    if (copy.write(old) != old.size() || !copy.flush()) return false;
    copy.close();
    const QString name = copy.fileName();
    {
        QSettings edit(name, QSettings::IniFormat);
        for (const auto& [key, value] : values) edit.setValue(Path(section, key), value);
        edit.sync();
        if (edit.status() != QSettings::NoError) return false;
    }
    {
        const QSettings check(name, QSettings::IniFormat);
        if (check.status() != QSettings::NoError) return false;
        QMap<QString, QVariant> stored;
        for (const QString& k : check.allKeys()) stored.insert(k, check.value(k));
        if (stored != expected) return false;
    }
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(native.constData(), QFile::encodeName(file).constData()) != 0) return false;
    copy.setAutoRemove(false);
    return true;
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    s.remove(key.isEmpty() ? section : Path(section, key));
    s.sync();
}

}  // namespace registry
