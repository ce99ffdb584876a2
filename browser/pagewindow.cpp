/*
 * Gives a page its own top-level window, filled by one pane, whose title and closing follow the
 * page's signals.
 */
#include "pagewindow.h"

#include "browserpage.h"
#include "browserpane.h"

#include <QApplication>
#include <QVBoxLayout>

PageWindow::PageWindow(BrowserProfile *profile)
    : QWidget(nullptr, Qt::Window)
{
    // No parent owns this window, so closing it deletes it, and the pane with it; create it with
    // new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new BrowserPane(profile, this);
    layout->addWidget(m_pane);

    BrowserPage *page = m_pane->page();
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    // The engine asks only for windows that a script opened, as browsers allow.
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
}
