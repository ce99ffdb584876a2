/*
 * Converts rectangles between Qt's scaled units and screen pixels, and places windows in pixels.
 * Both public conversions go through scaled(), which needs the right screen because each has its
 * own ratio and origin. Outer bounds come from the platform window where there is one, otherwise
 * from Qt's converted frame geometry.
 */
#include "screengeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <cmath>

namespace ScreenGeometry {

namespace {

// Scales about the screen's origin, which Qt keeps in pixels.
QRect scaled(const QRect &rect, const QScreen *screen, bool toPixels)
{
    // Without a screen the ratio is 1 and the origin (0, 0), so the rectangle comes back
    // unchanged.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const qreal factor = toPixels ? ratio : 1.0 / ratio;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const auto length = [factor](int value) { return int(std::lround(value * factor)); };
    // Only the distance from the origin is scaled: with origin x 1920 and ratio 1.5, x 2020
    // becomes 1920 + 150 = 2070. Position and size are rounded separately, so a far edge can land
    // a pixel off.
    return QRect(origin.x() + length(rect.x() - origin.x()), origin.y() + length(rect.y() - origin.y()),
                 length(rect.width()), length(rect.height()));
}

// Qt's public frame margins are whole scaled units, off by a pixel at fractional
// scales; the platform window has them, and the client rectangle, in real pixels.
const QPlatformWindow *platformWindow(const QWidget *window)
{
    // Either handle can still be null before the native window is created, so callers must check
    // the result.
    const QWindow *handle = window->windowHandle();
    return handle ? handle->handle() : nullptr;
}

} // namespace

QRect toScreenPixels(const QRect &logical, const QScreen *screen)
{
    return scaled(logical, screen, true);
}

QRect fromScreenPixels(const QRect &pixels, const QScreen *screen)
{
    return scaled(pixels, screen, false);
}

QScreen *screenAt(const QRect &pixels)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect area = toScreenPixels(s->geometry(), s).intersected(pixels);
        // Widened to 64 bits before multiplying, so large areas can't overflow int.
        const qint64 overlap = qint64(area.width()) * area.height();
        // The strict comparison keeps the earlier screen on a tie.
        if (!area.isEmpty() && overlap > bestArea) {
            best = s;
            bestArea = overlap;
        }
    }
    return best;
}

QScreen *screenOf(const QWidget *window)
{
    if (QScreen *s = window->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

QRect outerBounds(const QWidget *window)
{
    if (const QPlatformWindow *platform = platformWindow(window))
        return platform->geometry().marginsAdded(platform->frameMargins());
    return toScreenPixels(window->frameGeometry(), screenOf(window));
}

QMargins frameMargins(const QWidget *window)
{
    const QPlatformWindow *platform = platformWindow(window);
    return platform ? platform->frameMargins() : QMargins();
}

void moveOuterTo(QWidget *window, const QPoint &pixels, const QSize &pixelsSize)
{
    // The size only helps to pick the screen; the window isn't resized. An empty size overlaps no
    // screen, so nothing moves.
    const QRect wanted(pixels, pixelsSize);
    if (QScreen *screen = screenAt(wanted)) {
        window->setScreen(screen);
        window->move(fromScreenPixels(wanted, screen).topLeft());
    }
}

bool positionsKnown()
{
    // A prefix test, so that variants such as "wayland-egl" count too.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace ScreenGeometry
