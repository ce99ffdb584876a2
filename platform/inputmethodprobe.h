#pragma once

#include "inputmethodchoice.h"

// The desktop's input method as the program finds it at start, and Qt pointed at the
// plugin that carries it (see InputMethodChoice). Call first thing in main, before the
// application object exists: Qt reads QT_IM_MODULE once, when its platform starts.
namespace InputMethodProbe {

// The framework whose service is up: fcitx5 by its name on the session bus, ibus by
// its address (IBUS_ADDRESS or the address file its daemon writes) or its bus name.
InputMethodChoice::Framework runningFramework();

// The names the input-context plugins in Qt's plugin folder answer to.
QStringList installedPlugins();

// Sets QT_IM_MODULE (and what that plugin needs) when the environment names no plugin
// that works and an input method is running.
void adjustEnvironment();

} // namespace InputMethodProbe
