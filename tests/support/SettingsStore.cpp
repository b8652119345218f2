#include "support/SettingsStore.h"

#include <QSettings>
#include <stdexcept>

namespace testsupport {

TempSettingsStore::TempSettingsStore() {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary settings folder");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
}

TempSettingsStore::~TempSettingsStore() {
    // Later settings objects must not find the removed folder; point them at an unwritable place instead
    // of the real user's store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path() + QStringLiteral("-gone"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path() + QStringLiteral("-gone"));
}

}  // namespace testsupport
