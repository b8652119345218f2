#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <functional>

namespace testsupport {

// Runs body in a forked child (its own file-size limit, its own mounts) and returns the text body returned,
// or why the child ended without one.
QString InChild(const std::function<QString()>& body);

// What a forked child made: its path, and the child still holding it (-1 when the child was killed).
struct Made {
    QString path;
    pid_t holder = -1;
};
// Runs make in a forked child, which then either dies at once by SIGKILL (what a writer killed on its way
// leaves behind) or stays alive holding what it made until EndHolder. make returns the path it made, or
// an empty text when it made nothing.
Made MadeInChild(const std::function<QString()>& make, bool alive);
void EndHolder(pid_t pid);

// Another program holding a serial device as a collection holds its port: opened exclusively (TIOCEXCL)
// and locked (flock), in a forked child, until Release or the end of this object's life, when it lets go as
// a program closing the port does.
class PortHeld {
public:
    explicit PortHeld(const QString& device);
    ~PortHeld();
    PortHeld(const PortHeld&) = delete;
    PortHeld& operator=(const PortHeld&) = delete;
    // The child holds the device (false when it could not take it).
    bool Held() const { return pid_ > 0; }
    // Lets go; returns once the child has.
    void Release();

private:
    pid_t pid_ = -1;
    int release_ = -1;  // closing it tells the child to let go
};

// Points TMPDIR somewhere else for as long as it lives.
struct TempDirVar {
    explicit TempDirVar(const QString& value);
    ~TempDirVar();
    bool had_;
    QByteArray old_;
};

}  // namespace testsupport
