#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class BrowserPane;
class QShortcut;

// The keys a browser window answers to, for the page in the given pane: reload, back
// and forward, zoom, find, save, page source, print, developer tools, and Escape to stop a loading page or
// leave fullscreen. They work wherever the focus is in the pane's window; keys an entry
// field needs for editing stay with the field. Lives and dies with the pane.
class BrowserShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit BrowserShortcuts(BrowserPane *pane);

    // The keys that open the developer tools, and close them from their own window.
    static QList<QKeySequence> devToolsKeys();

    void zoomIn();
    void zoomOut();
    void zoomReset();
    // Leaves fullscreen if the page is in it, and stops the page if it is loading.
    void escape();

private:
    void updateEscape();

    BrowserPane *m_pane;
    QShortcut *m_escape = nullptr;
    bool m_loading = false;
};
