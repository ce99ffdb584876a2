#include "browserprofile.h"

#include "downloads.h"
#include "permissionstore.h"
#include "processwatch.h"
#include "renderpath.h"
#include "siteidentity.h"

#include <QStandardPaths>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {
// Qt's default profile is off the record; a named one keeps cookies and logins in the
// engine's own per-user storage, like a system browser does.
const QString storageName = QStringLiteral("Default");
// A released page's renderer exits within some tens of milliseconds; one that has not
// after this long is stuck.
constexpr int rendererExitTimeoutMs = 2000;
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
    // release() normally has let everything go, each part when the engine was done with
    // the one before. Without it, downloads still go before their engine profile, or
    // the engine warns and may misbehave; the pages went with the browser hosts.
    delete m_downloads;
    delete m_engine;
}

void BrowserProfile::createEngine()
{
    // The engine fixes how it draws when it starts.
    RenderPath::choose();
    m_engine = new QWebEngineProfile(storageName, this);
    m_engine->setPersistentStoragePath(storageFolder());
    SiteIdentity::apply(m_engine);
    PermissionStore::keepAnswersIn(m_engine);
    m_downloads = new Downloads(m_engine, this);
    emit engineCreated();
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

void BrowserProfile::track(QWebEnginePage *page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
    // A page its host lets go of only while the profile is ending may be the last thing
    // it waits for.
    connect(page, &QObject::destroyed, this, [this] {
        if (m_releasing)
            QTimer::singleShot(0, this, &BrowserProfile::releaseWhenIdle);
    });
}

void BrowserProfile::releasePages(const QList<QWebEnginePage *> &pages, const std::function<void()> &release)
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
        if (m_releasing)
            releaseWhenIdle();
    });
}

void BrowserProfile::release()
{
    if (m_releasing)
        return;
    m_releasing = true;
    releaseWhenIdle();
}

void BrowserProfile::releaseWhenIdle()
{
    if (m_released)
        return;
    m_watches.removeAll(nullptr);
    m_pages.removeAll(nullptr);
    if (!m_watches.isEmpty() || !m_pages.isEmpty())
        return;
    // Every page is gone and so is every renderer that served one: the engine is done
    // with them, and the profile may go.
    delete m_downloads;
    m_downloads = nullptr;
    delete m_engine;
    m_engine = nullptr;
    m_released = true;
    emit released();
}
