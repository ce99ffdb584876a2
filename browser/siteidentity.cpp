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
    // The desktop's languages, in the header and in navigator.languages alike.
    profile->setHttpAcceptLanguage(
        AcceptLanguage::header(AcceptLanguage::languages(QLocale::system().uiLanguages())));
    // Client hints are left as the engine makes them. From 6.8 on they already name its
    // Chromium with the usual made-up brand, Linux and no mobile, full versions included,
    // as the user agent now does. 6.4 has no way to set any and sends none, while scripts
    // read empty brands: headers added to its requests would say what scripts do not, so
    // there a site sees a Chrome that sends no hints at all.
}
