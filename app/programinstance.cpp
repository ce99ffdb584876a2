#include "programinstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
// "window <until>": until is the wall-clock time, in ms since the epoch, at which the
// asking start gives up and reports that the program does not answer.
const QByteArray windowRequest = QByteArrayLiteral("window ");
const QByteArray windowOpened = QByteArrayLiteral("opened\n");

// A program that was stopped or hung finds requests waiting when it runs again; the
// starts that sent them have told the user it did not answer and ended, so a window
// now would come from nowhere.
bool stillWanted(const QByteArray &request)
{
    bool ok = false;
    const qint64 until = request.mid(windowRequest.size()).trimmed().toLongLong(&ok);
    return ok && QDateTime::currentMSecsSinceEpoch() <= until;
}
} // namespace

ProgramInstance::ProgramInstance(const QString &profileFolder, QObject *parent)
    : QObject(parent),
      m_folder(profileFolder)
{ }

ProgramInstance::~ProgramInstance()
{
    delete m_server;
    if (m_lock)
        m_lock->unlock();
}

QString ProgramInstance::serverName(const QString &profileFolder)
{
    // The folder lies in the user's home, so its path names the user as well; a hash
    // keeps the name short enough for a socket path.
    const QByteArray key = QDir::cleanPath(QDir(profileFolder).absolutePath()).toUtf8();
    return QStringLiteral("zentrova-") +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

ProgramInstance::Role ProgramInstance::claim()
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("zentrova.lock")));
    // A lock is stale only when the program that holds it has gone, however long it runs.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return Role::First;
        }
        QLocalSocket socket;
        socket.connectToServer(serverName(m_folder));
        if (socket.waitForConnected(int(qBound(qint64(1), deadline.remainingTime(), qint64(100))))) {
            switch (forward(socket, deadline)) {
            case Reply::Opened:
                m_lock.reset();
                return Role::Forwarded;
            case Reply::None:
                m_lock.reset();
                return Role::NoAnswer;
            case Reply::Ended:
                break; // it stopped listening while we asked: it ends, its lock goes soon
            }
        }
        // The running program may have just taken the lock and not listen yet, or be
        // ending and have stopped listening.
        if (deadline.hasExpired()) {
            m_lock.reset();
            return Role::NoAnswer;
        }
        emit waiting();
        QThread::msleep(20);
    }
}

void ProgramInstance::stopListening()
{
    // Connections not yet answered are closed with the server, which the asking start
    // reads as "ending".
    delete m_server;
    m_server = nullptr;
}

std::unique_ptr<QLockFile> ProgramInstance::takeLock()
{
    return std::move(m_lock);
}

void ProgramInstance::listen()
{
    const QString name = serverName(m_folder);
    // A program that crashed leaves its socket behind; the lock says it is ours now.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        qWarning("Zentrova: later starts cannot reach this one: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &ProgramInstance::answer);
}

void ProgramInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request.startsWith(windowRequest) && stillWanted(request)) {
                emit windowRequested();
                socket->write(windowOpened);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

ProgramInstance::Reply ProgramInstance::forward(QLocalSocket &socket, const QDeadlineTimer &deadline)
{
    const auto left = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    // Closed without a word: the program stopped listening, so it is ending. A program
    // that does not answer keeps the connection open instead.
    const auto silence = [&socket] {
        return socket.state() == QLocalSocket::UnconnectedState ? Reply::Ended : Reply::None;
    };
    socket.write(windowRequest +
                 QByteArray::number(QDateTime::currentMSecsSinceEpoch() + deadline.remainingTime()) + '\n');
    if (!socket.waitForBytesWritten(left()))
        return silence();
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        if (deadline.hasExpired())
            return Reply::None;
        if (!socket.waitForReadyRead(left()))
            return silence();
        reply += socket.readAll();
    }
    return reply == windowOpened ? Reply::Opened : Reply::None;
}
