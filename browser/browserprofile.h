#pragma once

#include <QObject>

class Downloads;
class PermissionStore;
class QWebEngineProfile;

// The program's one browser profile: the engine's named profile (cookies, logins and
// site storage kept on disk per user), its downloads and the user's permission answers.
// Made once and handed to every browser host; it must outlive them all, and so every
// page shown for it. It knows no page, so it sits below everything in the browser
// layer that shows them. The engine's part is made when the first page needs it:
// making it starts the engine, which the first window does not wait for.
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
    PermissionStore *permissions() const { return m_permissions; }

    // The end of the profile: the downloads and the engine's profile go. Every page
    // shown for it must have gone, and the renderers that served them.
    void release();

private:
    void createEngine();

    QWebEngineProfile *m_engine = nullptr;
    PermissionStore *m_permissions;
    Downloads *m_downloads = nullptr;
};
