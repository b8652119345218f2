#pragma once

#include <QTemporaryDir>

namespace testsupport {

// Points the per-user settings store (registry layer, QSettings) at a fresh temporary folder while alive,
// so tests never read or write the real user's settings.
class TempSettingsStore {
public:
    TempSettingsStore();
    ~TempSettingsStore();
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport
