#pragma once

#include <QString>

// The desktop session's D-Bus.
namespace SessionBus {

// Its address as libdbus would find it (DBUS_SESSION_BUS_ADDRESS, else the socket in
// XDG_RUNTIME_DIR), or empty where there is none: the program never starts one (libdbus's
// own lookup ends in dbus-launch where dbus-x11 is installed).
QString address();

} // namespace SessionBus
