#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs an X client tool (xdotool, wmctrl, xprop) and returns what it printed. Such a
// tool ends with an X error when a window it is looking at goes away meanwhile, as the
// hidden windows of any Qt program that ends do: then it is asked again.
inline QString runXTool(const QString &program, const QStringList &args)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(10000);
        if (!p.readAllStandardError().contains("X Error of failed request"))
            return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    return QString();
}
