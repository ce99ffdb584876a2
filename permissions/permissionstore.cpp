/*
 * Keeps yes and no answers in a hash in memory, under one string made of origin and feature.
 */
#include "permissionstore.h"

#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

namespace {
QString key(const QUrl &origin, SiteFeature feature)
{
    return SiteFeatures::originKey(origin) + QLatin1Char(' ') + QString::number(int(feature));
}
} // namespace

PermissionStore::PermissionStore(QObject *parent)
    : QObject(parent)
{ }

void PermissionStore::keepAnswersIn([[maybe_unused]] QWebEngineProfile *profile)
{
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    profile->setPersistentPermissionsPolicy(QWebEngineProfile::PersistentPermissionsPolicy::StoreInMemory);
#endif
}

std::optional<bool> PermissionStore::answer(const QUrl &origin, SiteFeature feature) const
{
    const auto it = m_answers.constFind(key(origin, feature));
    // No entry means never asked, which differs from a stored false.
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

void PermissionStore::remember(const QUrl &origin, SiteFeature feature, bool granted)
{
    // A later answer replaces the earlier one.
    m_answers.insert(key(origin, feature), granted);
}
