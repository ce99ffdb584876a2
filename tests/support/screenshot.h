#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>

// Takes a picture of the whole test display into $ZENTROVA_SCREENSHOTS/name.png when
// that variable names a folder; does nothing otherwise. For looking at what a test
// drove, never for checking it.
inline void screenshotIfAsked(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZENTROVA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Let the window system draw what the last events changed.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QDir().mkpath(folder);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       QDir(folder).filePath(name + QStringLiteral(".png"))});
}
