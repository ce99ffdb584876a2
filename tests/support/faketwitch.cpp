/*
 * Runs the fake site's script as a child process and turns the log it prints into a list of
 * requests that tests can search. The constructor opens both listening sockets, so chromiumFlags()
 * can name their ports before the server runs; start() hands the sockets over and waits for the
 * server's READY line. Log text is parsed in readOutput() alone, whether new output, the wait in
 * start() or clear() calls for it. The two functions at the end set environment variables, which
 * the engine reads as it starts.
 */
#include "faketwitch.h"

#include "eventwait.h"
#include "testserver.h"

#include <QDir>
#include <QTest>

#ifndef FAKE_TWITCH_SCRIPT
#error FAKE_TWITCH_SCRIPT must name tests/support/fake_twitch.py
#endif

#include <unistd.h>

FakeTwitch::FakeTwitch()
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FakeTwitch::readOutput);
    // The server's log lines are read here; its errors go straight to the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listen();
}

FakeTwitch::~FakeTwitch()
{
    // The sockets are still open here only when start() was not called or did not succeed;
    // otherwise both are -1 and nothing happens.
    closeSocket(&m_twitchSocket);
    closeSocket(&m_otherSocket);
    stopServerScript(&m_process);
}

// The server takes these sockets over when it starts; until then connections wait in them.
void FakeTwitch::listen()
{
    m_twitchSocket = loopbackListener(&m_twitchPort, &m_listenError);
    if (m_twitchSocket >= 0)
        m_otherSocket = loopbackListener(&m_otherPort, &m_listenError);
}

bool FakeTwitch::start(QString *error)
{
    // The constructor has no way to report a failed listen, so its message is kept and comes out
    // here.
    if (m_twitchSocket < 0 || m_otherSocket < 0) {
        *error = m_listenError;
        return false;
    }
    // The descriptor numbers go to the script as text, "7,8" for instance, in the order Twitch,
    // other; the READY line is checked in the same order.
    const int twitch = m_twitchSocket, other = m_otherSocket;
    if (!startServerScript(
            &m_process, QStringLiteral("fake site"), QStringLiteral(FAKE_TWITCH_SCRIPT),
            {QStringLiteral("--workdir"), m_dir.path(), QStringLiteral("--listen-fds"),
             QStringLiteral("%1,%2").arg(twitch).arg(other)},
            {twitch, other}, [this] { readOutput(); }, [this] { return m_ready; }, error))
        return false;
    // The server has its own copies; a server that ends must leave nothing listening.
    closeSocket(&m_twitchSocket);
    closeSocket(&m_otherSocket);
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
    // waitForReadyRead() reports new data only, so output QProcess had already buffered is taken
    // here. The loop before it ends at the first 50 ms of silence, or after 20 rounds.
    readOutput();
    m_requests.clear();
}

void FakeTwitch::readOutput()
{
    // A read from the pipe can end in the middle of a line; the unfinished tail stays in m_buffer
    // until a later call brings its newline.
    m_buffer += m_process.readAllStandardOutput();
    int end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        const QStringList parts = line.split(QLatin1Char(' '));
        // Everything after the first space, so a value with spaces stays whole: "USER-AGENT A/1
        // (B)" gives "A/1 (B)".
        const QString value = line.section(QLatin1Char(' '), 1);
        if (parts.value(0) == QLatin1String("READY") && parts.size() >= 3) {
            // Ready only if the server names both ports taken here, in order.
            m_ready = parts.at(1).toInt() == m_twitchPort && parts.at(2).toInt() == m_otherPort;
        } else if (parts.value(0) == QLatin1String("REQ") && parts.size() >= 4) {
            m_requests.append({parts.at(1), parts.at(2), line.section(QLatin1Char(' '), 3), {}, {}, {}, {}});
        } else if (m_requests.isEmpty()) {
            // Header lines belong to the latest REQ. With none in the list, as after clear(), they
            // are dropped, which also keeps last() below from running on an empty list.
            continue;
        } else if (parts.value(0) == QLatin1String("COOKIE")) {
            m_requests.last().cookie = value;
        } else if (parts.value(0) == QLatin1String("CACHE-CONTROL")) {
            m_requests.last().cacheControl = value;
        } else if (parts.value(0) == QLatin1String("PRAGMA")) {
            m_requests.last().pragma = value;
        } else if (parts.value(0) == QLatin1String("USER-AGENT") ||
                   parts.value(0) == QLatin1String("ACCEPT-LANGUAGE") ||
                   parts.value(0).startsWith(QLatin1String("SEC-CH-UA"))) {
            m_requests.last().identity.insert(parts.value(0), value);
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
        // The whole target must match, query included: "/a?x=1" does not count for "/a". The same
        // path asked of another host does not count either.
        if (r.listener == QLatin1String("twitch") && r.target() == target)
            ++n;
    }
    return n;
}

FakeTwitch::Request FakeTwitch::lastRequest(const QString &target) const
{
    for (auto it = m_requests.crbegin(); it != m_requests.crend(); ++it) {
        if (it->listener == QLatin1String("twitch") && it->target() == target)
            return *it;
    }
    return {};
}

bool FakeTwitch::waitForTarget(const QString &target, int timeoutMs)
{
    // The event loop inside until() lets readOutput() run and fill the list. A request logged
    // earlier satisfies the wait at once, so call clear() first to wait for a new one.
    return EventWait::until([&] { return hasTarget(target); }, timeoutMs);
}

void prepareEngineEnvironment(const FakeTwitch &site, const QString &home, const QByteArray &extraFlags)
{
    prepareEngineProcess(
        extraFlags.isEmpty() ? site.chromiumFlags() : site.chromiumFlags() + ' ' + extraFlags, home);
}

void prepareEngineProcess(const QByteArray &flags, const QString &home)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Creates home as well when it is not there yet. The XDG rules want a runtime folder open to
    // its owner alone, hence the permissions.
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/runtime")).toUtf8());
}
