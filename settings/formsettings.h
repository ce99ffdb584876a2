#pragma once

#include "settings/storedbounds.h"

#include <QString>
#include <QStringList>

// What the main window keeps between runs: its outer bounds and the ID history.
struct FormSettings {
    StoredBounds bounds;
    QStringList items;
};

// Reads the settings file. A missing file is an empty one. A file that exists but
// can't be read leaves *out empty and returns false with the reason in *error.
bool loadFormSettings(const QString &fileName, FormSettings *out, QString *error);

// Writes bounds and history into the file, keeping every other section and entry.
// Refuses to replace a file that exists but could not be read, and never leaves the
// old file damaged: on failure it returns false with the reason in *error.
bool saveFormSettings(const QString &fileName, const FormSettings &settings, QString *error);
