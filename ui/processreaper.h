#pragma once

#include <QtGlobal>

// Ends a browser helper process that outlives its view.
namespace ProcessReaper {

// Waits up to timeoutMs for the process to end; terminates it (exit code 1 where the
// system has exit codes for that) if it is still running then. Returns true if it had
// to be terminated.
bool waitOrTerminate(qint64 pid, int timeoutMs);

// True while the process exists and has not finished (a zombie counts as finished).
bool isRunning(qint64 pid);

} // namespace ProcessReaper
