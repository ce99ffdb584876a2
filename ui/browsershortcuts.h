#pragma once

#include <QObject>
#include <QPointer>

class BrowserPane;
class DevToolsWindow;
class PagePrinter;
class QShortcut;
class QWidget;

// The keys a browser window answers to, for the page in the given pane: reload, back
// and forward, zoom, find, save, page source, print, developer tools, and Escape to stop a loading page.
// They work wherever the focus is in the window; keys an entry field needs for editing
// stay with the field. Lives and dies with the pane.
class BrowserShortcuts : public QObject
{
    Q_OBJECT

public:
    // window: the top-level window that holds the pane.
    BrowserShortcuts(QWidget *window, BrowserPane *pane);

    PagePrinter *printer() const { return m_printer; }
    // The developer tools' window while it is open.
    DevToolsWindow *devTools() const;

    void zoomIn();
    void zoomOut();
    void zoomReset();
    void showDevTools();
    // Leaves fullscreen if the window is in it, and stops the page if it is loading.
    void escape();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateEscape();

    QWidget *m_window;
    BrowserPane *m_pane;
    PagePrinter *m_printer = nullptr;
    QPointer<DevToolsWindow> m_devTools;
    QShortcut *m_escape = nullptr;
    bool m_loading = false;
};
