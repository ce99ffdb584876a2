#pragma once

#include "eventwait.h"

#include <QWidget>

// Proof that the window manager has dealt with everything the test's windows asked of it
// so far, and that the test has seen the outcome: it maps a small window of ours only
// after the requests before it, and the X server hands the test the events of both in
// that order. A window's bounds compared after this are the ones it keeps.
// Returns false when the marker was never shown.
inline bool passWindowManagerMarker(int timeoutMs = EventWait::WindowTimeoutMs)
{
    QWidget marker(nullptr, Qt::Tool);
    // Not override-redirect, so the window manager maps it; not activated, so no focus moves.
    marker.setAttribute(Qt::WA_ShowWithoutActivating);
    marker.setGeometry(0, 0, 16, 16);
    marker.show();
    return EventWait::windowExposed(&marker, timeoutMs);
}
