// ProcessWatch: the end of processes waited for from the event loop, and the end of
// those still running at the deadline.
#include "processreaper.h"
#include "processwatch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestProcessWatch : public QObject
{
    Q_OBJECT

private slots:
    void endsAreSeen_data();
    void endsAreSeen();
};

void TestProcessWatch::endsAreSeen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<int>("ended");
    // Ends by itself (SIGTERM from outside) while watched: not ended by the watch.
    QTest::newRow("ends by itself") << "terminate" << 30000 << 0;
    // Stopped, so it never ends by itself: ended at the deadline.
    QTest::newRow("stuck") << "stop" << 200 << 1;
    // Already over before the watch began: nothing to wait for, still told from the loop.
    QTest::newRow("already ended") << "before" << 30000 << 0;
}

void TestProcessWatch::endsAreSeen()
{
    QFETCH(QString, how);
    QFETCH(int, deadlineMs);
    QFETCH(int, ended);

    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    const qint64 pid = child.processId();
    if (how == QLatin1String("stop"))
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    if (how == QLatin1String("before")) {
        child.terminate();
        QVERIFY(child.waitForFinished());
    }

    ProcessWatch watch({pid}, deadlineMs);
    QSignalSpy allEnded(&watch, &ProcessWatch::allEnded);
    // Never from within the constructor: the caller connects first.
    QCOMPARE(allEnded.count(), 0);
    if (how == QLatin1String("terminate"))
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);

    QVERIFY2(allEnded.wait(20000), "the end was never told");
    QCOMPARE(allEnded.count(), 1);
    // Told only once the process is over, by itself or, at the deadline, by the watch:
    // its exit status says which.
    QVERIFY(!ProcessReaper::isRunning(pid));
    QVERIFY2(child.state() == QProcess::NotRunning || child.waitForFinished(5000),
             "the process was never ended");
    if (how != QLatin1String("before")) {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), ended ? SIGKILL : SIGTERM);
    }
}

QTEST_GUILESS_MAIN(TestProcessWatch)
#include "tst_processwatch.moc"
