#pragma once

#include "launchshow.h"

class QWidget;

// How the launcher asked the program's first window to show, where the system passes
// such a request; Normal otherwise.
LaunchShow launchShow();

// Shows the window as `how` says: maximised, or minimised without taking focus, or
// normally.
void showAs(QWidget *window, LaunchShow how);
