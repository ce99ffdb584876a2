#include "processwatch.h"

#include <QTimer>

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
using EndNotifier = QWinEventNotifier;
#else
#include <QSocketNotifier>
using EndNotifier = QSocketNotifier;
#endif

#include <algorithm>

namespace {
// For processes with no end handle only: often enough that an end is seen within a frame.
constexpr int pollIntervalMs = 10;
// A process ended at the deadline is gone within milliseconds; one that is not (stuck in
// the kernel) is no longer waited for after this.
constexpr int afterEndingMs = 1000;
} // namespace

ProcessWatch::ProcessWatch(const QList<qint64> &pids, int deadlineMs, QObject *parent)
    : QObject(parent)
{
    for (qint64 pid : pids) {
        const bool known = std::any_of(m_watched.cbegin(), m_watched.cend(),
                                       [pid](const Watched &watched) { return watched.pid == pid; });
        if (known || !ProcessReaper::isRunning(pid))
            continue;
        Watched watched {pid, ProcessReaper::openEndHandle(pid), nullptr};
        if (watched.handle != ProcessReaper::noEndHandle) {
#ifdef Q_OS_WIN
            auto *notifier = new EndNotifier(reinterpret_cast<Qt::HANDLE>(watched.handle), this);
#else
            auto *notifier = new EndNotifier(qintptr(watched.handle), QSocketNotifier::Read, this);
#endif
            connect(notifier, &EndNotifier::activated, this, [this, pid] { gone(pid); });
            watched.notifier = notifier;
        }
        m_watched.append(watched);
    }
    // The handle came after the check: an end in between would never show on it.
    for (const Watched &watched : std::as_const(m_watched)) {
        if (watched.notifier && !ProcessReaper::isRunning(watched.pid))
            QTimer::singleShot(0, this, [this, pid = watched.pid] { gone(pid); });
    }
    if (std::any_of(m_watched.cbegin(), m_watched.cend(), [](const Watched &w) { return !w.notifier; })) {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &ProcessWatch::poll);
        m_poll->start(pollIntervalMs);
    }
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &ProcessWatch::deadlineReached);
    m_deadline->start(std::max(deadlineMs, 0));
    if (m_watched.isEmpty())
        QTimer::singleShot(0, this, &ProcessWatch::finishIfEmpty);
}

ProcessWatch::~ProcessWatch()
{
    for (const Watched &watched : std::as_const(m_watched)) {
        delete watched.notifier;
        ProcessReaper::closeEndHandle(watched.handle);
    }
}

void ProcessWatch::gone(qint64 pid)
{
    const auto found = std::find_if(m_watched.begin(), m_watched.end(),
                                    [pid](const Watched &watched) { return watched.pid == pid; });
    if (found == m_watched.end())
        return;
    // The notifier may be inside its own signal: it goes later, and is off before its
    // handle is closed.
    if (found->notifier) {
        found->notifier->setEnabled(false);
        found->notifier->deleteLater();
    }
    ProcessReaper::closeEndHandle(found->handle);
    m_watched.erase(found);
    finishIfEmpty();
}

void ProcessWatch::poll()
{
    for (const Watched &watched : QList<Watched>(m_watched)) {
        if (!watched.notifier && !ProcessReaper::isRunning(watched.pid))
            gone(watched.pid);
    }
}

void ProcessWatch::deadlineReached()
{
    if (!m_endedAtDeadline && !m_watched.isEmpty()) {
        for (const Watched &watched : std::as_const(m_watched))
            ProcessReaper::terminate(watched.pid);
        m_endedAtDeadline = true;
        m_deadline->start(afterEndingMs);
        return;
    }
    // Ended and still not gone: nothing more can be done for it.
    for (const Watched &watched : QList<Watched>(m_watched))
        gone(watched.pid);
}

void ProcessWatch::finishIfEmpty()
{
    if (m_done || !m_watched.isEmpty())
        return;
    m_done = true;
    if (m_poll)
        m_poll->stop();
    m_deadline->stop();
    emit allEnded();
}
