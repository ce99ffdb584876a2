#pragma once

#include <QMap>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A fake https Twitch on loopback (tests/support/fake_twitch.py) and what it was asked.
// Its ports are taken when it is made, so the engine can be pointed at them before the
// application object, and with it the server, exists.
class FakeTwitch : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QString listener; // "twitch", or "other" for any other host
        QString host;
        QString line;         // raw request line, e.g. "GET /abc/clips?... HTTP/1.1"
        QString cookie;       // the Cookie header, if any
        QString cacheControl; // the Cache-Control header, if any
        QString pragma;       // the Pragma header, if any
        // How the browser presents itself: User-Agent, Accept-Language and the Sec-CH-UA
        // client hints, by their names in capitals (USER-AGENT), those it sent.
        QMap<QString, QString> identity;
        QString target() const { return line.section(QLatin1Char(' '), 1, 1); }
    };

    FakeTwitch();
    ~FakeTwitch() override;

    // Starts the server on the ports taken and waits until it answers. Returns false with
    // a message on failure.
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
    // The latest request to www.twitch.tv for this target; an empty one if none came.
    Request lastRequest(const QString &target) const;

private:
    void listen();
    void readOutput();

    QString m_listenError;
    int m_twitchSocket = -1;
    int m_otherSocket = -1;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_buffer;
    int m_twitchPort = 0;
    int m_otherPort = 0;
    bool m_ready = false;
    QList<Request> m_requests;
};

// Sets the process up for tests that run the real engine: engine flags towards the fake
// site (and extraFlags, if any), no sandbox as root, and a private home so no real
// profile or font cache is touched. Call before the application object exists: the
// toolkit may read the home already while it starts.
void prepareEngineEnvironment(const FakeTwitch &site, const QString &home,
                              const QByteArray &extraFlags = QByteArray());
// The same with the engine flags given whole, for tests against other sites.
void prepareEngineProcess(const QByteArray &flags, const QString &home);
