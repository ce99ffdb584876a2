#include "pagewindows.h"

#include "browserpage.h"
#include "browserpane.h"
#include "pagecontextmenu.h"
#include "pagewindow.h"
#include "rendererreaper.h"

#include <QWebEngineNewWindowRequest>

PageWindows::PageWindows(BrowserProfile *profile, RendererReaper *renderers, QObject *parent)
    : QObject(parent),
      m_profile(profile),
      m_renderers(renderers)
{ }

PageWindows::~PageWindows()
{
    closeAll();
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

bool PageWindows::holds(const QWebEnginePage *page) const
{
    for (const QPointer<PageWindow> &window : m_windows) {
        if (window && window->pane()->page() == page)
            return true;
    }
    return false;
}

QList<QWebEnginePage *> PageWindows::pages() const
{
    QList<QWebEnginePage *> pages;
    for (PageWindow *window : windows())
        pages.append(window->pane()->page());
    return pages;
}

void PageWindows::closeAll()
{
    qDeleteAll(windows());
    m_windows.clear();
}

PageWindow *PageWindows::newWindow()
{
    m_windows.removeAll(nullptr);
    auto *window = new PageWindow(m_profile);
    m_renderers->track(window->pane()->page());
    m_windows.append(window);
    watch(window->pane());
    return window;
}

void PageWindows::open(const QUrl &url, BrowserPane *opener)
{
    PageWindow *window = newWindow();
    window->resize(opener->window()->size());
    window->pane()->page()->load(url);
    window->show();
}

void PageWindows::open(QWebEngineNewWindowRequest &request, BrowserPane *opener)
{
    // Windows no click or key asked for are pop-up advertising to browsers, which block them.
    if (!request.isUserInitiated())
        return;
    PageWindow *window = newWindow();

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
