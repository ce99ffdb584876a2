#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

#include <functional>

// Which of Qt's platform themes the program asks for as its application object starts.
// Pages take light or dark from Qt's colour scheme alone (engines from 6.7), and on
// Qt 6.8 only Qt's GTK theme follows the desktop portal's preference: its generic theme,
// which Qt takes where the environment names no desktop it knows (a bare window manager,
// sway), never changes. There the program asks for the GTK theme, as Qt itself does for
// GNOME, Xfce, MATE and Cinnamon. A theme the user names, and the desktops whose Qt theme
// is their own (KDE's, LXQt's), are left alone. Decided from facts alone, so every case
// can be checked without a desktop.
namespace PlatformThemeChoice {

struct Situation {
    // QT_QPA_PLATFORMTHEME as the environment has it.
    QString themeAsked;
    // The program's own arguments, where -platformtheme may name one too.
    QStringList arguments;
    // The desktop as Qt reads it: XDG_CURRENT_DESKTOP, else DESKTOP_SESSION.
    QString desktop;
    // KDE_FULL_SESSION is set.
    bool kdeSession = false;
    QVersionNumber qt;
};

// The environment and arguments this program runs with, on the Qt it runs on.
Situation current(const QProcessEnvironment &environment, const QStringList &arguments);

// The theme to ask Qt for ("gtk3"); empty to leave Qt's own choice. Where the GTK theme
// isn't installed Qt falls back to its usual one. portalOffered says whether the desktop
// portal is on the session bus or the bus can start it: without one the GTK theme has
// nothing more to follow, and its start would cost for nothing. It is asked last, only
// where everything else would have the theme.
QString decide(const Situation &situation, const std::function<bool()> &portalOffered);

} // namespace PlatformThemeChoice
