#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// One running program per browser profile: the engine does not support two processes
// on one profile folder. The first start takes a lock in the profile's folder and
// listens for later starts; a later start asks the running program for a new main
// window instead, and never touches the profile.
class ProgramInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,     // this process runs the program
        Forwarded, // the running program opens a window; this process ends
        NoAnswer,  // a program holds the profile but did not answer in time
    };

    // How long a later start waits for the running program's answer.
    static constexpr int answerTimeoutMs = 2000;

    explicit ProgramInstance(const QString &profileFolder, QObject *parent = nullptr);
    ~ProgramInstance() override;

    // Takes the lock (a stale one, left by a program that crashed, included) and
    // listens, or hands the start over to the running program. A program that is
    // ending is waited for, within the same time, and its profile then taken.
    Role claim();

    // The program is ending: later starts are no longer answered (no window would
    // open), they wait for the lock instead.
    void stopListening();

    // The lock, to be held until the engine is done with the profile, which is after
    // this object and the application object are gone.
    std::unique_ptr<QLockFile> takeLock();

    // The local socket's name for a profile folder: per user and folder.
    static QString serverName(const QString &profileFolder);

signals:
    // A later start asked for a main window.
    void windowRequested();
    // From claim(), on its own thread: the profile is held by a program that takes no
    // requests (just started, or ending), and this start waits a moment before it
    // tries again. Once for each round.
    void waiting();

private:
    void listen();
    void answer();
    enum class Reply { Opened, None, Ended };
    Reply forward(QLocalSocket &socket, const QDeadlineTimer &deadline);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
