#pragma once

#include "processreaper.h"

#include <QList>
#include <QObject>

class QTimer;
#ifdef Q_OS_WIN
class QWinEventNotifier;
#else
class QSocketNotifier;
#endif

// Waits for processes to end without holding up the thread it lives on: they need not
// be this process's children (the engine's renderers are its zygote's), so no SIGCHLD
// comes for them. Each is watched through its end handle (a pidfd, a process handle)
// where the system gives one, otherwise polled now and then. One still running at the
// deadline is ended then; allEnded() follows once it has gone too.
class ProcessWatch : public QObject
{
    Q_OBJECT

public:
    // Starts watching at once. allEnded() always comes from the event loop, even when
    // none of them was running to begin with.
    ProcessWatch(const QList<qint64> &pids, int deadlineMs, QObject *parent = nullptr);
    ~ProcessWatch() override;

signals:
    void allEnded();

private:
    struct Watched {
        qint64 pid;
        ProcessReaper::EndHandle handle;
#ifdef Q_OS_WIN
        QWinEventNotifier *notifier; // null when polled
#else
        QSocketNotifier *notifier; // null when polled
#endif
    };

    void gone(qint64 pid);
    void poll();
    void deadlineReached();
    void finishIfEmpty();

    QList<Watched> m_watched;
    QTimer *m_poll = nullptr;
    QTimer *m_deadline = nullptr;
    bool m_endedAtDeadline = false;
    bool m_done = false;
};
