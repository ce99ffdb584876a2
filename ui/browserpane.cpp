/*
 * Stacks the permission bar, the web view and the find bar in one column and ties them to a single
 * page. Permission requests travel from the page to the bar as signals, and the user's answer goes
 * back the same way. The page is created before the find bar and the other helpers because they
 * take it, or its view, as an argument.
 */
#include "ui/browserpane.h"

#include "ui/browserpage.h"
#include "ui/crashnotice.h"
#include "ui/findbar.h"
#include "ui/fullscreenmode.h"
#include "ui/linkbubble.h"
#include "ui/pagecontextmenu.h"
#include "ui/permissionbar.h"
#include "ui/permissionrequests.h"

#include <QVBoxLayout>
#include <QWebEngineView>

BrowserPane::BrowserPane(QWebEngineProfile *profile, QWidget *parent)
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
    // Only the view has a stretch factor, so it takes the height the bars leave.
    layout->addWidget(m_view, 1);
    m_findBar = new FindBar(m_page, this);
    layout->addWidget(m_findBar);

    PermissionRequests *permissions = m_page->permissions();
    connect(permissions, &PermissionRequests::asked, m_permissionBar, &PermissionBar::ask);
    connect(permissions, &PermissionRequests::withdrawn, m_permissionBar, &PermissionBar::withdraw);
    connect(permissions, &PermissionRequests::allWithdrawn, m_permissionBar, &PermissionBar::withdrawAll);
    connect(m_permissionBar, &PermissionBar::answered, permissions, &PermissionRequests::answer);

    new FullScreenMode(m_page, this);
    new LinkBubble(m_page, m_view);
    new CrashNotice(m_page, m_view);
    m_contextMenu = new PageContextMenu(m_view);
}

BrowserPane::~BrowserPane()
{
    // The page goes before the view that shows it, and both before their profile.
    delete m_page;
    // The view is a child widget, deleted later by the QWidget destructor.
    m_page = nullptr;
}
