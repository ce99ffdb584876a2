/*
 * Derives from an origin the name a prompt shows and the key its answers are stored under.
 */
#include "sitefeature.h"

#include "permissiontexts.h"

namespace SiteFeatures {

QString siteName(const QUrl &origin)
{
    const QString host = origin.host(QUrl::FullyDecoded);
    // A file URL, for one, has no host.
    if (host.isEmpty())
        return origin.toDisplayString();
    return origin.port() >= 0 ? host + QLatin1Char(':') + QString::number(origin.port()) : host;
}

QString question(const QUrl &origin, SiteFeature feature)
{
    return PermissionTexts::question(siteName(origin), feature);
}

QString originKey(const QUrl &origin)
{
    return origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

} // namespace SiteFeatures
