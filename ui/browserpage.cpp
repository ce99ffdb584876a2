#include "ui/browserpage.h"

#include "ui/permissionrequests.h"

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent),
      m_permissions(new PermissionRequests(this))
{ }
