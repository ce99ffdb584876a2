#include "ui/processreaper.h"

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

bool waitOrTerminate(std::int64_t pid, int timeoutMs)
{
    if (pid <= 0)
        return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    bool terminated = false;
    if (WaitForSingleObject(process, DWORD(timeoutMs)) == WAIT_TIMEOUT)
        terminated = TerminateProcess(process, 1) != FALSE;
    CloseHandle(process);
    return terminated;
}

// Windows keeps no finished children to reap; the helpers are left to end with the program.
void endChildren(int) { }

} // namespace ProcessReaper
