#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <unistd.h>

// The real program started as a user starts it, for end-to-end tests.
namespace ProgramRun {

// Copies the built program into folder, so that its settings file (beside it) is the
// test's own; returns the copy's path, empty when the copy failed.
inline QString copyInto(const QString &folder, const QString &built)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("zentrova"));
    if (!QFile::copy(built, copy))
        return QString();
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

// The caller's environment with a private home (its XDG folders inside, a runtime
// folder only its owner may enter) and the engine pointed at the fake site. As root the
// engine refuses to run with its sandbox, so it goes without unless keepSandbox.
inline QProcessEnvironment environment(const QString &home, const QString &engineFlags,
                                       bool keepSandbox = false)
{
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), engineFlags);
    if (!keepSandbox && ::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

} // namespace ProgramRun
