/*
 * Turns the engine's permission signals into PermissionRequest values and settles each from the
 * store or passes it on. A signal reaches received, which applies a remembered answer at once or
 * emits asked; the user's reply comes back through answer, which stores it and applies it. Engines
 * from 6.8 on hand over a permission object that takes the reply itself, while older ones are
 * answered through the page by origin and feature. That split stays inside this code and the
 * request struct.
 */
#include "permissionrequests.h"

#include "permissionstore.h"

namespace {
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
SiteFeature toSiteFeature(QWebEnginePermission::PermissionType type)
{
    using T = QWebEnginePermission::PermissionType;
    switch (type) {
    case T::Notifications:
        return SiteFeature::Notifications;
    case T::Geolocation:
        return SiteFeature::Geolocation;
    case T::MediaAudioCapture:
        return SiteFeature::Microphone;
    case T::MediaVideoCapture:
        return SiteFeature::Camera;
    case T::MediaAudioVideoCapture:
        return SiteFeature::CameraAndMicrophone;
    case T::DesktopVideoCapture:
        return SiteFeature::ScreenShare;
    case T::DesktopAudioVideoCapture:
        return SiteFeature::ScreenAndAudioShare;
    case T::MouseLock:
        return SiteFeature::MouseLock;
    case T::ClipboardReadWrite:
        return SiteFeature::Clipboard;
    case T::LocalFontsAccess:
        return SiteFeature::LocalFonts;
    // A type with no SiteFeature of its own is still asked about, in the general wording
    // PermissionTexts has for Unknown.
    default:
        return SiteFeature::Unknown;
    }
}
#else
// The older engine's features include no clipboard or local fonts, so those two values never come
// from here. With no default label, a compiler can warn about a feature left out.
SiteFeature toSiteFeature(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return SiteFeature::Notifications;
    case QWebEnginePage::Geolocation:
        return SiteFeature::Geolocation;
    case QWebEnginePage::MediaAudioCapture:
        return SiteFeature::Microphone;
    case QWebEnginePage::MediaVideoCapture:
        return SiteFeature::Camera;
    case QWebEnginePage::MediaAudioVideoCapture:
        return SiteFeature::CameraAndMicrophone;
    case QWebEnginePage::DesktopVideoCapture:
        return SiteFeature::ScreenShare;
    case QWebEnginePage::DesktopAudioVideoCapture:
        return SiteFeature::ScreenAndAudioShare;
    case QWebEnginePage::MouseLock:
        return SiteFeature::MouseLock;
    }
    return SiteFeature::Unknown;
}
#endif
} // namespace

PermissionRequests::PermissionRequests(QWebEnginePage *page, PermissionStore *store)
    : QObject(page),
      m_page(page),
      m_store(store)
{
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The permission object travels inside the request, because the reply may come much later,
    // when the user presses a button.
    connect(page, &QWebEnginePage::permissionRequested, this, [this](QWebEnginePermission permission) {
        received({permission.origin(), toSiteFeature(permission.permissionType()), permission});
    });
#else
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                received({origin, toSiteFeature(feature), feature});
            });
    // The older engine reports a cancelled question by itself; the origin and feature are enough
    // to find it in a queue.
    connect(page, &QWebEnginePage::featurePermissionRequestCanceled, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                emit withdrawn(origin, toSiteFeature(feature));
            });
#endif
    // A question belongs to the document that asked it.
    connect(page, &QWebEnginePage::loadStarted, this, &PermissionRequests::allWithdrawn);
}

void PermissionRequests::received(const PermissionRequest &request)
{
    // The condition tests whether there is an answer, not what it is. A remembered block arrives
    // as an optional holding false: the branch is taken, and *known denies the request without a
    // prompt.
    if (const std::optional<bool> known = m_store->answer(request.origin, request.feature)) {
        apply(request, *known);
        return;
    }
    emit asked(request);
}

void PermissionRequests::answer(const PermissionRequest &request, bool granted)
{
    // Stored before the engine hears of it, so a repeat of the request that follows the reply
    // finds its answer.
    m_store->remember(request.origin, request.feature, granted);
    apply(request, granted);
}

void PermissionRequests::apply(const PermissionRequest &request, bool granted)
{
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (granted)
        request.permission.grant();
    else
        request.permission.deny();
#else
    // The older engine keeps no request object: origin and feature must be the very ones it sent,
    // which is why the request carries qtFeature beside its SiteFeature.
    m_page->setFeaturePermission(request.origin, request.qtFeature,
                                 granted ? QWebEnginePage::PermissionGrantedByUser
                                         : QWebEnginePage::PermissionDeniedByUser);
#endif
}
