#pragma once

#include <cstdint>

// Ends browser helper processes that outlive what they served. Plain C++, so that the
// Windows side (processreaper_win.cpp) needs the Windows API alone; processreaper.cpp
// is the Unix side.
namespace ProcessReaper {

// Waits up to timeoutMs for the process to end; terminates it (exit code 1 where the
// system has exit codes for that) if it is still running then. Returns true if it had
// to be terminated.
bool waitOrTerminate(std::int64_t pid, int timeoutMs);

// True while the process exists and has not finished (a zombie counts as finished).
bool isRunning(std::int64_t pid);

// Ends this process's own children, which are the engine's helpers, and reaps them.
// They would end on their own once the program has gone, but only then; ending them
// first means a closed program leaves no process behind, even for a moment. Does
// nothing where helpers are not the program's children to wait for.
void endChildren(int timeoutMs);

} // namespace ProcessReaper
