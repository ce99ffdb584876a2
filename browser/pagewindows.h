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
class RendererReaper;

// Opens the windows that pages ask for (target=_blank, window.open, middle-click, the
// context menu). Each browser host has its own: the windows belong to the host whose
// page (or page window) opened them, and close with it.
class PageWindows : public QObject
{
    Q_OBJECT

public:
    PageWindows(BrowserProfile *profile, RendererReaper *renderers, QObject *parent = nullptr);
    ~PageWindows() override;

    // Pages shown in the pane may open windows from now on.
    void watch(BrowserPane *pane);

    QList<PageWindow *> windows() const;
    // True when the page is shown in one of these windows.
    bool holds(const QWebEnginePage *page) const;
    // The pages these windows show.
    QList<QWebEnginePage *> pages() const;

    void closeAll();

private:
    PageWindow *newWindow();
    void open(QWebEngineNewWindowRequest &request, BrowserPane *opener);
    void open(const QUrl &url, BrowserPane *opener);

    BrowserProfile *m_profile;
    RendererReaper *m_renderers;
    QList<QPointer<PageWindow>> m_windows;
};
