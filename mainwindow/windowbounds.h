#pragma once

#include "storedbounds.h"

#include <QRect>

class QWidget;

// The main window's bounds as the settings file keeps them: outer bounds (frame
// included) in screen pixels.
namespace WindowBounds {

// Outer bounds as the settings file stores them. Where the windowing system can't tell
// a window's position, Top and Left are left out, so the file keeps what it has.
StoredBounds storedBounds(const QRect &outer);

// Applies stored bounds to a window that is not shown yet. A position is used only
// where the rectangle touches a screen, and only where the system lets a program
// place its windows. With both coordinates the window opens there;
// a Top or Left alone is applied once the system has placed the window, keeping the
// system's other coordinate. A missing or non-positive size keeps the designed one.
// The outer size is exact once the window manager has framed the window.
void applyOuterBounds(QWidget *window, const StoredBounds &stored);

} // namespace WindowBounds
