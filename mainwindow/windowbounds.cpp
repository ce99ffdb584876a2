#include "windowbounds.h"

#include "screengeometry.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace WindowBounds {

using namespace ScreenGeometry;

namespace {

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
        const QMargins frame = frameMargins(m_window);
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

StoredBounds storedBounds(const QRect &bounds)
{
    StoredBounds stored;
    if (positionsKnown()) {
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

    if (!positionsKnown()) {
        // The compositor places the window; a position set here would be ignored.
    } else if (stored.left && stored.top) {
        // Both known: placed before the window is shown, so it opens there.
        moveOuterTo(window, QPoint(*stored.left, *stored.top),
                    QSize(wanted.width.value_or(1), wanted.height.value_or(1)));
    } else {
        wanted.left = stored.left;
        wanted.top = stored.top;
    }
    if (wanted.width || wanted.height || wanted.left || wanted.top)
        new FramedBoundsKeeper(window, wanted);
}

} // namespace WindowBounds
