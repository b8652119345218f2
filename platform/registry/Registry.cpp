#include "registry/Registry.h"

#include <QSettings>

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
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    s.setValue(Path(section, key), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    s.remove(key.isEmpty() ? section : Path(section, key));
    s.sync();
}

}  // namespace registry
