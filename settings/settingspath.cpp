#include "settingspath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString settingsPathFor(const QString &executablePath)
{
    // The folder part as given (relative stays relative), then the name without its
    // last extension.
    const QFileInfo executable(executablePath);
    const QString folder = executablePath.left(executablePath.size() - executable.fileName().size());
    return folder + executable.completeBaseName() + QLatin1String(".ini");
}

QString settingsFilePath()
{
    return settingsPathFor(QCoreApplication::applicationFilePath());
}
