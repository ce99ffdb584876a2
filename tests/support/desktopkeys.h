#pragma once

#include "xtool.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// Keys as a keyboard types them into whatever has the focus on the test's display:
// xdotool on X11, wtype on Wayland. Each wtype run brings its own virtual keyboard,
// whose first key may be lost, so a harmless Shift goes first.
namespace DesktopKeys {

inline bool onWayland()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("wayland");
}

inline void type(const QString &text)
{
    if (onWayland()) {
        QProcess p;
        p.start(QStringLiteral("wtype"),
                {QStringLiteral("-k"), QStringLiteral("Shift_L"), QStringLiteral("-d"), QStringLiteral("30"),
                 text});
        p.waitForFinished(20000);
    } else {
        XTool::run(QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
}

// keys: X key names, each alone or with Ctrl ("ctrl+l").
inline void press(const QStringList &keys)
{
    if (onWayland()) {
        QStringList args {QStringLiteral("-k"), QStringLiteral("Shift_L")};
        for (const QString &key : keys) {
            if (key.startsWith(QLatin1String("ctrl+")))
                args << QStringLiteral("-M") << QStringLiteral("ctrl") << QStringLiteral("-k") << key.mid(5)
                     << QStringLiteral("-m") << QStringLiteral("ctrl");
            else
                args << QStringLiteral("-k") << key;
        }
        QProcess p;
        p.start(QStringLiteral("wtype"), args);
        p.waitForFinished(20000);
    } else {
        XTool::run(QStringLiteral("xdotool"),
                   QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} +
                       keys);
    }
}

} // namespace DesktopKeys
