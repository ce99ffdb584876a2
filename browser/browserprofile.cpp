#include "browserprofile.h"

#include "downloads.h"
#include "enginecolorscheme.h"
#include "permissionstore.h"
#include "renderpath.h"
#include "siteidentity.h"
#include "videoscaling.h"

#include <QStandardPaths>
#include <QWebEngineProfile>

namespace {
// Qt's default profile is off the record; a named one keeps cookies and logins in the
// engine's own per-user storage, like a system browser does.
const QString storageName = QStringLiteral("Default");
} // namespace

BrowserProfile::BrowserProfile(QObject *parent)
    : QObject(parent),
      m_permissions(new PermissionStore(this))
{ }

QString BrowserProfile::storageFolder()
{
    // The engine's own place for a named profile, spelled out so it is known for sure.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
        QStringLiteral("/QtWebEngine/") + storageName;
}

BrowserProfile::~BrowserProfile()
{
    // release() normally has let everything go once the engine was done with the pages.
    // Without it, downloads still go before their engine profile, or the engine warns
    // and may misbehave; the pages went with the browser hosts.
    release();
}

void BrowserProfile::createEngine()
{
    // The engine fixes how it draws when it starts.
    RenderPath::choose();
    m_engine = new QWebEngineProfile(storageName, this);
    m_engine->setPersistentStoragePath(storageFolder());
    SiteIdentity::apply(m_engine);
    PermissionStore::keepAnswersIn(m_engine);
    VideoScaling::apply(m_engine);
    EngineColorScheme::followWhileRunning(m_engine);
    m_downloads = new Downloads(m_engine, this);
}

QWebEngineProfile *BrowserProfile::engineProfile()
{
    if (!m_engine)
        createEngine();
    return m_engine;
}

Downloads *BrowserProfile::downloads()
{
    engineProfile();
    return m_downloads;
}

void BrowserProfile::release()
{
    delete m_downloads;
    m_downloads = nullptr;
    delete m_engine;
    m_engine = nullptr;
}
