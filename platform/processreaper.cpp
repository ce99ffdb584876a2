// The Unix side of ProcessReaper; processreaper_win.cpp is the Windows one.
#include "processreaper.h"

#include "processtable.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/syscall.h>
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

EndHandle openEndHandle(std::int64_t pid)
{
#ifdef SYS_pidfd_open
    if (pid <= 0)
        return noEndHandle;
    // Called through syscall(): the C library's wrapper is newer than some systems we run on.
    const long fd = ::syscall(SYS_pidfd_open, pid_t(pid), 0);
    // Close-on-exec from the start, as pidfds always are.
    return fd < 0 ? noEndHandle : EndHandle(fd);
#else
    (void)pid;
    return noEndHandle;
#endif
}

void closeEndHandle(EndHandle handle)
{
    if (handle != noEndHandle)
        ::close(int(handle));
}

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

void terminate(std::int64_t pid)
{
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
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
