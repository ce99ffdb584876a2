#include "ui/pagewindows.h"

#include "ui/browserpage.h"
#include "ui/browserpane.h"
#include "ui/pagecontextmenu.h"
#include "ui/pagewindow.h"
#include "ui/processreaper.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include <utility>

namespace {
constexpr int rendererExitTimeoutMs = 2000;
} // namespace

PageWindows::PageWindows(QObject *parent)
    : QObject(parent)
{ }

PageWindows::~PageWindows()
{
    QList<qint64> renderers;
    for (const QPointer<PageWindow> &window : std::as_const(m_windows)) {
        if (!window)
            continue;
        renderers.append(window->pane()->page()->renderProcessPid());
        delete window;
    }
    for (qint64 renderer : std::as_const(renderers)) {
        if (renderer > 0)
            ProcessReaper::waitOrTerminate(renderer, rendererExitTimeoutMs);
    }
}

void PageWindows::watch(BrowserPane *pane)
{
    connect(pane->page(), &QWebEnginePage::newWindowRequested, this,
            [this, pane](QWebEngineNewWindowRequest &request) { open(request, pane); });
    // The context menu's "open image in a new window" has no request from the engine.
    connect(pane->contextMenu(), &PageContextMenu::newWindowRequested, this,
            [this, pane](const QUrl &url) { open(url, pane); });
}

QList<PageWindow *> PageWindows::windows() const
{
    QList<PageWindow *> open;
    for (const QPointer<PageWindow> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

PageWindow *PageWindows::newWindow(BrowserPane *opener)
{
    m_windows.removeAll(nullptr);
    auto *window = new PageWindow(opener->page()->profile());
    m_windows.append(window);
    watch(window->pane());
    return window;
}

void PageWindows::open(const QUrl &url, BrowserPane *opener)
{
    PageWindow *window = newWindow(opener);
    window->resize(opener->window()->size());
    window->pane()->page()->load(url);
    window->show();
}

void PageWindows::open(QWebEngineNewWindowRequest &request, BrowserPane *opener)
{
    // Windows no click or key asked for are pop-up advertising to browsers, which block them.
    if (!request.isUserInitiated())
        return;
    PageWindow *window = newWindow(opener);

    // A popup that asks for a size gets it for its page; a plain new window takes the
    // size of the one it came from.
    const QRect asked = request.requestedGeometry();
    window->resize(asked.isEmpty() ? opener->window()->size() : asked.size());
    request.openIn(window->pane()->page());
    // Middle-click asks for a page in the background: the user stays where they were.
    if (request.destination() == QWebEngineNewWindowRequest::InNewBackgroundTab)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
}
