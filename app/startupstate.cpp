#include "app/startupstate.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void showAsLaunched(QWidget *window)
{
#ifdef Q_OS_WIN
    STARTUPINFOW info = {};
    info.cb = sizeof(info);
    GetStartupInfoW(&info);
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        if (info.wShowWindow == SW_SHOWMAXIMIZED) {
            window->showMaximized();
            return;
        }
        if (info.wShowWindow == SW_SHOWMINNOACTIVE) {
            window->setAttribute(Qt::WA_ShowWithoutActivating);
            window->showMinimized();
            return;
        }
    }
#endif
    window->show();
}
