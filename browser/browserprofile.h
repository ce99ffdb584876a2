#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class Downloads;
class PermissionStore;
class QWebEnginePage;
class QWebEngineProfile;

// The program's one browser profile: the engine's named profile (cookies, logins and
// site storage kept on disk per user), its downloads and the user's permission answers.
// Made once and handed to every browser host; it must outlive them all, and so every
// page shown for it. It knows pages only as the engine's, so it sits below everything
// in the browser layer that shows them.
class BrowserProfile : public QObject
{
    Q_OBJECT

public:
    explicit BrowserProfile(QObject *parent = nullptr);
    ~BrowserProfile() override;

    // Where the engine keeps the profile's data on disk, per user; known before any
    // profile exists, so a second start can find the running program without touching it.
    static QString storageFolder();

    QWebEngineProfile *engineProfile() const { return m_engine; }
    Downloads *downloads() const { return m_downloads; }
    PermissionStore *permissions() const { return m_permissions; }

    // Every page shown for this profile registers here, so that closing one window
    // knows which renderers still serve another.
    void track(QWebEnginePage *page);

    // Runs `release`, which deletes pages, then waits once, against one deadline, for
    // the renderers that served them to exit; a renderer still serving a page that is
    // left is not waited for, and one still running at the deadline is killed.
    void releasePages(const QList<QWebEnginePage *> &pages, const std::function<void()> &release);

private:
    QWebEngineProfile *m_engine;
    PermissionStore *m_permissions;
    Downloads *m_downloads;
    QList<QPointer<QWebEnginePage>> m_pages;
};
