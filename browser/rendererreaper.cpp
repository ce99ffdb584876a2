#include "rendererreaper.h"

#include "processwatch.h"

#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>

namespace {
// A released page's renderer exits within some tens of milliseconds; one that has not
// after this long is stuck.
constexpr int rendererExitTimeoutMs = 2000;

template<typename T>
bool allGone(const QList<QPointer<T>> &objects)
{
    return std::all_of(objects.cbegin(), objects.cend(),
                       [](const QPointer<T> &object) { return object.isNull(); });
}
} // namespace

RendererReaper::RendererReaper(QObject *parent)
    : QObject(parent)
{ }

RendererReaper::~RendererReaper() = default;

void RendererReaper::track(QWebEnginePage *page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
    // The last page may be what the end of the run waits for.
    connect(page, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &RendererReaper::tellIfIdle); });
}

void RendererReaper::releasePages(const QList<QWebEnginePage *> &pages, const std::function<void()> &release)
{
    QList<qint64> renderers;
    for (QWebEnginePage *page : pages) {
        if (page && page->renderProcessPid() > 0)
            renderers.append(page->renderProcessPid());
    }
    release();
    // Pages of one site share a renderer: one that still serves a page left open is no
    // one's to end.
    m_pages.removeAll(nullptr);
    for (const QPointer<QWebEnginePage> &page : std::as_const(m_pages))
        renderers.removeAll(page->renderProcessPid());
    if (renderers.isEmpty())
        return;
    auto *watch = new ProcessWatch(renderers, rendererExitTimeoutMs, this);
    m_watches.append(watch);
    connect(watch, &ProcessWatch::allEnded, this, [this, watch] {
        m_watches.removeAll(watch);
        watch->deleteLater();
        tellIfIdle();
    });
}

bool RendererReaper::isIdle() const
{
    return allGone(m_pages) && allGone(m_watches);
}

void RendererReaper::tellIfIdle()
{
    if (isIdle())
        emit idle();
}
