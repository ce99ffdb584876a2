#include "ui/browserpage.h"

#include "ui/permissionrequests.h"

#include <QWebEngineSettings>

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent),
      m_permissions(new PermissionRequests(this))
{
    // Off by default: a player's fullscreen button would only get an error.
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
}
