#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class Downloads;
class PermissionStore;
class QWebEnginePage;
class QWebEngineProfile;
class ProcessWatch;

// The program's one browser profile: the engine's named profile (cookies, logins and
// site storage kept on disk per user), its downloads and the user's permission answers.
// Made once and handed to every browser host; it must outlive them all, and so every
// page shown for it. It knows pages only as the engine's, so it sits below everything
// in the browser layer that shows them. The engine's part is made when the first page
// needs it: making it starts the engine, which the first window does not wait for.
class BrowserProfile : public QObject
{
    Q_OBJECT

public:
    explicit BrowserProfile(QObject *parent = nullptr);
    ~BrowserProfile() override;

    // Where the engine keeps the profile's data on disk, per user; known before any
    // profile exists, so a second start can find the running program without touching it.
    static QString storageFolder();

    // Made, with the downloads, on first use.
    QWebEngineProfile *engineProfile();
    Downloads *downloads();
    bool hasEngine() const { return m_engine; }
    PermissionStore *permissions() const { return m_permissions; }

    // Every page shown for this profile registers here, so that closing one window
    // knows which renderers still serve another.
    void track(QWebEnginePage *page);

    // Runs `release`, which deletes pages, then watches, without waiting, for the
    // renderers that served them to exit; a renderer still serving a page that is left
    // is not watched, and one still running at the deadline is ended.
    void releasePages(const QList<QWebEnginePage *> &pages, const std::function<void()> &release);

    // The end of the profile: once every page shown for it and every renderer released
    // have gone, the downloads and the engine's profile go too.
    // released() follows from the event loop, or at once when nothing is left to wait
    // for. Every browser host must have released its pages first.
    void release();
    bool isReleased() const { return m_released; }

signals:
    // The engine's profile exists from now on.
    void engineCreated();
    void released();

private:
    void createEngine();
    void releaseWhenIdle();

    QWebEngineProfile *m_engine = nullptr;
    PermissionStore *m_permissions;
    Downloads *m_downloads = nullptr;
    QList<QPointer<QWebEnginePage>> m_pages;
    QList<QPointer<ProcessWatch>> m_watches;
    bool m_releasing = false;
    bool m_released = false;
};
