#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (kill, a closed terminal, Ctrl+C, the end of a session)
// as a Qt signal on the UI thread, so the program can close as a close request does.
// A second such signal before the program has ended ends it at once. One object per
// process; where the system has no such signals it never fires.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
