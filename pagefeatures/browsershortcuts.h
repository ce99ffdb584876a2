#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class FindBar;
class FullScreenMode;
class QShortcut;
class QWebEnginePage;
class QWidget;

// The keys a browser window answers to, for one page: reload, back and forward, zoom,
// find, save, page source, print, developer tools, and Escape to stop a loading page or
// leave fullscreen. They work wherever the focus is in the window that holds `area`;
// keys an entry field needs for editing stay with the field. Lives and dies with `area`.
// Printing and the developer tools belong to the page's area, which is told by signal.
class BrowserShortcuts : public QObject
{
    Q_OBJECT

public:
    BrowserShortcuts(QWidget *area, QWebEnginePage *page, FindBar *findBar, FullScreenMode *fullScreen);

    void zoomIn();
    void zoomOut();
    void zoomReset();
    // Leaves fullscreen if the page is in it, and stops the page if it is loading.
    void escape();

signals:
    void printRequested();
    void devToolsRequested();

private:
    void updateEscape();

    QWebEnginePage *m_page;
    FullScreenMode *m_fullScreen;
    QShortcut *m_escape = nullptr;
    bool m_loading = false;
};
