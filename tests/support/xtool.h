#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs X client tools (xdotool, wmctrl, xprop) for end-to-end tests. Such a tool ends
// with an X error when a window it is looking at goes away meanwhile, as the hidden
// windows of any Qt program that ends do: then it is asked again.
namespace XTool {

struct Result {
    int exitCode = -1;
    QString output;
};

inline Result run(const QString &program, const QStringList &args)
{
    Result result;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(10000);
        if (p.readAllStandardError().contains("X Error of failed request"))
            continue;
        result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        result.output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        break;
    }
    return result;
}

// What the tool printed; empty when it never ran without an X error.
inline QString output(const QString &program, const QStringList &args)
{
    return run(program, args).output;
}

inline bool succeeds(const QString &program, const QStringList &args)
{
    return run(program, args).exitCode == 0;
}

} // namespace XTool
