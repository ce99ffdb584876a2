#include "browserpage.h"

#include "browserprofile.h"
#include "permissionrequests.h"

#include <QWebEngineSettings>

BrowserPage::BrowserPage(BrowserProfile *profile, QObject *parent)
    : QWebEnginePage(profile->engineProfile(), parent),
      m_permissions(new PermissionRequests(this, profile->permissions()))
{
    // Off by default: a player's fullscreen button would only get an error.
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    profile->track(this);
}
