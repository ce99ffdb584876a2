#pragma once

#include <QString>
#include <QWidget>

class BrowserPane;
class DownloadBar;
class PageWindows;
class QWebEnginePage;
class QWebEngineProfile;

// The embedded browser: a QWebEngineView that is created on request, finishes creating
// through the event loop, and holds a navigation request until then.
class TEdgeBrowser : public QWidget
{
    Q_OBJECT

public:
    enum class State { NotCreated, Creating, Ready };

    explicit TEdgeBrowser(QWidget *parent = nullptr);
    ~TEdgeBrowser() override;

    // Returns at once; the browser becomes ready later, from the event loop.
    void CreateWebView();
    // Loads when ready; otherwise starts creation if needed and holds the address
    // (the last request wins; one blank after trimming spaces is not held).
    void Navigate(const QString &address);
    void GoBack();
    // Releases view and page and makes sure the renderer that served them has ended.
    void CloseBrowserProcess();

    State state() const { return m_state; }
    QString heldAddress() const { return m_held; }
    QWebEnginePage *page() const;
    // The page's area once the browser is ready; null before.
    BrowserPane *pane() const { return m_pane; }
    QWebEngineProfile *profile() const { return m_profile; }
    // The profile's downloads, shown below the page; null before ready.
    DownloadBar *downloads() const { return m_downloads; }
    // The windows its pages opened; null before ready.
    PageWindows *pageWindows() const { return m_windows; }

signals:
    void ready();

private:
    void finishCreation();
    void releaseEngine();

    State m_state = State::NotCreated;
    QString m_held;
    QWebEngineProfile *m_profile = nullptr;
    BrowserPane *m_pane = nullptr;
    DownloadBar *m_downloads = nullptr;
    PageWindows *m_windows = nullptr;
};
