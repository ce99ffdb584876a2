#pragma once

#include <QPointer>
#include <QWidget>

class BrowserPage;
class BrowserProfile;
class BrowserShortcuts;
class DevToolsWindow;
class FindBar;
class FullScreenMode;
class PageContextMenu;
class PagePrinter;
class PermissionBar;
class QWebEngineView;

// One page's area: the view and what a browser draws beside or over it, with the keys,
// printing and developer tools that act on the page. The main window's browser and
// every window a page opens hold one each.
class BrowserPane : public QWidget
{
    Q_OBJECT

public:
    explicit BrowserPane(BrowserProfile *profile, QWidget *parent = nullptr);
    ~BrowserPane() override;

    QWebEngineView *view() const { return m_view; }
    BrowserPage *page() const { return m_page; }
    FindBar *findBar() const { return m_findBar; }
    PermissionBar *permissionBar() const { return m_permissionBar; }
    FullScreenMode *fullScreen() const { return m_fullScreen; }
    BrowserShortcuts *shortcuts() const { return m_shortcuts; }
    PagePrinter *printer() const { return m_printer; }
    PageContextMenu *contextMenu() const { return m_contextMenu; }
    // The developer tools' window while it is open.
    DevToolsWindow *devTools() const;

    // Opens the print dialog over this pane's window.
    void print();
    void showDevTools();

private:
    QWebEngineView *m_view = nullptr;
    BrowserPage *m_page = nullptr;
    FindBar *m_findBar = nullptr;
    PermissionBar *m_permissionBar = nullptr;
    FullScreenMode *m_fullScreen = nullptr;
    PagePrinter *m_printer = nullptr;
    BrowserShortcuts *m_shortcuts = nullptr;
    PageContextMenu *m_contextMenu = nullptr;
    QPointer<DevToolsWindow> m_devTools;
};
