#pragma once

#include "ui/sitefeature.h"

#include <QHash>
#include <QObject>

#include <optional>

class QWebEngineProfile;

// The user's answers to permission prompts, per site and feature, for as long as the
// profile lives (that is, until the program ends). Every page of the profile shares it.
class PermissionStore : public QObject
{
    Q_OBJECT

public:
    explicit PermissionStore(QObject *parent = nullptr);

    // The profile's store, made on first use and owned by the profile.
    static PermissionStore *of(QWebEngineProfile *profile);

    std::optional<bool> answer(const QUrl &origin, SiteFeature feature) const;
    void remember(const QUrl &origin, SiteFeature feature, bool granted);

private:
    QHash<QString, bool> m_answers;
};
