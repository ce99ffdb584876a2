#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>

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

// wmctrl's spelling of an X window id that xdotool gives in decimal.
inline QString hexWindow(const QString &window)
{
    return QStringLiteral("0x%1").arg(window.toULongLong(), 8, 16, QLatin1Char('0'));
}

// The visible windows of a process with this title that the window manager manages,
// so close requests and activation reach them; sorted.
inline QStringList managedWindows(qint64 pid, const QString &title = QStringLiteral("^Zentrova$"))
{
    // Without --all, xdotool matches the pid or the title.
    const QString found =
        output(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title});
    if (found.isEmpty())
        return {};
    const QString managed = output(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    QStringList windows;
    for (const QString &window : found.split(QLatin1Char('\n'))) {
        if (managed.contains(hexWindow(window) + QLatin1Char(' ')))
            windows << window;
    }
    std::sort(windows.begin(), windows.end());
    return windows;
}

} // namespace XTool
