#include "browserprofile.h"

#include "downloads.h"
#include "enginesettle.h"
#include "permissionstore.h"
#include "processreaper.h"
#include "renderpath.h"

#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>

namespace {
// Qt's default profile is off the record; a named one keeps cookies and logins in the
// engine's own per-user storage, like a system browser does.
const QString storageName = QStringLiteral("Default");
// A released page's renderer exits within some tens of milliseconds; one that has not
// after this long is stuck.
constexpr int rendererExitTimeoutMs = 2000;
} // namespace

namespace {
// The engine fixes how it draws when it starts, which the first profile does.
QObject *afterChoosingRenderPath(QObject *parent)
{
    RenderPath::choose();
    return parent;
}
} // namespace

BrowserProfile::BrowserProfile(QObject *parent)
    : QObject(afterChoosingRenderPath(parent)),
      m_engine(new QWebEngineProfile(storageName, this)),
      m_permissions(new PermissionStore(this)),
      m_downloads(new Downloads(m_engine, this))
{
    m_engine->setPersistentStoragePath(storageFolder());
    PermissionStore::keepAnswersIn(m_engine);
}

QString BrowserProfile::storageFolder()
{
    // The engine's own place for a named profile, spelled out so it is known for sure.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
        QStringLiteral("/QtWebEngine/") + storageName;
}

BrowserProfile::~BrowserProfile()
{
    // Downloads must go before their engine profile, or the engine warns and may
    // misbehave; the pages went with the browser hosts, which closed their windows.
    EngineSettle::settle();
    delete m_downloads;
    delete m_engine;
}

void BrowserProfile::track(QWebEnginePage *page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
}

void BrowserProfile::releasePages(const QList<QWebEnginePage *> &pages, const std::function<void()> &release)
{
    std::vector<std::int64_t> renderers;
    for (QWebEnginePage *page : pages) {
        if (page && page->renderProcessPid() > 0)
            renderers.push_back(page->renderProcessPid());
    }
    release();
    // Pages of one site share a renderer: one that still serves a page left open is no
    // one's to end.
    for (const QPointer<QWebEnginePage> &page : std::as_const(m_pages)) {
        if (page)
            renderers.erase(std::remove(renderers.begin(), renderers.end(), page->renderProcessPid()),
                            renderers.end());
    }
    std::sort(renderers.begin(), renderers.end());
    renderers.erase(std::unique(renderers.begin(), renderers.end()), renderers.end());
    ProcessReaper::waitAllOrTerminate(renderers, rendererExitTimeoutMs);
}
