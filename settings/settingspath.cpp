#include "settings/settingspath.h"

#include <QCoreApplication>

QString settingsPathFor(const QString &executablePath)
{
    // Only a dot in the file name marks an extension, not one in a folder name.
    qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef Q_OS_WIN
    nameStart = qMax(nameStart, executablePath.lastIndexOf(QLatin1Char('\\')) + 1);
    nameStart = qMax(nameStart, executablePath.lastIndexOf(QLatin1Char(':')) + 1);
#endif
    const qsizetype dot = executablePath.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= nameStart ? executablePath.left(dot) : executablePath;
    return base + QLatin1String(".ini");
}

QString settingsFilePath()
{
    return settingsPathFor(QCoreApplication::applicationFilePath());
}
