#pragma once

#include "sitefeature.h"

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

    // Answers held by the engine profile itself where it can (Qt 6.8 keeps
    // notifications, location and the like for the profile's life); camera,
    // microphone and screen answers are for one request there, so this store holds them.
    static void keepAnswersIn(QWebEngineProfile *profile);

    std::optional<bool> answer(const QUrl &origin, SiteFeature feature) const;
    void remember(const QUrl &origin, SiteFeature feature, bool granted);

private:
    QHash<QString, bool> m_answers;
};
