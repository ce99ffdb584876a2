/*
 * On Linux, finds this process's direct children through /proc, asks them to end with SIGTERM,
 * reaps them until a deadline, and sends SIGKILL to those still there. Each of the two waits gets
 * the full timeoutMs, so a call can block for about twice that. On other systems it does nothing.
 */
#include "childprocesses.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QList<pid_t> children()
{
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name in parentheses may itself hold spaces or ')', so splitting starts after
        // the last ')': in "42 (a b) S 7 ..." field 0 is the state S and field 1 the parent's pid,
        // 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == self)
            found << pid;
    }
    return found;
}

// Reaps exited children until none is left or the deadline passes.
bool reapAll(const QDeadlineTimer &deadline)
{
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0 || (pid < 0 && errno == EINTR))
            continue;
        if (pid < 0) // ECHILD: none left
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
}
} // namespace
#endif

void endChildProcesses(int timeoutMs)
{
#ifdef Q_OS_LINUX
    for (pid_t pid : children())
        ::kill(pid, SIGTERM);
    if (reapAll(QDeadlineTimer(timeoutMs)))
        return;
    // Listed anew: a child reaped above is gone, and its pid may belong to another process by now.
    for (pid_t pid : children())
        ::kill(pid, SIGKILL);
    reapAll(QDeadlineTimer(timeoutMs));
#else
    Q_UNUSED(timeoutMs);
#endif
}
