/*
 * Gets the launcher's show request on Windows, takes Normal elsewhere, and applies such a request
 * to a widget.
 */
#include "startupstate.h"

#include <QWidget>

LaunchShow launchShow()
{
#ifdef Q_OS_WIN
    return requestedLaunchShow();
#else
    return LaunchShow::Normal;
#endif
}

void showAs(QWidget *window, LaunchShow how)
{
    switch (how) {
    case LaunchShow::Maximized:
        window->showMaximized();
        return;
    case LaunchShow::MinimizedWithoutActivation:
        // Set before the window is shown, since showing it reads the attribute.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->showMinimized();
        return;
    case LaunchShow::Normal:
        break;
    }
    window->show();
}
