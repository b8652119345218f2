/*
 * Test helpers that run work in forked children and talk to them over pipes. InChild returns the
 * child's text, or why it failed. MadeInChild leaves a path behind and a child either killed or
 * pausing until EndHolder. PortHeld keeps a device opened and locked in a child until a release
 * pipe closes. TempDirVar sets TMPDIR and restores it on destruction.
 */
#include "support/Child.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <csignal>

namespace testsupport {

QString InChild(const std::function<QString()>& body) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(out[0]);
        const QByteArray text = body().toUtf8();
        // The text goes out in one write. A short write exits with 1, which the parent reports as
        // a failed status instead of passing on partial text.
        const bool sent = ::write(out[1], text.constData(), text.size()) == text.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray text;
    char buf[4096];
    // Reads until end of file. That comes when the child exits, because the parent has already
    // closed its own write end.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The raw waitpid status is reported, not the exit code alone.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString("child ended with status %1").arg(status);
    return QString::fromUtf8(text);
}

Made MadeInChild(const std::function<QString()>& make, bool alive) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QString made = make();
        // A "-" is sent when make made nothing, so the parent always gets some text.
        const QByteArray path = made.isEmpty() ? QByteArray("-") : QFile::encodeName(made);
        (void)!::write(fds[1], path.constData(), path.size());
        ::close(fds[1]);
        // Killing itself skips every exit handler. Otherwise the child pauses forever until
        // EndHolder kills it.
        if (!alive) ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    QByteArray path;
    char buf[512];
    // End of file arrives as soon as the child closes its write end, before it dies or pauses.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) path.append(buf, n);
    ::close(fds[0]);
    if (!alive) {
        ::waitpid(child, nullptr, 0);
        return {QFile::decodeName(path), -1};
    }
    return {QFile::decodeName(path), child};
}

void EndHolder(pid_t pid) {
    // A holder of -1, as returned for a killed child, does nothing.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

PortHeld::PortHeld(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    int ready[2], release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after a fork of a process with threads.
        ::close(ready[0]);
        ::close(release[1]);
        // O_NOCTTY keeps the device from becoming the child's controlling terminal. O_NONBLOCK
        // lets open return without waiting on the line.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // LOCK_NB makes the lock fail at once when another process already holds it.
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (held && ::isatty(fd)) ::ioctl(fd, TIOCEXCL);
        const char answer = held ? '1' : '0';
        (void)!::write(ready[1], &answer, 1);
        char c;
        // Blocks until Release closes the write end of the release pipe, which gives end of file.
        while (::read(release[0], &c, 1) > 0) {
        }
        if (fd >= 0) {
            if (::isatty(fd)) ::ioctl(fd, TIOCNXCL);
            ::close(fd);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char answer = '0';
    // A failed fork or a child that wrote nothing leaves told false.
    const bool told = child > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    pid_ = child;
    release_ = release[1];
    // On failure Release closes the pipe and reaps the child, leaving pid_ at -1 so Held is false.
    if (!told || answer != '1') Release();
}

PortHeld::~PortHeld() {
    Release();
}

void PortHeld::Release() {
    // Both fields are reset to -1, so a later call, as from the destructor, does nothing.
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// had_ tells an unset TMPDIR apart from one set to an empty value, so the destructor can unset it
// instead.
TempDirVar::TempDirVar(const QString& value) : had_(qEnvironmentVariableIsSet("TMPDIR")), old_(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", QFile::encodeName(value));
}

TempDirVar::~TempDirVar() {
    if (had_)
        qputenv("TMPDIR", old_);
    else
        qunsetenv("TMPDIR");
}

}  // namespace testsupport
