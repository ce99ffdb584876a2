#pragma once

#include "storedbounds.h"

#include <QString>
#include <QStringList>

// What the main window keeps between runs: its outer bounds and the ID history.
struct FormSettings {
    StoredBounds bounds;
    QStringList items;
};

// Reads the settings file. A missing file is an empty one. A file that exists but
// can't be read leaves *out empty and returns false with a message for the user in
// *error, which names the file and gives the system's reason.
bool loadFormSettings(const QString &fileName, FormSettings *out, QString *error);

// Writes bounds and history into the file, keeping every other section and entry.
// The file's history entries stay as they are at the save, less every copy of the
// removed ones, and the given entries not among them are appended in order (exact
// comparison throughout): another window may have saved since this one loaded.
// Refuses to replace a file that exists but can't be read now, and never leaves the
// old file damaged: on failure it returns false with a message for the user in *error.
bool saveFormSettings(const QString &fileName, const FormSettings &settings, QString *error,
                      const QStringList &removed = {});
