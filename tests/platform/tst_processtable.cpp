// The process table as the program reads it to find and end the engine's processes.
#include "processreaper.h"
#include "processtable.h"
#include "processtree.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

class TestProcessTable : public QObject
{
    Q_OBJECT

private slots:
    void oddCommandNames_data();
    void oddCommandNames();
    void treeAndZombies();
};

void TestProcessTable::oddCommandNames_data()
{
    QTest::addColumn<QString>("name");
    // /proc/<pid>/stat shows the name in parentheses, unescaped.
    QTest::newRow("plain") << "sleeper";
    QTest::newRow("spaces") << "a b c";
    QTest::newRow("closing parenthesis and space") << "x) S 1 (";
}

void TestProcessTable::oddCommandNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(name);
    QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), link));
    QProcess child;
    child.start(link, {QStringLiteral("30")});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));

    const std::optional<ProcessTable::Entry> entry = ProcessTable::read(child.processId());
    QVERIFY(entry);
    QCOMPARE(entry->pid, child.processId());
    QCOMPARE(entry->parent, qint64(::getpid()));
    // Fresh from exec it may still be running or waiting on the disk; sleep then sleeps.
    QTRY_COMPARE(ProcessTable::read(child.processId()).value_or(ProcessTable::Entry {}).state, 'S');
    QVERIFY(ProcessTable::childrenOf(::getpid()).contains(child.processId()));
    child.kill();
    child.waitForFinished();
}

void TestProcessTable::treeAndZombies()
{
    // A child with two children of its own: one that sleeps, and one that exits at once.
    // The child never waits, so the one that exited stays a zombie until the child ends.
    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only what is safe between fork and exit; Qt's SIGCHLD handler must not reap.
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        ::sigaction(SIGCHLD, &defaultAction, nullptr);
        pid_t grandchildren[2] = {::fork(), 0};
        if (grandchildren[0] == 0) {
            for (;;)
                ::pause();
        }
        grandchildren[1] = ::fork();
        if (grandchildren[1] == 0)
            ::_exit(0);
        if (::write(pipeEnds[1], grandchildren, sizeof grandchildren) != ssize_t(sizeof grandchildren))
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(pipeEnds[1]);
    pid_t grandchildren[2] = {0, 0};
    ssize_t got;
    do
        got = ::read(pipeEnds[0], grandchildren, sizeof grandchildren);
    while (got < 0 && errno == EINTR);
    ::close(pipeEnds[0]);
    const auto endAll = qScopeGuard([&] {
        if (grandchildren[0] > 0)
            ::kill(grandchildren[0], SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    QCOMPARE(got, ssize_t(sizeof grandchildren));
    const qint64 sleeper = grandchildren[0];
    const qint64 exited = grandchildren[1];
    QVERIFY(sleeper > 0 && exited > 0);

    QTRY_COMPARE(ProcessTable::read(exited).value_or(ProcessTable::Entry {}).state, 'Z');
    QCOMPARE(ProcessTable::read(exited)->parent, qint64(child));
    QVERIFY(ProcessTree::descendantsOf(::getpid()).contains(exited));
    QList<qint64> below = ProcessTree::descendantsOf(child);
    std::sort(below.begin(), below.end());
    QCOMPARE(below, (QList<qint64> {std::min(sleeper, exited), std::max(sleeper, exited)}));
    QVERIFY(ProcessTable::childrenOf(::getpid()).contains(child));
    QVERIFY(!ProcessReaper::isRunning(exited));
    QVERIFY(ProcessReaper::isRunning(child));
    QVERIFY(!ProcessTable::read(-1));
}

QTEST_GUILESS_MAIN(TestProcessTable)
#include "tst_processtable.moc"
