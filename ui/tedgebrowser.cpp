#include "ui/tedgebrowser.h"

#include "ui/browserpage.h"
#include "ui/browserpane.h"
#include "ui/downloadbar.h"
#include "ui/pagewindows.h"
#include "ui/processreaper.h"

#include <QOpenGLWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
// Qt's default profile is off the record; a named one keeps cookies and logins in the
// engine's own per-user storage, like a system browser does.
const QString profileName = QStringLiteral("Default");
constexpr int rendererExitTimeoutMs = 2000;

bool isBlank(const QString &address)
{
    for (const QChar c : address) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}
} // namespace

TEdgeBrowser::TEdgeBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The engine's view draws through OpenGL. Qt re-creates a shown window's native
    // window when such a child first arrives, which drops a close request sent
    // meanwhile and makes the window flicker; a GL child that is never shown makes
    // the window OpenGL-ready from its creation on.
    auto *glReady = new QOpenGLWidget(this);
    glReady->hide();
}

TEdgeBrowser::~TEdgeBrowser()
{
    releaseEngine();
}

void TEdgeBrowser::CreateWebView()
{
    if (m_state != State::NotCreated)
        return;
    m_state = State::Creating;
    QTimer::singleShot(0, this, &TEdgeBrowser::finishCreation);
}

void TEdgeBrowser::finishCreation()
{
    if (m_state != State::Creating)
        return;
    m_profile = new QWebEngineProfile(profileName, this);
    m_pane = new BrowserPane(m_profile, this);
    layout()->addWidget(m_pane);
    m_downloads = new DownloadBar(m_profile, this);
    layout()->addWidget(m_downloads);
    m_windows = new PageWindows(this);
    m_windows->watch(m_pane);
    m_state = State::Ready;

    const QString held = std::exchange(m_held, QString());
    if (!held.isEmpty())
        m_pane->view()->load(QUrl(held));
    emit ready();
}

void TEdgeBrowser::Navigate(const QString &address)
{
    if (m_state == State::Ready) {
        m_pane->view()->load(QUrl(address));
        return;
    }
    if (m_state == State::NotCreated)
        CreateWebView();
    if (!isBlank(address))
        m_held = address;
}

void TEdgeBrowser::GoBack()
{
    if (m_state == State::Ready && page()->history()->canGoBack())
        page()->history()->back();
}

QWebEnginePage *TEdgeBrowser::page() const
{
    return m_pane ? m_pane->page() : nullptr;
}

void TEdgeBrowser::CloseBrowserProcess()
{
    const qint64 renderer = m_pane ? page()->renderProcessPid() : 0;
    releaseEngine();
    if (renderer > 0)
        ProcessReaper::waitOrTerminate(renderer, rendererExitTimeoutMs);
}

void TEdgeBrowser::releaseEngine()
{
    // Pages and downloads must go before their profile, or the engine warns and may misbehave.
    delete m_windows;
    m_windows = nullptr;
    delete m_downloads;
    m_downloads = nullptr;
    delete m_pane;
    m_pane = nullptr;
    delete m_profile;
    m_profile = nullptr;
    m_held.clear();
    m_state = State::NotCreated;
}
