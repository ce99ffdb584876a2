/*
 * Wraps one browser pane in a top-level window whose title and closing follow the pane's page.
 */
#include "ui/pagewindow.h"

#include "ui/browserpage.h"
#include "ui/browserpane.h"
#include "ui/browsershortcuts.h"

#include <QApplication>
#include <QVBoxLayout>

PageWindow::PageWindow(QWebEngineProfile *profile)
    : QWidget(nullptr, Qt::Window)
{
    // The window has no parent to delete it, so closing has to; the QPointers in PageWindows then
    // turn null by themselves.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new BrowserPane(profile, this);
    layout->addWidget(m_pane);
    new BrowserShortcuts(this, m_pane);

    BrowserPage *page = m_pane->page();
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    // The engine asks only for windows that a script opened, as browsers allow.
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
}
