#pragma once

#include <QString>
#include <QStringList>
#include <QVersionNumber>

// Which of Qt's input-context plugins carries the desktop's input method into the
// program. Qt loads the plugin named in QT_IM_MODULE; where none has that name, or none
// is named, it quietly falls back to plain keys, and Japanese can't be typed. Decided
// from facts alone, so that every case can be checked without a desktop.
namespace InputMethodChoice {

enum class Framework { None, Fcitx5, Ibus };
enum class Platform { X11, Wayland };

struct Situation {
    Framework running = Framework::None;
    // QT_IM_MODULE as the environment has it; a null string when it is unset.
    QString requested;
    // The names Qt's input-context plugins answer to ("ibus", "compose", "fcitx5"...).
    QStringList plugins;
    Platform platform = Platform::X11;
    QVersionNumber qt;
};

struct Choice {
    // The module to put in QT_IM_MODULE; empty to leave the environment as it is.
    QString module;
    // Qt's ibus plugin speaking to fcitx5: through the bus name fcitx5 holds for it,
    // which needs neither ibus's own daemon nor its address file.
    bool ibusThroughPortal = false;
};

// True when a plugin answers to module as Qt looks it up (the part before any ':'
// parameters, in any case).
bool hasPlugin(const QStringList &plugins, const QString &module);

// True when what the environment names already serves any input method that may run
// (or asks for none): then nothing needs to be looked up or changed.
bool environmentServes(const Situation &situation);

Choice decide(const Situation &situation);

} // namespace InputMethodChoice
