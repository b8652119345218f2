#include "support/Child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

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

}  // namespace testsupport
