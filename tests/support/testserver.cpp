/*
 * Gives tests a child Python server on loopback sockets that the test itself opens.
 * loopbackListener binds first, so the port is known before the script runs; startServerScript
 * passes the descriptors on and pumps output until the caller's ready() holds; stopServerScript
 * ends the child.
 */
#include "testserver.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int loopbackListener(int *port, QString *error)
{
    // Port 0 stays in the zeroed address, so the kernel picks a free one; getsockname then
    // overwrites address with the real port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *error =
            QStringLiteral("test site could not listen: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

void closeSocket(int *fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

bool startServerScript(QProcess *process, const QString &what, const QString &script,
                       const QStringList &arguments, const QList<int> &fds, const std::function<void()> &read,
                       const std::function<bool()> &ready, QString *error)
{
    // Only the server inherits the sockets: they are close-on-exec everywhere else.
    process->setChildProcessModifier([fds] {
        // Runs in the child after fork, so the parent's descriptors keep their close-on-exec flag.
        for (const int fd : fds)
            ::fcntl(fd, F_SETFD, 0);
    });
    process->start(QStringLiteral("python3"), QStringList {script} + arguments);
    if (!process->waitForStarted(10000)) {
        *error = what + QStringLiteral(" did not start: ") + process->errorString();
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (!ready() && !deadline.hasExpired()) {
        // False on timeout or when the process ends; the check after the loop then decides.
        if (!process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        read();
    }
    if (!ready()) {
        *error = what + QStringLiteral(" did not report ready");
        return false;
    }
    return true;
}

void stopServerScript(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->closeWriteChannel();
    process->terminate();
    if (!process->waitForFinished(3000))
        process->kill();
    // Also collects the process after kill, which doesn't wait itself.
    process->waitForFinished(1000);
}
