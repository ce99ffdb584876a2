#pragma once

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

// Window and screen rectangles in screen pixels, the unit the settings file uses. Qt's
// own coordinates are scaled units when high-DPI scaling is on; a screen's origin
// stays in pixels while its extent is divided by its pixel ratio.
namespace ScreenGeometry {

QRect toScreenPixels(const QRect &logical, const QScreen *screen);
QRect fromScreenPixels(const QRect &pixels, const QScreen *screen);

// The screen whose pixel area overlaps the rectangle most; nullptr when none does.
QScreen *screenAt(const QRect &pixels);
// The window's screen, or the primary one before it has any.
QScreen *screenOf(const QWidget *window);

// A top-level window's outer bounds (frame included) in screen pixels.
QRect outerBounds(const QWidget *window);
// The window manager's frame around the window in screen pixels; empty until the
// window has been framed.
QMargins frameMargins(const QWidget *window);

// Moves the window so its outer top-left is `pixels`, where a rectangle of that size
// there touches a screen; elsewhere it stays where it is.
void moveOuterTo(QWidget *window, const QPoint &pixels, const QSize &pixelsSize);

// False where the windowing system neither tells a window's position nor lets a program
// set it (Wayland): positions read there are made up.
bool positionsKnown();

} // namespace ScreenGeometry
