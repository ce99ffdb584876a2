#include "processreaper.h"

#include <QDeadlineTimer>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>
#include <csignal>
#include <sys/types.h>
#endif

namespace ProcessReaper {

#ifdef Q_OS_WIN

bool isRunning(qint64 pid)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return false;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

bool waitOrTerminate(qint64 pid, int timeoutMs)
{
    if (pid <= 0)
        return false;
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!h)
        return false;
    bool terminated = false;
    if (WaitForSingleObject(h, DWORD(timeoutMs)) == WAIT_TIMEOUT)
        terminated = TerminateProcess(h, 1);
    CloseHandle(h);
    return terminated;
}

#else

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // The renderer is the engine zygote's child, not ours: once it exits it stays a
    // zombie until the zygote reaps it, so kill(pid, 0) alone would still succeed.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size())
            return false;
        const char state = line.at(close + 2);
        return state != 'Z' && state != 'X';
    }
    return ::kill(pid_t(pid), 0) == 0;
}

bool waitOrTerminate(qint64 pid, int timeoutMs)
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

#endif

} // namespace ProcessReaper
