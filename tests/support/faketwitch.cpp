#include "faketwitch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

#ifndef FAKE_TWITCH_SCRIPT
#error FAKE_TWITCH_SCRIPT must name tests/support/fake_twitch.py
#endif

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

FakeTwitch::FakeTwitch()
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FakeTwitch::readOutput);
    // The server's log lines are read here; its errors go straight to the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

FakeTwitch::~FakeTwitch()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool FakeTwitch::start(QString *error)
{
    m_process.start(QStringLiteral("python3"),
                    {QStringLiteral(FAKE_TWITCH_SCRIPT), QStringLiteral("--workdir"), m_dir.path()});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("fake site did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (m_twitchPort == 0 && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        readOutput();
    }
    if (m_twitchPort == 0) {
        *error = QStringLiteral("fake site did not report its ports");
        return false;
    }
    return true;
}

QByteArray FakeTwitch::chromiumFlags() const
{
    return QStringLiteral("--host-resolver-rules=\"MAP www.twitch.tv 127.0.0.1:%1,MAP * 127.0.0.1:%2\" "
                          "--ignore-certificate-errors --disable-background-networking")
        .arg(m_twitchPort)
        .arg(m_otherPort)
        .toUtf8();
}

void FakeTwitch::clear()
{
    // The server logs a request before it answers, but the log may still sit in the pipe
    // when the program that made it has ended; left there, it would count as a new one.
    for (int i = 0; i < 20 && m_process.waitForReadyRead(50); ++i)
        readOutput();
    readOutput();
    m_requests.clear();
}

void FakeTwitch::readOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    int end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("READY") && parts.size() >= 3) {
            m_twitchPort = parts.at(1).toInt();
            m_otherPort = parts.at(2).toInt();
        } else if (parts.value(0) == QLatin1String("REQ") && parts.size() >= 4) {
            m_requests.append({parts.at(1), parts.at(2), line.section(QLatin1Char(' '), 3), QString()});
        } else if (parts.value(0) == QLatin1String("COOKIE") && !m_requests.isEmpty()) {
            m_requests.last().cookie = line.section(QLatin1Char(' '), 1);
        }
    }
}

bool FakeTwitch::hasTarget(const QString &target) const
{
    return countTarget(target) > 0;
}

int FakeTwitch::countTarget(const QString &target) const
{
    int n = 0;
    for (const Request &r : m_requests) {
        if (r.listener == QLatin1String("twitch") && r.target() == target)
            ++n;
    }
    return n;
}

bool FakeTwitch::waitForTarget(const QString &target, int timeoutMs)
{
    return QTest::qWaitFor([&] { return hasTarget(target); }, timeoutMs);
}

void prepareEngineEnvironment(const FakeTwitch &site, const QString &home)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", site.chromiumFlags());
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toUtf8());
}
