#include "browsershortcuts.h"

#include "devtoolswindow.h"
#include "findbar.h"
#include "fullscreenmode.h"
#include "zoomsteps.h"

#include <QShortcut>
#include <QWebEnginePage>

namespace {
// Qt's standard keys for the platform, then the ones browsers add beside them.
QList<QKeySequence> keys(QKeySequence::StandardKey standard, std::initializer_list<QKeySequence> extra = {})
{
    QList<QKeySequence> all = QKeySequence::keyBindings(standard);
    for (const QKeySequence &key : extra) {
        if (!all.contains(key))
            all.append(key);
    }
    return all;
}
} // namespace

BrowserShortcuts::BrowserShortcuts(QWidget *area, QWebEnginePage *page, FindBar *findBar,
                                   FullScreenMode *fullScreen)
    : QObject(area),
      m_page(page),
      m_fullScreen(fullScreen)
{
    const auto pageAction = [page](QWebEnginePage::WebAction action) {
        return [page, action] { page->triggerAction(action); };
    };
    // The shortcuts hang on the page's area, so they are active in whichever window
    // holds it and go with it.
    const auto add = [this, area](const QList<QKeySequence> &keys, auto slot) {
        auto *shortcut = new QShortcut(area);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, this, slot);
        return shortcut;
    };

    add(keys(QKeySequence::Refresh, {Qt::Key_F5, Qt::CTRL | Qt::Key_R}), pageAction(QWebEnginePage::Reload));
    add({Qt::SHIFT | Qt::Key_F5, Qt::CTRL | Qt::SHIFT | Qt::Key_R},
        pageAction(QWebEnginePage::ReloadAndBypassCache));
    // The mouse's back and forward buttons over the page need nothing here: the engine
    // steps the history on them itself, and a second handler would step twice.
    add(keys(QKeySequence::Back, {Qt::ALT | Qt::Key_Left}), pageAction(QWebEnginePage::Back));
    add(keys(QKeySequence::Forward, {Qt::ALT | Qt::Key_Right}), pageAction(QWebEnginePage::Forward));
    // Ctrl+plus arrives as Ctrl+Shift+= on most layouts, which Qt also matches as Ctrl++;
    // browsers take Ctrl+= too. The keypad's keys fall back to these.
    add(keys(QKeySequence::ZoomIn, {Qt::CTRL | Qt::Key_Equal, Qt::Key_ZoomIn}), [this] { zoomIn(); });
    add(keys(QKeySequence::ZoomOut, {Qt::Key_ZoomOut}), [this] { zoomOut(); });
    add({Qt::CTRL | Qt::Key_0}, [this] { zoomReset(); });
    add(keys(QKeySequence::Find), [findBar] { findBar->open(); });
    add(keys(QKeySequence::FindNext, {Qt::Key_F3}), [findBar] {
        if (findBar->isHidden())
            findBar->open();
        else
            findBar->findNext();
    });
    add(keys(QKeySequence::FindPrevious, {Qt::SHIFT | Qt::Key_F3}), [findBar] {
        if (findBar->isHidden())
            findBar->open();
        else
            findBar->findPrevious();
    });
    add(keys(QKeySequence::Print), [this] { emit printRequested(); });
    add(DevToolsWindow::keys(), [this] { emit devToolsRequested(); });
    add(keys(QKeySequence::Save), pageAction(QWebEnginePage::SavePage));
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
    connect(fullScreen, &FullScreenMode::activeChanged, this, &BrowserShortcuts::updateEscape);
    updateEscape();
}

void BrowserShortcuts::zoomIn()
{
    m_page->setZoomFactor(ZoomSteps::larger(m_page->zoomFactor()));
}

void BrowserShortcuts::zoomOut()
{
    m_page->setZoomFactor(ZoomSteps::smaller(m_page->zoomFactor()));
}

void BrowserShortcuts::zoomReset()
{
    m_page->setZoomFactor(ZoomSteps::normal);
}

void BrowserShortcuts::escape()
{
    if (m_fullScreen->isActive())
        m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    if (m_loading)
        m_page->triggerAction(QWebEnginePage::Stop);
}

void BrowserShortcuts::updateEscape()
{
    m_escape->setEnabled(m_loading || m_fullScreen->isActive());
}
