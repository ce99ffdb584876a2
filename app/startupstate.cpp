#include "startupstate.h"

#include <QWidget>

void showAsLaunched(QWidget *window)
{
#ifdef Q_OS_WIN
    showAs(window, requestedLaunchShow());
#else
    showAs(window, LaunchShow::Normal);
#endif
}

void showAs(QWidget *window, LaunchShow how)
{
    switch (how) {
    case LaunchShow::Maximized:
        window->showMaximized();
        return;
    case LaunchShow::MinimizedWithoutActivation:
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->showMinimized();
        return;
    case LaunchShow::Normal:
        break;
    }
    window->show();
}
