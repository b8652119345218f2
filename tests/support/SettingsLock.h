#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace testsupport {

// Another workstation in the middle of saving the settings file: holds the file's lock as the settings
// layer takes it, until Release or the end of its life, and shortens the layer's wait meanwhile so that a
// test does not sit out the whole time-out.
class SettingsLockHeld {
public:
    SettingsLockHeld(const QString& iniPath, std::chrono::milliseconds wait);
    ~SettingsLockHeld();
    SettingsLockHeld(const SettingsLockHeld&) = delete;
    SettingsLockHeld& operator=(const SettingsLockHeld&) = delete;
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
    std::chrono::milliseconds previousWait_;
};

// The bytes of a file as they are on the disk (empty when it cannot be read).
QByteArray FileBytes(const QString& path);

}  // namespace testsupport
