#include "ui/windowbounds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <cmath>

namespace WindowBounds {

namespace {

// Scales about the screen's origin, which Qt keeps in pixels.
QRect scaled(const QRect &rect, const QScreen *screen, bool toPixels)
{
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const qreal factor = toPixels ? ratio : 1.0 / ratio;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const auto length = [factor](int value) { return int(std::lround(value * factor)); };
    return QRect(origin.x() + length(rect.x() - origin.x()), origin.y() + length(rect.y() - origin.y()),
                 length(rect.width()), length(rect.height()));
}

QScreen *screenOf(const QWidget *window)
{
    if (QScreen *s = window->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

// Qt's public frame margins are whole scaled units, off by a pixel at fractional
// scales; the platform window has them, and the client rectangle, in real pixels.
const QPlatformWindow *platformWindow(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->handle() : nullptr;
}

// Frame sizes are only known once the window manager has framed the window, so the
// wanted outer size is completed when the frame shows up; stopping short of that
// would make the window grow or shrink by the frame on every restart.
class OuterSizeKeeper : public QObject
{
public:
    OuterSizeKeeper(QWidget *window, std::optional<int> width, std::optional<int> height)
        : QObject(window),
          m_window(window),
          m_width(width),
          m_height(height)
    {
        apply();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window manager reports its frame some time after the window is mapped;
        // the first move or resize that shows a frame is when it becomes known.
        const QEvent::Type type = event->type();
        if (watched == m_window && (type == QEvent::Move || type == QEvent::Resize) &&
            m_window->frameGeometry() != m_window->geometry()) {
            apply();
            deleteLater();
        }
        return false;
    }

private:
    void apply()
    {
        const qreal ratio = screenOf(m_window)->devicePixelRatio();
        const QPlatformWindow *platform = platformWindow(m_window);
        const QMargins frame = platform ? platform->frameMargins() : QMargins();
        QSize size = m_window->size();
        if (m_width)
            size.setWidth(std::max(1, int(std::lround((*m_width - frame.left() - frame.right()) / ratio))));
        if (m_height)
            size.setHeight(std::max(1, int(std::lround((*m_height - frame.top() - frame.bottom()) / ratio))));
        if (size != m_window->size())
            m_window->resize(size);
    }

    QWidget *m_window;
    std::optional<int> m_width, m_height;
};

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
        const qint64 overlap = qint64(area.width()) * area.height();
        if (!area.isEmpty() && overlap > bestArea) {
            best = s;
            bestArea = overlap;
        }
    }
    return best;
}

QRect outerBounds(const QWidget *window)
{
    if (const QPlatformWindow *platform = platformWindow(window))
        return platform->geometry().marginsAdded(platform->frameMargins());
    return toScreenPixels(window->frameGeometry(), screenOf(window));
}

StoredBounds storedBounds(const QWidget *window)
{
    const QRect bounds = outerBounds(window);
    StoredBounds stored;
    stored.top = bounds.top();
    stored.left = bounds.left();
    stored.width = bounds.width();
    stored.height = bounds.height();
    return stored;
}

void applyOuterBounds(QWidget *window, const StoredBounds &stored)
{
    const std::optional<int> width = stored.width && *stored.width > 0 ? stored.width : std::nullopt;
    const std::optional<int> height = stored.height && *stored.height > 0 ? stored.height : std::nullopt;

    if (stored.left && stored.top) {
        const QSize pixelsSize(width.value_or(1), height.value_or(1));
        const QRect wanted(QPoint(*stored.left, *stored.top), pixelsSize);
        if (QScreen *screen = screenAt(wanted)) {
            window->setScreen(screen);
            window->move(fromScreenPixels(wanted, screen).topLeft());
        }
    }
    if (width || height)
        new OuterSizeKeeper(window, width, height);
}

} // namespace WindowBounds
