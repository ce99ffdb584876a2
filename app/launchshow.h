#pragma once

// How the launcher asked for the program's first window to be shown. Plain C++, so
// that the Windows-only code that reads it needs no Qt (see launchshow_win.cpp).
enum class LaunchShow { Normal, Maximized, MinimizedWithoutActivation };

// Windows only: the show command in the process's start-up information (a shortcut's
// "Run" setting, `start /max` or `/min`); Normal for any other or none.
LaunchShow requestedLaunchShow();
