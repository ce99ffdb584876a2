#pragma once

#include "colorschemechoice.h"

#include <QByteArray>

class QWebEngineProfile;

// Light or dark for pages' prefers-color-scheme. The engine follows Qt's colour scheme
// from Qt WebEngine 6.7 (Chromium 118), also while pages run, and WindowColorScheme
// gives Qt the scheme. Older engines take it from no one: they get it as a start-up
// switch (Blink's preferredColorScheme setting), so there a change reaches pages only
// at the next start.
namespace EngineColorScheme {

// True for the engines that follow Qt's colour scheme, by their Chromium version
// ("102.0.5005.177").
bool followsQt(const QByteArray &chromiumVersion);

// The engine's switches (as QTWEBENGINE_CHROMIUM_FLAGS has them) with the scheme added
// to Blink's settings: into a --blink-settings the switches already carry, else as one
// of its own. Switches that already name a preferredColorScheme stay as they are.
QByteArray withScheme(const QByteArray &switches, ColorSchemeChoice::Scheme scheme);

// The scheme pages start with, where the engine doesn't follow Qt: call once, before
// the engine starts (it reads its switches then, and never again); the switches the
// environment has are kept.
void setStartScheme(ColorSchemeChoice::Scheme scheme);

// Where the engine follows Qt, also the profile's pages already open. On a change of
// Qt's colour scheme the engine only records the new one for pages to come: an open
// page takes it when its settings are applied again, which this has the profile do.
void followWhileRunning(QWebEngineProfile *profile);

} // namespace EngineColorScheme
