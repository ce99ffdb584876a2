// The Unix side of ProcessReaper; processreaper_win.cpp is the Windows one.
#include "processreaper.h"

#include "processtable.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProcessReaper {

namespace {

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
    if (const std::optional<ProcessTable::Entry> entry = ProcessTable::read(pid))
        return entry->state != 'Z' && entry->state != 'X';
    return ::kill(pid_t(pid), 0) == 0;
}

int waitAllOrTerminate(const std::vector<std::int64_t> &pids, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    std::vector<std::int64_t> running;
    for (;;) {
        running.clear();
        for (std::int64_t pid : pids) {
            if (isRunning(pid))
                running.push_back(pid);
        }
        if (running.empty() || deadline.hasExpired())
            break;
        QThread::msleep(5);
    }
    for (std::int64_t pid : running)
        ::kill(pid_t(pid), SIGKILL);
    return int(running.size());
}

void endChildren(int timeoutMs)
{
    const qint64 self = ::getpid();
    for (qint64 pid : ProcessTable::childrenOf(self))
        ::kill(pid_t(pid), SIGTERM);
    if (reapAll(QDeadlineTimer(timeoutMs)))
        return;
    for (qint64 pid : ProcessTable::childrenOf(self))
        ::kill(pid_t(pid), SIGKILL);
    reapAll(QDeadlineTimer(timeoutMs));
}

} // namespace ProcessReaper
