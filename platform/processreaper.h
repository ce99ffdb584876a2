#pragma once

#include <cstdint>
#include <vector>

// Ends browser helper processes that outlive what they served. Plain C++, so that the
// Windows side (processreaper_win.cpp) needs the Windows API alone; processreaper.cpp
// is the Unix side.
namespace ProcessReaper {

// Waits up to timeoutMs, once for all of them, for the processes to end; terminates
// those still running then (exit code 1 where the system has exit codes for that).
// Returns how many had to be terminated.
int waitAllOrTerminate(const std::vector<std::int64_t> &pids, int timeoutMs);

// True while the process exists and has not finished (a zombie counts as finished).
bool isRunning(std::int64_t pid);

// Ends this process's own children, which are the engine's helpers, and reaps them.
// They would end on their own once the program has gone, but only then; ending them
// first means a closed program leaves no process behind, even for a moment. Does
// nothing where helpers are not the program's children to wait for.
void endChildren(int timeoutMs);

} // namespace ProcessReaper
