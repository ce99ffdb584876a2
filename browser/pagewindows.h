#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class BrowserPane;
class BrowserProfile;
class PageWindow;
class QUrl;
class QWebEngineNewWindowRequest;
class QWebEnginePage;

// Opens the windows that pages ask for (target=_blank, window.open, middle-click, the
// context menu). Each
// belongs to the browser host whose page (or page window) opened it, and closes with it.
class PageWindows : public QObject
{
    Q_OBJECT

public:
    PageWindows(BrowserProfile *profile, QObject *parent = nullptr);
    ~PageWindows() override;

    // Pages shown in the pane may open windows from now on; they belong to host.
    void watch(BrowserPane *pane, const QObject *host);

    QList<PageWindow *> windows() const;
    QList<PageWindow *> windowsOf(const QObject *host) const;
    // True when the page is shown in one of host's windows.
    bool holds(const QWebEnginePage *page, const QObject *host) const;

    void closeFor(const QObject *host);
    void closeAll();

private:
    struct Entry {
        QPointer<PageWindow> window;
        const QObject *host;
    };

    PageWindow *newWindow(const QObject *host);
    void open(QWebEngineNewWindowRequest &request, BrowserPane *opener, const QObject *host);
    void open(const QUrl &url, BrowserPane *opener, const QObject *host);

    BrowserProfile *m_profile;
    QList<Entry> m_windows;
};
