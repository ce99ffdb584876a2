#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A fake https Twitch on loopback (tests/support/fake_twitch.py) and what it was asked.
class FakeTwitch : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QString listener; // "twitch", or "other" for any other host
        QString host;
        QString line;   // raw request line, e.g. "GET /abc/clips?... HTTP/1.1"
        QString cookie; // the Cookie header, if any
        QString target() const { return line.section(QLatin1Char(' '), 1, 1); }
    };

    FakeTwitch();
    ~FakeTwitch() override;

    // Starts the server and waits until it listens. Returns false with a message on failure.
    bool start(QString *error);
    int twitchPort() const { return m_twitchPort; }
    int otherPort() const { return m_otherPort; }

    // Engine flags that send www.twitch.tv here and every other host to the catch-all.
    QByteArray chromiumFlags() const;

    QList<Request> requests() const { return m_requests; }
    // Forgets every request so far, including those still on their way from the server.
    void clear();
    // Waits for a request to www.twitch.tv for exactly this target (path and query).
    bool waitForTarget(const QString &target, int timeoutMs = 20000);
    bool hasTarget(const QString &target) const;
    int countTarget(const QString &target) const;

private:
    void readOutput();

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_buffer;
    int m_twitchPort = 0;
    int m_otherPort = 0;
    QList<Request> m_requests;
};

// Sets the process up for tests that run the real engine: engine flags towards the fake
// site, no sandbox as root, and a private home so no real profile is touched. Call
// before the application object exists.
void prepareEngineEnvironment(const FakeTwitch &site, const QString &home);
