/*
 * Runs a dbus-daemon as a child process and takes the bus address from the first line it prints.
 * stop() ends that process and may be called repeatedly.
 */
#include "privatesessionbus.h"

#include <QTest>

namespace {
constexpr int startTimeoutMs = 30000;
} // namespace

bool PrivateSessionBus::start(const QString &folder, QString *error)
{
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--address=unix:path=") + folder + QStringLiteral("/bus"),
                    QStringLiteral("--print-address=1")});
    // The wait also ends when the daemon exits, so a failed start need not use up the whole
    // timeout; the second canReadLine() tells the two cases apart.
    if (!QTest::qWaitFor([&] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
                         startTimeoutMs) ||
        !m_daemon.canReadLine()) {
        *error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    return true;
}

void PrivateSessionBus::stop()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // A daemon that ignores the polite request for five seconds is killed.
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}
