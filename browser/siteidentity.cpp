#include "siteidentity.h"

#include "acceptlanguage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

QString SiteIdentity::userAgent(const QString &engineDefault, const QString &chromiumVersion)
{
    QString agent = engineDefault;
    agent.remove(QRegularExpression(QStringLiteral("QtWebEngine/\\S+ ")));
    const QString major = chromiumVersion.section(QLatin1Char('.'), 0, 0);
    if (!major.isEmpty())
        agent.replace(QRegularExpression(QStringLiteral("Chrome/[0-9.]+")),
                      QStringLiteral("Chrome/%1.0.0.0").arg(major));
    return agent;
}

void SiteIdentity::apply(QWebEngineProfile *profile)
{
    // The engine's real Chromium, read at run time: a backported engine is newer than
    // the headers it was built with.
    profile->setHttpUserAgent(
        userAgent(profile->httpUserAgent(), QString::fromLatin1(qWebEngineChromiumVersion())));
    // Also what navigator.languages shows.
    profile->setHttpAcceptLanguage(AcceptLanguage(QLocale::system().uiLanguages()).header());
}
