#include "ui/browsershortcuts.h"

#include "ui/browserpage.h"
#include "ui/browserpane.h"
#include "ui/devtoolswindow.h"
#include "ui/findbar.h"
#include "ui/pagecontextmenu.h"
#include "ui/pageprinter.h"
#include "ui/zoomsteps.h"

#include <QEvent>
#include <QShortcut>
#include <QWebEngineView>
#include <QWidget>

BrowserShortcuts::BrowserShortcuts(QWidget *window, BrowserPane *pane)
    : QObject(pane),
      m_window(window),
      m_pane(pane)
{
    BrowserPage *page = pane->page();
    m_printer = new PagePrinter(pane->view(), this);

    const auto pageAction = [page](QWebEnginePage::WebAction action) {
        return [page, action] { page->triggerAction(action); };
    };
    // The shortcuts hang on the pane, so they are active in whichever window holds it
    // and go with it.
    const auto add = [this](std::initializer_list<QKeySequence> keys, auto slot) {
        auto *shortcut = new QShortcut(m_pane);
        shortcut->setKeys(QList<QKeySequence>(keys));
        connect(shortcut, &QShortcut::activated, this, slot);
        return shortcut;
    };

    add({Qt::Key_F5, Qt::CTRL | Qt::Key_R}, pageAction(QWebEnginePage::Reload));
    add({Qt::SHIFT | Qt::Key_F5, Qt::CTRL | Qt::SHIFT | Qt::Key_R},
        pageAction(QWebEnginePage::ReloadAndBypassCache));
    add({Qt::ALT | Qt::Key_Left, Qt::Key_Back}, pageAction(QWebEnginePage::Back));
    add({Qt::ALT | Qt::Key_Right, Qt::Key_Forward}, pageAction(QWebEnginePage::Forward));
    // The mouse's back and forward buttons over the page need nothing here: the engine
    // steps the history on them itself, and a second handler would step twice.
    // Ctrl+plus arrives as Ctrl+Shift+= on most layouts, which Qt also matches as Ctrl++;
    // the keypad's keys fall back to these.
    add({Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal, Qt::Key_ZoomIn}, [this] { zoomIn(); });
    add({Qt::CTRL | Qt::Key_Minus, Qt::Key_ZoomOut}, [this] { zoomOut(); });
    add({Qt::CTRL | Qt::Key_0}, [this] { zoomReset(); });
    add({Qt::CTRL | Qt::Key_F}, [pane] { pane->findBar()->open(); });
    add({Qt::Key_F3, Qt::CTRL | Qt::Key_G}, [pane] {
        if (pane->findBar()->isHidden())
            pane->findBar()->open();
        else
            pane->findBar()->findNext();
    });
    add({Qt::SHIFT | Qt::Key_F3, Qt::CTRL | Qt::SHIFT | Qt::Key_G}, [pane] {
        if (pane->findBar()->isHidden())
            pane->findBar()->open();
        else
            pane->findBar()->findPrevious();
    });
    add({Qt::CTRL | Qt::Key_P}, [this] { m_printer->start(m_window); });
    add({Qt::Key_F12, Qt::CTRL | Qt::SHIFT | Qt::Key_I}, [this] { showDevTools(); });
    add({Qt::CTRL | Qt::Key_S}, pageAction(QWebEnginePage::SavePage));
    add({Qt::CTRL | Qt::Key_U}, pageAction(QWebEnginePage::ViewSource));

    // Escape is only taken while there is something to stop or leave; otherwise it stays
    // the page's (closing its own dialogs and menus).
    m_escape = add({Qt::Key_Escape}, [this] { escape(); });
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        updateEscape();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        updateEscape();
    });
    m_window->installEventFilter(this);
    updateEscape();

    // A page's own window.print() asks for the same dialog.
    connect(pane->view(), &QWebEngineView::printRequested, this, [this] { m_printer->start(m_window); });
    // So does the page's context menu, which also opens the tools here for its Inspect.
    connect(pane->contextMenu(), &PageContextMenu::printRequested, this,
            [this] { m_printer->start(m_window); });
    connect(pane->contextMenu(), &PageContextMenu::inspectRequested, this, &BrowserShortcuts::showDevTools);
}

DevToolsWindow *BrowserShortcuts::devTools() const
{
    return m_devTools;
}

void BrowserShortcuts::zoomIn()
{
    m_pane->page()->setZoomFactor(ZoomSteps::larger(m_pane->page()->zoomFactor()));
}

void BrowserShortcuts::zoomOut()
{
    m_pane->page()->setZoomFactor(ZoomSteps::smaller(m_pane->page()->zoomFactor()));
}

void BrowserShortcuts::zoomReset()
{
    m_pane->page()->setZoomFactor(ZoomSteps::normal);
}

void BrowserShortcuts::showDevTools()
{
    if (!m_devTools)
        m_devTools = new DevToolsWindow(m_pane->page());
    m_devTools->show();
    m_devTools->raise();
    m_devTools->activateWindow();
}

void BrowserShortcuts::escape()
{
    if (m_window->isFullScreen())
        m_pane->page()->triggerAction(QWebEnginePage::ExitFullScreen);
    if (m_loading)
        m_pane->page()->triggerAction(QWebEnginePage::Stop);
}

void BrowserShortcuts::updateEscape()
{
    m_escape->setEnabled(m_loading || m_window->isFullScreen());
}

bool BrowserShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        updateEscape();
    return QObject::eventFilter(watched, event);
}
