#pragma once

#include <QString>

// The settings file beside the executable: its extension replaced by ".ini",
// or ".ini" appended when the file name has none.
QString settingsPathFor(const QString &executablePath);

// The settings file of the running program.
QString settingsFilePath();
