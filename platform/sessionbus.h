#pragma once

#include <QString>
#include <QStringList>

// The desktop session's D-Bus.
namespace SessionBus {

// Its address as libdbus would find it (DBUS_SESSION_BUS_ADDRESS, else the socket in
// XDG_RUNTIME_DIR), or empty where there is none: the program never starts one (libdbus's
// own lookup ends in dbus-launch where dbus-x11 is installed).
QString address();

// Questions asked before the application object exists (the shared session connection
// wants it), over a connection of their own closed again at once, waiting at most
// timeoutMs for each answer; where there is no bus the answers are empty and false.
// Which of names have an owner now:
QStringList namesWithOwner(const QStringList &names, int timeoutMs);
// Whether name has an owner, or the bus would start its service when asked:
bool offers(const QString &name, int timeoutMs);

} // namespace SessionBus
