#include "processreaper.h"

#include <windows.h>

namespace ProcessReaper {

EndHandle openEndHandle(std::int64_t pid)
{
    if (pid <= 0)
        return noEndHandle;
    // A process handle is signalled once the process has ended; QWinEventNotifier waits on it.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    return process ? EndHandle(process) : noEndHandle;
}

void closeEndHandle(EndHandle handle)
{
    if (handle != noEndHandle)
        CloseHandle(HANDLE(handle));
}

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

void terminate(std::int64_t pid)
{
    if (pid <= 0)
        return;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return;
    TerminateProcess(process, 1);
    CloseHandle(process);
}

// Windows keeps no finished children to reap; the helpers are left to end with the program.
void endChildren(int) { }

} // namespace ProcessReaper
