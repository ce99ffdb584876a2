#include "devtoolswindow.h"

#include "pagetexts.h"

#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// Design units; Qt scales them to the monitor.
constexpr int designWidth = 960;
constexpr int designHeight = 640;
} // namespace

QList<QKeySequence> DevToolsWindow::keys()
{
    return {Qt::Key_F12, Qt::CTRL | Qt::SHIFT | Qt::Key_I};
}

DevToolsWindow::DevToolsWindow(QWebEnginePage *inspected)
    : m_inspected(inspected)
{
    setObjectName(QStringLiteral("devTools"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    // The same profile as the page, so the tools see its storage and cookies.
    m_page = new QWebEnginePage(inspected->profile(), m_view);
    m_view->setPage(m_page);
    layout->addWidget(m_view);
    inspected->setDevToolsPage(m_page);

    connect(inspected, &QWebEnginePage::titleChanged, this, &DevToolsWindow::updateTitle);
    // Pages go before their profile: this window must not keep its page past the
    // inspected one's, which its owner deletes right before the profile.
    connect(inspected, &QObject::destroyed, this, [this] {
        m_inspected = nullptr;
        delete this;
    });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    // The keys that opened the tools close them again from their own window.
    auto *toggle = new QShortcut(this);
    toggle->setKeys(keys());
    connect(toggle, &QShortcut::activated, this, &QWidget::close);

    updateTitle();
    resize(designWidth, designHeight);
}

DevToolsWindow::~DevToolsWindow()
{
    if (m_inspected)
        m_inspected->setDevToolsPage(nullptr);
    delete m_page;
    m_page = nullptr;
}

void DevToolsWindow::updateTitle()
{
    if (!m_inspected)
        return;
    setWindowTitle(PageTexts::DevTools::title(m_inspected->title()));
}
