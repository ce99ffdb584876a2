/*
 * Turns the environment, the arguments and Qt's version into a platform theme name, or an empty
 * string where no theme should be asked for. current() only gathers the facts into a Situation,
 * and decide() works through them from a plain version comparison to the portal question, leaving
 * at the first one that speaks against the theme.
 */
#include "platformthemechoice.h"

#include <QtGlobal>

namespace PlatformThemeChoice {

namespace {
// Desktops that bring a Qt theme of their own (plasma-integration, lxqt-qtplugin).
bool hasOwnQtTheme(const QString &desktop)
{
    // The variable may hold a colon-separated list, and one matching part is enough:
    // "ubuntu:GNOME" gives false, "KDE" gives true in whatever case it is written.
    const QStringList names = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString lower = name.trimmed().toLower();
        if (lower == QLatin1String("kde") || lower.startsWith(QLatin1String("plasma")) ||
            lower == QLatin1String("lxqt"))
            return true;
    }
    return false;
}
} // namespace

Situation current(const QProcessEnvironment &environment, const QStringList &arguments)
{
    Situation situation;
    situation.themeAsked = environment.value(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    situation.arguments = arguments;
    situation.desktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    if (situation.desktop.isEmpty())
        situation.desktop = environment.value(QStringLiteral("DESKTOP_SESSION"));
    situation.kdeSession = !environment.value(QStringLiteral("KDE_FULL_SESSION")).isEmpty();
    // qVersion() names the Qt loaded at run time, which can be newer than the one compiled
    // against.
    situation.qt = QVersionNumber::fromString(QLatin1String(qVersion()));
    return situation;
}

QString decide(const Situation &situation, const std::function<bool()> &portalOffered)
{
    // Before 6.8 the engine takes no scheme from Qt's theme, and the GTK theme doesn't
    // follow the portal.
    if (situation.qt < QVersionNumber(6, 8))
        return QString();
    if (!situation.themeAsked.trimmed().isEmpty() ||
        situation.arguments.contains(QLatin1String("-platformtheme")) ||
        situation.arguments.contains(QLatin1String("--platformtheme")))
        return QString();
    // The order matters: portalOffered() may block on the bus, and || reaches it only when both
    // cheaper tests are false.
    if (situation.kdeSession || hasOwnQtTheme(situation.desktop) || !portalOffered())
        return QString();
    return QStringLiteral("gtk3");
}

} // namespace PlatformThemeChoice
