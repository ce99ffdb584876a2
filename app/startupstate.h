#pragma once

#include "launchshow.h"

class QWidget;

// How the launcher asked the program's first window to show, where the system passes
// such a request; Normal otherwise.
LaunchShow launchShow();

// Shows the main window the way the launcher asked: maximised, or minimised without
// taking focus, where the system passes such a request; normally otherwise.
void showAsLaunched(QWidget *window);

// Shows the window as `how` says; showAsLaunched with the request already read.
void showAs(QWidget *window, LaunchShow how);
