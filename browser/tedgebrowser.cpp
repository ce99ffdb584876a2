#include "tedgebrowser.h"

#include "browserpage.h"
#include "browserpane.h"
#include "browserprofile.h"
#include "downloadbar.h"
#include "downloads.h"
#include "fullscreenmode.h"
#include "pagewindows.h"
#include "rendererreaper.h"
#include "renderpath.h"
#include "screengeometry.h"
#include "windowonscreen.h"

#include <QOpenGLWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {
bool isBlank(const QString &address)
{
    for (const QChar c : address) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}
} // namespace

TEdgeBrowser::TEdgeBrowser(BrowserProfile *profile, RendererReaper *renderers, QWidget *parent)
    : QWidget(parent),
      m_profile(profile),
      m_renderers(renderers),
      m_windows(new PageWindows(profile, renderers, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // On the OpenGL path the engine's view draws through OpenGL. Qt re-creates a shown
    // window's native window when such a child first arrives, which drops a close
    // request sent meanwhile and makes the window flicker; a GL child that is never
    // shown makes the window OpenGL-ready from its creation on. The software path
    // draws into the window as any widget does and needs neither.
    if (RenderPath::choose() == RenderPath::Path::Hardware) {
        auto *glReady = new QOpenGLWidget(this);
        glReady->hide();
    }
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
    // The engine starts with the first page, and holds up the window while it does:
    // the window is on screen first.
    WindowOnScreen::then(this, this, [this] { finishCreation(); });
}

void TEdgeBrowser::finishCreation()
{
    if (m_state != State::Creating)
        return;
    m_pane = new BrowserPane(m_profile, this);
    m_renderers->track(m_pane->page());
    layout()->addWidget(m_pane);
    m_downloads = new DownloadBar(this);
    layout()->addWidget(m_downloads);
    // The bar shows the downloads of this window's pages; the downloads below know no pages.
    Downloads *downloads = m_profile->downloads();
    downloads->addBar(m_downloads);
    connect(downloads, &Downloads::started, m_downloads,
            [this](DownloadItem *item, const QWebEnginePage *page) {
                if (shows(page))
                    m_downloads->add(item);
            });
    m_windows->watch(m_pane);
    connect(m_pane->fullScreen(), &FullScreenMode::activeChanged, this, [this](bool active) {
        // Only the page fills the screen; the bar comes back if it has something to show.
        m_downloads->setVisible(!active && !m_downloads->rows().isEmpty());
        emit fullScreenChanged(active);
    });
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

QList<PageWindow *> TEdgeBrowser::pageWindows() const
{
    return m_windows->windows();
}

bool TEdgeBrowser::shows(const QWebEnginePage *page) const
{
    return page && ((m_pane && page == m_pane->page()) || m_windows->holds(page));
}

QRect TEdgeBrowser::windowedOuterBounds() const
{
    return m_pane ? m_pane->fullScreen()->windowedOuterBounds() : ScreenGeometry::outerBounds(window());
}

void TEdgeBrowser::CloseBrowserProcess()
{
    releaseEngine();
}

void TEdgeBrowser::releaseEngine()
{
    if (m_pane) {
        QList<QWebEnginePage *> pages {m_pane->page()};
        pages += m_windows->pages();
        m_renderers->releasePages(pages, [this] {
            m_windows->closeAll();
            delete m_downloads;
            m_downloads = nullptr;
            delete m_pane;
            m_pane = nullptr;
        });
    }
    m_held.clear();
    m_state = State::NotCreated;
}
