#pragma once

#include "downloadfolder.h"

#include <QFile>

// True when the folder would give name to the next download asking for it were no file
// in the way: no download holds it. Leaves the folder and its files as they were.
inline bool nameIsFree(DownloadFolder &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    const QString aside = path + QStringLiteral(".aside");
    const bool moved = QFile::exists(path) && QFile::rename(path, aside);
    const DownloadFolder::Reservation probe = folder.reserve(name);
    const bool free = probe.finalName == name;
    folder.abandon(probe);
    if (moved)
        QFile::rename(aside, path);
    return free;
}
