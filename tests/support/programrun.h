#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// A test's own copy of the program, in a folder of its own with a private home there,
// and its starts: each test case makes one afresh.
class Copy
{
public:
    // False when the copy failed.
    bool make(const QString &built)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_binary = copyInto(m_dir->path(), built);
        return !m_binary.isEmpty();
    }
    QString binary() const { return m_binary; }
    // A file or folder in the copy's folder: "home" is its home.
    QString filePath(const QString &name) const { return m_dir->filePath(name); }
    QProcessEnvironment environment(const QString &engineFlags) const
    {
        return ProgramRun::environment(filePath(QStringLiteral("home")), engineFlags);
    }

    // Starts the copy in process, its errors on the test's and its output dropped;
    // false when it did not start.
    bool start(QProcess *process, const QProcessEnvironment &env) const
    {
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(m_binary, {});
        return process->waitForStarted(10000);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binary;
};

// Ends a start the test left running.
inline void kill(QProcess *process)
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// After a close request: the program ends by itself, normally and with code 0.
inline void verifyEndsCleanly(QProcess *process)
{
    QVERIFY2(process->state() == QProcess::NotRunning || process->waitForFinished(20000),
             "the program did not exit after a close request");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
}

} // namespace ProgramRun
