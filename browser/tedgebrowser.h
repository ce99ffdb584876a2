#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class BrowserPane;
class BrowserProfile;
class DownloadBar;
class PageWindow;
class PageWindows;
class RendererReaper;
class QWebEnginePage;

// The embedded browser: a page view over the program's browser profile that is created
// on request, finishes creating through the event loop, and holds a navigation request
// until then. Below the page sits the download bar of this window's downloads.
// TEdgeBrowser and its CreateWebView read like a form designer's component: they are the
// names the window was designed with.
class TEdgeBrowser : public QWidget
{
    Q_OBJECT

public:
    enum class State { NotCreated, Creating, Ready };

    // The profile and the reaper of its renderers must outlive the browser.
    explicit TEdgeBrowser(BrowserProfile *profile, RendererReaper *renderers, QWidget *parent = nullptr);
    ~TEdgeBrowser() override;

    // Returns at once; the browser becomes ready later, from the event loop, once its
    // window is on screen.
    void CreateWebView();
    // Loads when ready; otherwise starts creation if needed and holds the address
    // (the last request wins; one blank after trimming spaces is not held).
    void Navigate(const QString &address);
    void GoBack();
    // Releases the view, its page and the windows its pages opened, and makes sure the
    // renderers that served them and no other page have ended.
    void CloseBrowserProcess();

    State state() const { return m_state; }
    QWebEnginePage *page() const;
    // The page's area once the browser is ready; null before.
    BrowserPane *pane() const { return m_pane; }
    BrowserProfile *profile() const { return m_profile; }
    // This window's downloads, shown below the page; null before ready.
    DownloadBar *downloads() const { return m_downloads; }
    // The windows this browser's pages opened.
    QList<PageWindow *> pageWindows() const;
    // True for this browser's page and the pages of the windows it opened.
    bool shows(const QWebEnginePage *page) const;
    // The window's outer bounds in screen pixels, as they were before a page made it
    // fullscreen.
    QRect windowedOuterBounds() const;

signals:
    void ready();
    // A page went fullscreen or came back: what shares the window with it steps aside.
    void fullScreenChanged(bool fullScreen);

private:
    void finishCreation();
    void releaseEngine();

    BrowserProfile *m_profile;
    RendererReaper *m_renderers;
    PageWindows *m_windows;
    State m_state = State::NotCreated;
    QString m_held;
    BrowserPane *m_pane = nullptr;
    DownloadBar *m_downloads = nullptr;
};
