/*
 * Turns termination signals into a Qt signal: onSignal writes the number to one end of a socket
 * pair, a notifier on the other end wakes the event loop, and readPipe emits received() from
 * ordinary code. The handler can use only file-scope state, so pipeEnds and alreadyReceived belong
 * to the whole process. Where the platform is not Unix the members do nothing.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The standard self-pipe: a signal handler may do next to nothing, so it writes the
// signal's number into a socket the event loop watches.
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t alreadyReceived = 0;
const int handled[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int number)
{
    if (alreadyReceived) {
        // The user asked twice: end now, as the signal would have without us.
        ::signal(number, SIG_DFL);
        ::raise(number);
        // The signal being handled is blocked meanwhile, so the raised one takes its default
        // action once this returns.
        return;
    }
    alreadyReceived = 1;
    const char byte = char(number);
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        qWarning("TerminationSignals: no socket pair: %s", strerror(errno));
        // No handler is installed yet, so the signals keep the action they had.
        return;
    }
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handled)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Handlers go before the sockets, or a late signal would write to a closed descriptor.
    for (int number : handled)
        ::signal(number, SIG_DFL);
    // Deleted here, not left to the parent, so that it stops watching before its descriptor is
    // closed.
    delete m_notifier;
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
    alreadyReceived = 0;
}

void TerminationSignals::readPipe()
{
    char byte = 0;
    if (::read(pipeEnds[1], &byte, 1) == 1)
        emit received(int(byte));
}

#else

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{ }

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readPipe() { }

#endif
