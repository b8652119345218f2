#include "registry/Registry.h"

#include <QSettings>

namespace registry {

namespace {

constexpr auto kOrganisation = "VB and VBA Program Settings";

QString Path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

}  // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation), app);
    const QVariant v = s.value(Path(section, key));
    return v.isValid() ? v.toString() : def;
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
