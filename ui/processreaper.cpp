// The Unix side of ProcessReaper; processreaper_win.cpp is the Windows one.
#include "ui/processreaper.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProcessReaper {

namespace {

struct ProcStat {
    char state;
    qint64 parent;
};

// The state and parent from /proc/<pid>/stat; empty where there is no /proc entry.
std::optional<ProcStat> readStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself hold spaces and ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return std::nullopt;
    return ProcStat {fields.at(0).at(0), fields.at(1).toLongLong()};
}

QList<pid_t> children()
{
    QList<pid_t> found;
    const qint64 self = ::getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const std::optional<ProcStat> stat = readStat(pid);
        if (stat && stat->parent == self)
            found << pid_t(pid);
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

bool isRunning(std::int64_t pid)
{
    if (pid <= 0)
        return false;
    // The renderer is the engine zygote's child, not ours: once it exits it stays a
    // zombie until the zygote reaps it, so kill(pid, 0) alone would still succeed.
    if (const std::optional<ProcStat> stat = readStat(pid))
        return stat->state != 'Z' && stat->state != 'X';
    return ::kill(pid_t(pid), 0) == 0;
}

bool waitOrTerminate(std::int64_t pid, int timeoutMs)
{
    if (pid <= 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (isRunning(pid)) {
        if (deadline.hasExpired()) {
            ::kill(pid_t(pid), SIGKILL);
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

void endChildren(int timeoutMs)
{
    for (pid_t pid : children())
        ::kill(pid, SIGTERM);
    if (reapAll(QDeadlineTimer(timeoutMs)))
        return;
    for (pid_t pid : children())
        ::kill(pid, SIGKILL);
    reapAll(QDeadlineTimer(timeoutMs));
}

} // namespace ProcessReaper
