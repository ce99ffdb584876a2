// One running program per profile: what a later start does while the first runs,
// hangs, or ends.
#include "programinstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

Q_DECLARE_METATYPE(ProgramInstance::Role)

namespace {
// A later start, on a thread of its own as in a process of its own: its waits block,
// while the running program answers on the test's thread.
class LaterStart
{
public:
    explicit LaterStart(const QString &folder)
        : m_thread(QThread::create([this, folder] {
              ProgramInstance later(folder);
              QObject::connect(&later, &ProgramInstance::waiting, [this] { ++m_waits; });
              m_role = int(later.claim());
          }))
    {
        m_thread->start();
    }
    ~LaterStart() { m_thread->wait(); }

    bool finished() const { return m_thread->isFinished(); }
    // How many times it found the profile held and waited.
    int waits() const { return m_waits.load(); }
    ProgramInstance::Role role() const { return ProgramInstance::Role(m_role.load()); }

private:
    std::atomic<int> m_role {-1};
    std::atomic<int> m_waits {0};
    std::unique_ptr<QThread> m_thread;
};
} // namespace

class TestProgramInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartGetsAWindowOfTheRunningProgram();
    void laterStartDuringTheEndTakesTheProfileOver();
    void reply_data();
    void reply();
};

void TestProgramInstance::laterStartGetsAWindowOfTheRunningProgram()
{
    QTemporaryDir folder;
    ProgramInstance first(folder.path());
    QCOMPARE(first.claim(), ProgramInstance::Role::First);
    QSignalSpy asked(&first, &ProgramInstance::windowRequested);

    LaterStart later(folder.path());
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.role(), ProgramInstance::Role::Forwarded);
    QCOMPARE(asked.count(), 1);
}

// The running program's last window has closed; the engine is still letting go of the
// profile. A start now must neither be told a window opened (none will) nor share the
// profile: it waits, then runs the program itself.
void TestProgramInstance::laterStartDuringTheEndTakesTheProfileOver()
{
    QTemporaryDir folder;
    ProgramInstance first(folder.path());
    QCOMPARE(first.claim(), ProgramInstance::Role::First);
    QSignalSpy asked(&first, &ProgramInstance::windowRequested);
    first.stopListening();

    LaterStart later(folder.path());
    // The ending program's events still run while the engine lets go. The later start
    // has been inside its wait, and come round to it again, still without the profile.
    QTRY_VERIFY2_WITH_TIMEOUT(later.waits() >= 2 || later.finished(), "the later start never waited", 10000);
    QVERIFY2(!later.finished(), "the later start did not wait for the profile");
    first.takeLock().reset();
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.role(), ProgramInstance::Role::First);
    QCOMPARE(asked.count(), 0);
}

// What the later start makes of the running program's reply. Here the test plays the
// running program: it holds the lock through a ProgramInstance and answers by hand.
void TestProgramInstance::reply_data()
{
    QTest::addColumn<QByteArray>("answer"); // "" closes without a word; "-" keeps silent
    QTest::addColumn<ProgramInstance::Role>("expected");

    QTest::newRow("opened") << QByteArray("opened\n") << ProgramInstance::Role::Forwarded;
    // Stopped listening while the start asked: it ends, and the start runs the program.
    QTest::newRow("closed without a word") << QByteArray() << ProgramInstance::Role::First;
    QTest::newRow("hung") << QByteArray("-") << ProgramInstance::Role::NoAnswer;
    QTest::newRow("something else") << QByteArray("busy\n") << ProgramInstance::Role::NoAnswer;
}

void TestProgramInstance::reply()
{
    QFETCH(QByteArray, answer);
    QFETCH(ProgramInstance::Role, expected);

    QTemporaryDir folder;
    auto first = std::make_unique<ProgramInstance>(folder.path());
    QCOMPARE(first->claim(), ProgramInstance::Role::First);
    first->stopListening();
    QLocalServer server;
    QVERIFY(server.listen(ProgramInstance::serverName(folder.path())));

    LaterStart later(folder.path());
    QTRY_VERIFY(server.hasPendingConnections());
    QLocalSocket *socket = server.nextPendingConnection();
    QTRY_VERIFY(socket->canReadLine());
    QVERIFY(socket->readLine().startsWith("window "));
    if (answer.isEmpty()) {
        socket->disconnectFromServer();
        server.close();
        first.reset(); // the program ends, its lock with it
    } else if (answer != "-") {
        socket->write(answer);
        socket->flush();
    }
    QTRY_VERIFY_WITH_TIMEOUT(later.finished(), ProgramInstance::answerTimeoutMs + 3000);
    QCOMPARE(later.role(), expected);
}

QTEST_GUILESS_MAIN(TestProgramInstance)
#include "tst_programinstance.moc"
