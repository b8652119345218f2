#pragma once

#include <QString>

namespace ado {

// A mark that a program instance has the database open, kept as a lock on a small file beside the database
// file (PresenceFileFor). Every connection of a workstation holds it shared for as long as it is open;
// restore and repair take it exclusively, so they see an idle workstation as well as a busy one. The lock
// belongs to one open file description (not to the process), so two connections of one process count as
// two holders, as two workstations do.
class PresenceLock {
public:
    enum class Result {
        Locked,       // held now
        Held,         // another holder's lock is in the way
        Unavailable,  // the lock file cannot be opened or created (read-only folder and no file yet)
    };

    PresenceLock() = default;
    ~PresenceLock();
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;

    // Try once, without waiting. A lock already held by this object is changed to the kind asked for.
    Result TryShared(const QString& dbPath);
    Result TryExclusive(const QString& dbPath);
    void Release();
    bool IsLocked() const { return fd_ >= 0; }

private:
    Result Try(const QString& dbPath, bool exclusive);
    int fd_ = -1;
};

// The file whose lock marks the database at dbPath as in use: beside the file the name leads to (a symbolic
// link is followed, so workstations sharing one file through links share one mark).
QString PresenceFileFor(const QString& dbPath);

}  // namespace ado
