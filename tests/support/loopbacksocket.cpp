/*
 * Opens TCP listeners on the loopback address for test servers and closes them again.
 */
#include "loopbacksocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int loopbackListener(int *port, QString *error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 from the initialisation, so bind() lets the kernel choose one and
    // getsockname() writes it back into address. The chain stops at the first failure, which
    // leaves that call's errno for the message.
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
