/*
 * Keeps yes-or-no answers in one in-memory hash, in a store attached to the profile as its child.
 */
#include "ui/permissionstore.h"

#include <QWebEngineProfile>

namespace {
QString key(const QUrl &origin, SiteFeature feature)
{
    return SiteFeatures::originKey(origin) + QLatin1Char(' ') + QString::number(int(feature));
}
} // namespace

PermissionStore::PermissionStore(QObject *parent)
    : QObject(parent)
{ }

PermissionStore *PermissionStore::of(QWebEngineProfile *profile)
{
    // The store created below becomes a direct child of the profile, so the next call finds it
    // here.
    auto *store = profile->findChild<PermissionStore *>(QString(), Qt::FindDirectChildrenOnly);
    return store ? store : new PermissionStore(profile);
}

std::optional<bool> PermissionStore::answer(const QUrl &origin, SiteFeature feature) const
{
    const auto it = m_answers.constFind(key(origin, feature));
    // No value means never answered, which callers must keep apart from a remembered refusal.
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

void PermissionStore::remember(const QUrl &origin, SiteFeature feature, bool granted)
{
    m_answers.insert(key(origin, feature), granted);
}
