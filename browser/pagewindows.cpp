#include "pagewindows.h"

#include "browserpage.h"
#include "browserpane.h"
#include "pagecontextmenu.h"
#include "pagewindow.h"

#include <QWebEngineNewWindowRequest>

PageWindows::PageWindows(BrowserProfile *profile, QObject *parent)
    : QObject(parent),
      m_profile(profile)
{ }

PageWindows::~PageWindows()
{
    closeAll();
}

void PageWindows::watch(BrowserPane *pane, const QObject *host)
{
    connect(pane->page(), &QWebEnginePage::newWindowRequested, this,
            [this, pane, host](QWebEngineNewWindowRequest &request) { open(request, pane, host); });
    // The context menu's "open image in a new window" has no request from the engine.
    connect(pane->contextMenu(), &PageContextMenu::newWindowRequested, this,
            [this, pane, host](const QUrl &url) { open(url, pane, host); });
}

QList<PageWindow *> PageWindows::windows() const
{
    QList<PageWindow *> open;
    for (const Entry &entry : m_windows) {
        if (entry.window)
            open.append(entry.window);
    }
    return open;
}

QList<PageWindow *> PageWindows::windowsOf(const QObject *host) const
{
    QList<PageWindow *> open;
    for (const Entry &entry : m_windows) {
        if (entry.window && entry.host == host)
            open.append(entry.window);
    }
    return open;
}

bool PageWindows::holds(const QWebEnginePage *page, const QObject *host) const
{
    for (const Entry &entry : m_windows) {
        if (entry.window && entry.host == host && entry.window->pane()->page() == page)
            return true;
    }
    return false;
}

void PageWindows::closeFor(const QObject *host)
{
    for (PageWindow *window : windowsOf(host))
        delete window;
    m_windows.removeIf([](const Entry &entry) { return entry.window.isNull(); });
}

void PageWindows::closeAll()
{
    qDeleteAll(windows());
    m_windows.clear();
}

PageWindow *PageWindows::newWindow(const QObject *host)
{
    m_windows.removeIf([](const Entry &entry) { return entry.window.isNull(); });
    auto *window = new PageWindow(m_profile);
    m_windows.append({window, host});
    watch(window->pane(), host);
    return window;
}

void PageWindows::open(const QUrl &url, BrowserPane *opener, const QObject *host)
{
    PageWindow *window = newWindow(host);
    window->resize(opener->window()->size());
    window->pane()->page()->load(url);
    window->show();
}

void PageWindows::open(QWebEngineNewWindowRequest &request, BrowserPane *opener, const QObject *host)
{
    // Windows no click or key asked for are pop-up advertising to browsers, which block them.
    if (!request.isUserInitiated())
        return;
    PageWindow *window = newWindow(host);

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
