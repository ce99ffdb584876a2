#include "processreaper.h"

#include <windows.h>

namespace ProcessReaper {

bool isRunning(std::int64_t pid)
{
    if (pid <= 0)
        return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

int waitAllOrTerminate(const std::vector<std::int64_t> &pids, int timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeoutMs > 0 ? timeoutMs : 0);
    int terminated = 0;
    for (std::int64_t pid : pids) {
        if (pid <= 0)
            continue;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(pid));
        if (!process)
            continue;
        // One deadline for all: a process waited for later gets only what is left.
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? DWORD(deadline - now) : 0;
        if (WaitForSingleObject(process, left) == WAIT_TIMEOUT && TerminateProcess(process, 1))
            ++terminated;
        CloseHandle(process);
    }
    return terminated;
}

// Windows keeps no finished children to reap; the helpers are left to end with the program.
void endChildren(int) { }

} // namespace ProcessReaper
