#pragma once

#include <QPalette>

#include <optional>

// Light or dark, as the desktop asks for it. Desktops say so in two places: the XDG
// desktop portal's color-scheme (GNOME, KDE and others), and the palette or colour
// scheme Qt's platform theme takes from the desktop (KDE's kdeglobals, GTK's settings
// through Qt's GTK theme). Decided from facts alone, so every case can be checked
// without a desktop.
namespace ColorSchemeChoice {

enum class Scheme { Light, Dark };

// What Qt's platform says: its colour scheme where Qt has one (6.5 on), else how dark
// its palette is.
enum class PlatformAnswer { Unknown, Light, Dark };

// The portal's org.freedesktop.appearance color-scheme: 0 no preference, 1 prefer
// dark, 2 prefer light; none where there is no portal or it doesn't answer.
using PortalValue = std::optional<uint>;

// The portal's preference decides; without one, Qt's platform does; a desktop that says
// nothing is light.
Scheme decide(PortalValue portal, PlatformAnswer platform);

// A palette whose windows are darker than their text.
bool isDark(const QPalette &palette);

// The program's own palettes, for when the platform's is the other kind: readable
// contrast on every role the widgets use (windows, fields, buttons, selection, tooltips,
// links, disabled text).
QPalette darkPalette();
QPalette lightPalette();

} // namespace ColorSchemeChoice
