#pragma once

#include <QString>
#include <QStringList>

// Gathers the facts PlatformThemeChoice decides from, for this program: the environment,
// its arguments, Qt's version, and (only where the answer matters) whether the desktop
// portal is on the session bus. Runs before the application object exists.
namespace PlatformThemeProbe {

// The platform theme to ask Qt for, or empty to leave Qt's own choice.
QString theme(const QStringList &arguments);

} // namespace PlatformThemeProbe
