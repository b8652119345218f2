#include "support/Child.h"

#include <sys/wait.h>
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
        const bool sent = ::write(out[1], text.constData(), text.size()) == text.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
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
        const QByteArray path = made.isEmpty() ? QByteArray("-") : QFile::encodeName(made);
        (void)!::write(fds[1], path.constData(), path.size());
        ::close(fds[1]);
        if (!alive) ::kill(::getpid(), SIGKILL);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    QByteArray path;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) path.append(buf, n);
    ::close(fds[0]);
    if (!alive) {
        ::waitpid(child, nullptr, 0);
        return {QFile::decodeName(path), -1};
    }
    return {QFile::decodeName(path), child};
}

void EndHolder(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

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
