// Links the Windows-only sources into one program (never run), so a definition that
// drifts from its declaration, or a Windows library the build would need to name,
// shows up without a Windows build. Used by check-windows-sources.sh.
#include "executableicon.h"
#include "launchshow.h"
#include "processreaper.h"

int main()
{
    const bool maximized = requestedLaunchShow() == LaunchShow::Maximized;
    const bool iconFound = ExecutableIcon::load(L"MAINICON", 16).size > 0;
    const bool running = ProcessReaper::isRunning(0);
    const ProcessReaper::EndHandle end = ProcessReaper::openEndHandle(0);
    ProcessReaper::closeEndHandle(end);
    ProcessReaper::terminate(0);
    ProcessReaper::endChildren(0);
    return maximized || iconFound || running || end != ProcessReaper::noEndHandle ? 1 : 0;
}
