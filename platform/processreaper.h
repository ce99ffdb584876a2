#pragma once

#include <cstdint>

// Ends browser helper processes that outlive what they served. Plain C++, so that the
// Windows side (processreaper_win.cpp) needs the Windows API alone; processreaper.cpp
// is the Unix side. ProcessWatch waits on these without blocking.
namespace ProcessReaper {

// Something the system marks when a process ends, for an event notifier to watch: a
// pidfd on Linux (readable from the end on), a process handle on Windows (signalled).
using EndHandle = std::intptr_t;
constexpr EndHandle noEndHandle = -1;

// noEndHandle where the system gives none (a kernel before pidfds, a process already
// gone); such a process is watched with isRunning instead.
EndHandle openEndHandle(std::int64_t pid);
void closeEndHandle(EndHandle handle);

// True while the process exists and has not finished (a zombie counts as finished).
bool isRunning(std::int64_t pid);

// Ends the process at once (SIGKILL; exit code 1 where the system has exit codes for
// that). The end shows on its end handle as any other end does.
void terminate(std::int64_t pid);

// Ends this process's own children, which are the engine's helpers, and reaps them.
// They would end on their own once the program has gone, but only then; ending them
// first means a closed program leaves no process behind, even for a moment. Does
// nothing where helpers are not the program's children to wait for. Blocks: for the
// very end of the program, when no window is left.
void endChildren(int timeoutMs);

} // namespace ProcessReaper
