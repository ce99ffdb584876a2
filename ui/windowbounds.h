#pragma once

#include "settings/storedbounds.h"

#include <QRect>

class QScreen;
class QWidget;

// A window's outer bounds (frame included) in screen pixels, the unit the settings
// file uses. Qt's own coordinates are scaled units when high-DPI scaling is on; a
// screen's origin stays in pixels while its extent is divided by its pixel ratio.
namespace WindowBounds {

QRect toScreenPixels(const QRect &logical, const QScreen *screen);
QRect fromScreenPixels(const QRect &pixels, const QScreen *screen);

// The screen whose pixel area overlaps the rectangle most; nullptr when none does.
QScreen *screenAt(const QRect &pixels);

QRect outerBounds(const QWidget *window);

// Whether the platform tells and takes a window's position. Wayland does neither: a
// window there always reads 0,0 and the compositor places it.
bool positionKnown();

// Outer bounds as the settings file stores them; without a known position, Top and
// Left are left empty so the file keeps what it had.
StoredBounds storedBounds(const QRect &outer);

// Applies stored bounds to a window that is not shown yet. A position is used only
// where it is known and the rectangle touches a screen. With both coordinates the
// window opens there; a Top or Left alone is applied once the system has placed the
// window, keeping the system's other coordinate. A missing or non-positive size keeps the designed one.
// The outer size is exact once the window manager has framed the window.
void applyOuterBounds(QWidget *window, const StoredBounds &stored);

} // namespace WindowBounds
