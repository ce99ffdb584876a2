#pragma once

#include "colorschemechoice.h"

// The program's own widgets in the desktop's light or dark: the application's palette
// (every window, bar, menu and dialog takes it), and from Qt 6.8 Qt's colour scheme,
// which the web engine's pages follow from 6.7.
namespace WindowColorScheme {

// The platform's own palette where it is of the kind asked for, else the program's.
// The first call takes the platform's palette as it is then: make it before anything
// else sets the application's palette.
void apply(ColorSchemeChoice::Scheme scheme);

} // namespace WindowColorScheme
