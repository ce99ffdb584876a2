/*
 * Lays out one page's area and wires its helpers together. The permission bar, the view and the
 * find bar share a vertical layout, with the page made as the view's child. Signals carry
 * permission questions to the bar and answers back to the page's requests, while print and
 * developer tools requests from several sources meet in two methods here.
 */
#include "browserpane.h"

#include "browserpage.h"
#include "browsershortcuts.h"
#include "crashnotice.h"
#include "devtoolswindow.h"
#include "findbar.h"
#include "fullscreenmode.h"
#include "linkbubble.h"
#include "pagecontextmenu.h"
#include "pageprinter.h"
#include "permissionbar.h"
#include "permissionrequests.h"
#include "unsafeconnectionnotice.h"

#include <QVBoxLayout>
#include <QWebEngineView>

BrowserPane::BrowserPane(BrowserProfile *profile, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_permissionBar = new PermissionBar(this);
    layout->addWidget(m_permissionBar);
    m_view = new QWebEngineView(this);
    m_page = new BrowserPage(profile, m_view);
    m_view->setPage(m_page);
    // The stretch of 1 gives the view the spare height, so the bars above and below it stay as low
    // as they can.
    layout->addWidget(m_view, 1);
    m_findBar = new FindBar(m_page, this);
    layout->addWidget(m_findBar);

    PermissionRequests *permissions = m_page->permissions();
    connect(permissions, &PermissionRequests::asked, m_permissionBar, &PermissionBar::ask);
    connect(permissions, &PermissionRequests::withdrawn, m_permissionBar, &PermissionBar::withdraw);
    connect(permissions, &PermissionRequests::allWithdrawn, m_permissionBar, &PermissionBar::withdrawAll);
    connect(m_permissionBar, &PermissionBar::answered, permissions, &PermissionRequests::answer);

    m_fullScreen = new FullScreenMode(m_page, this);
    new LinkBubble(m_page, m_view);
    // The notice takes the view's parent as its own, so the view must already be a child of this
    // pane.
    new CrashNotice(m_page, m_view);
    new UnsafeConnectionNotice(m_page, m_page->certificates(), m_view);
    m_contextMenu = new PageContextMenu(m_view);
    m_printer = new PagePrinter(m_view, this);
    // A page's own window.print() and the context menu ask for the same dialog as the key.
    connect(m_view, &QWebEngineView::printRequested, this, &BrowserPane::print);
    m_shortcuts = new BrowserShortcuts(this, m_page, m_findBar, m_fullScreen);
    connect(m_shortcuts, &BrowserShortcuts::printRequested, this, &BrowserPane::print);
    connect(m_shortcuts, &BrowserShortcuts::devToolsRequested, this, &BrowserPane::showDevTools);
    connect(m_contextMenu, &PageContextMenu::printRequested, this, &BrowserPane::print);
    connect(m_contextMenu, &PageContextMenu::inspectRequested, this, &BrowserPane::showDevTools);
}

BrowserPane::~BrowserPane()
{
    // The page goes before the view that shows it, and both before their profile.
    delete m_page;
    // Deleting the page also took it off the view's children, so the view won't delete it again;
    // the null keeps page() from returning a dangling pointer while the child widgets go.
    m_page = nullptr;
}

DevToolsWindow *BrowserPane::devTools() const
{
    return m_devTools;
}

void BrowserPane::print()
{
    m_printer->start(window());
}

void BrowserPane::showDevTools()
{
    // The QPointer turns null when the window is destroyed, so a living window is reused and a new
    // one is made after that.
    if (!m_devTools)
        m_devTools = new DevToolsWindow(m_page);
    m_devTools->show();
    m_devTools->raise();
    m_devTools->activateWindow();
}
