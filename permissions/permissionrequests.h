#pragma once

#include "sitefeature.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QtGlobal>
// The engine's own version: Debian 13's backported engine is newer than its Qt.
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

class PermissionStore;

// One question a page put to the user.
struct PermissionRequest {
    QUrl origin;
    SiteFeature feature = SiteFeature::Unknown;
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QWebEnginePermission permission;
#else
    QWebEnginePage::Feature qtFeature = QWebEnginePage::Notifications;
#endif
    bool sameAs(const PermissionRequest &other) const
    {
        return origin == other.origin && feature == other.feature;
    }
};

// A page's permission requests: answered at once when the user already answered the
// same site and feature in this profile, otherwise handed on to be asked. Answers go to
// the engine and into the profile's store.
class PermissionRequests : public QObject
{
    Q_OBJECT

public:
    // The store holds the answers of the page's profile; it outlives the page.
    PermissionRequests(QWebEnginePage *page, PermissionStore *store);

    void answer(const PermissionRequest &request, bool granted);

signals:
    void asked(const PermissionRequest &request);
    // The page withdrew its question (or left the document that asked).
    void withdrawn(const QUrl &origin, SiteFeature feature);
    void allWithdrawn();

private:
    void received(const PermissionRequest &request);
    void apply(const PermissionRequest &request, bool granted);

    QWebEnginePage *m_page;
    PermissionStore *m_store;
};
