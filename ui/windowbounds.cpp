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

// Moves the window so its outer top-left is `pixels`, where that touches a screen.
void moveOuterTo(QWidget *window, const QPoint &pixels, const QSize &pixelsSize)
{
    const QRect wanted(pixels, pixelsSize);
    if (QScreen *screen = screenAt(wanted)) {
        window->setScreen(screen);
        window->move(fromScreenPixels(wanted, screen).topLeft());
    }
}

// Frame sizes are only known once the window manager has framed the window, so the
// wanted outer size is completed when the frame shows up; stopping short of that
// would make the window grow or shrink by the frame on every restart. A Top or Left
// stored alone waits for the same moment: only then has the system placed the
// window, which gives the other coordinate.
class FramedBoundsKeeper : public QObject
{
public:
    FramedBoundsKeeper(QWidget *window, const StoredBounds &wanted)
        : QObject(window),
          m_window(window),
          m_wanted(wanted)
    {
        applySize();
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
            applySize();
            applyPosition();
            deleteLater();
        }
        return false;
    }

private:
    void applySize()
    {
        const qreal ratio = screenOf(m_window)->devicePixelRatio();
        const QPlatformWindow *platform = platformWindow(m_window);
        const QMargins frame = platform ? platform->frameMargins() : QMargins();
        QSize size = m_window->size();
        if (m_wanted.width)
            size.setWidth(
                std::max(1, int(std::lround((*m_wanted.width - frame.left() - frame.right()) / ratio))));
        if (m_wanted.height)
            size.setHeight(
                std::max(1, int(std::lround((*m_wanted.height - frame.top() - frame.bottom()) / ratio))));
        if (size != m_window->size())
            m_window->resize(size);
    }

    void applyPosition()
    {
        if (!m_wanted.left && !m_wanted.top)
            return;
        const QRect placed = outerBounds(m_window);
        moveOuterTo(
            m_window, QPoint(m_wanted.left.value_or(placed.left()), m_wanted.top.value_or(placed.top())),
            QSize(m_wanted.width.value_or(placed.width()), m_wanted.height.value_or(placed.height())));
    }

    QWidget *m_window;
    StoredBounds m_wanted;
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

bool positionKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

StoredBounds storedBounds(const QRect &bounds)
{
    StoredBounds stored;
    if (positionKnown()) {
        stored.top = bounds.top();
        stored.left = bounds.left();
    }
    stored.width = bounds.width();
    stored.height = bounds.height();
    return stored;
}

void applyOuterBounds(QWidget *window, const StoredBounds &stored)
{
    StoredBounds wanted;
    if (stored.width && *stored.width > 0)
        wanted.width = stored.width;
    if (stored.height && *stored.height > 0)
        wanted.height = stored.height;
    // Where the compositor places windows, a stored position stays in the file only.
    const std::optional<int> left = positionKnown() ? stored.left : std::nullopt;
    const std::optional<int> top = positionKnown() ? stored.top : std::nullopt;

    if (left && top) {
        // Both known: placed before the window is shown, so it opens there.
        moveOuterTo(window, QPoint(*left, *top), QSize(wanted.width.value_or(1), wanted.height.value_or(1)));
    } else {
        wanted.left = left;
        wanted.top = top;
    }
    if (wanted.width || wanted.height || wanted.left || wanted.top)
        new FramedBoundsKeeper(window, wanted);
}

} // namespace WindowBounds
