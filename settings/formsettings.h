#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the main window keeps between runs: its outer bounds in screen pixels and the
// ID history. A bound is empty when the file has no usable integer for it.
struct FormSettings {
    std::optional<int> top, left, width, height;
    QStringList items;
};

// Reads the settings file. A missing file is an empty one. A file that exists but
// can't be read leaves *out empty and returns false with the reason in *error.
bool loadFormSettings(const QString &fileName, FormSettings *out, QString *error);

// Writes bounds and history into the file, keeping every other section and entry.
// Refuses to replace a file that exists but could not be read, and never leaves the
// old file damaged: on failure it returns false with the reason in *error.
bool saveFormSettings(const QString &fileName, const FormSettings &settings, QString *error);
