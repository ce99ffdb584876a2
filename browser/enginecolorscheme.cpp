#include "enginecolorscheme.h"

#include <QGuiApplication>
#include <QList>
#include <QStyleHints>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <qtwebenginecoreglobal.h>

namespace EngineColorScheme {

namespace {
constexpr int firstChromiumFollowingQt = 118;
const QByteArray blinkSettings = QByteArrayLiteral("--blink-settings=");
const QByteArray schemeSetting = QByteArrayLiteral("preferredColorScheme=");
const char *const switchesVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
} // namespace

bool followsQt(const QByteArray &chromiumVersion)
{
    return chromiumVersion.split('.').constFirst().toInt() >= firstChromiumFollowingQt;
}

QByteArray withScheme(const QByteArray &switches, ColorSchemeChoice::Scheme scheme)
{
    if (switches.contains(schemeSetting))
        return switches;
    // Blink's values: 0 dark, 1 light.
    const QByteArray setting = schemeSetting + (scheme == ColorSchemeChoice::Scheme::Dark ? "0" : "1");
    QList<QByteArray> words = switches.split(' ');
    for (QByteArray &word : words) {
        if (word.startsWith(blinkSettings)) {
            // The engine keeps only the last --blink-settings: the user's own stay in it.
            word += (word.size() > blinkSettings.size() ? "," : "") + setting;
            return words.join(' ');
        }
    }
    return (switches.trimmed().isEmpty() ? QByteArray() : switches + ' ') + blinkSettings + setting;
}

void setStartScheme(ColorSchemeChoice::Scheme scheme)
{
    if (followsQt(qWebEngineChromiumVersion()))
        return;
    qputenv(switchesVariable, withScheme(qgetenv(switchesVariable), scheme));
}

void followWhileRunning(QWebEngineProfile *profile)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (!followsQt(qWebEngineChromiumVersion()))
        return;
    // Queued, so the engine has recorded the new scheme first. Setting any of the
    // profile's settings applies them all again to every page; this one keeps its value.
    QObject::connect(
        QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, profile,
        [profile] {
            QWebEngineSettings *settings = profile->settings();
            settings->setAttribute(QWebEngineSettings::AutoLoadImages,
                                   settings->testAttribute(QWebEngineSettings::AutoLoadImages));
        },
        Qt::QueuedConnection);
#else
    Q_UNUSED(profile)
#endif
}

} // namespace EngineColorScheme
