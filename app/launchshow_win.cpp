/*
 * Maps the show command in the process's start-up information to a LaunchShow value.
 */
#include "launchshow.h"

#include <windows.h>

LaunchShow requestedLaunchShow()
{
    STARTUPINFOW info = {};
    info.cb = sizeof(info);
    GetStartupInfoW(&info);
    // Without this flag wShowWindow carries no request, so it must not be read.
    if (!(info.dwFlags & STARTF_USESHOWWINDOW))
        return LaunchShow::Normal;
    switch (info.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return LaunchShow::Maximized;
    case SW_SHOWMINNOACTIVE:
        return LaunchShow::MinimizedWithoutActivation;
    default:
        return LaunchShow::Normal;
    }
}
