#include "ui/browserpane.h"

#include "ui/browserpage.h"
#include "ui/crashnotice.h"
#include "ui/fullscreenmode.h"
#include "ui/linkbubble.h"

#include <QVBoxLayout>
#include <QWebEngineView>

BrowserPane::BrowserPane(QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_view = new QWebEngineView(this);
    m_page = new BrowserPage(profile, m_view);
    m_view->setPage(m_page);
    layout->addWidget(m_view, 1);

    new FullScreenMode(m_page, this);
    new LinkBubble(m_page, m_view);
    new CrashNotice(m_page, m_view);
}

BrowserPane::~BrowserPane()
{
    // The page goes before the view that shows it, and both before their profile.
    delete m_page;
    m_page = nullptr;
}
