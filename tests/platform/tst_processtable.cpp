// The process table as the program reads it to find and end the engine's processes.
#include "processtable.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    // A shell whose own child exits at once and is never reaped while the shell sleeps.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("sleep 30 & /bin/true & echo $!; exec sleep 30")});
    QVERIFY(shell.waitForStarted());
    QVERIFY(shell.waitForReadyRead());
    const qint64 exited = shell.readLine().trimmed().toLongLong();
    QVERIFY(exited > 0);

    QTRY_VERIFY(ProcessTable::descendantsOf(::getpid()).contains(exited));
    const QList<qint64> below = ProcessTable::descendantsOf(shell.processId());
    QCOMPARE(below.size(), 2); // the background sleep and the finished true
    QTRY_COMPARE(ProcessTable::read(exited)->state, 'Z');
    QVERIFY(!ProcessTable::isAlive(exited));
    QVERIFY(ProcessTable::isAlive(shell.processId()));
    QVERIFY(!ProcessTable::read(-1));

    shell.kill();
    shell.waitForFinished();
}

QTEST_GUILESS_MAIN(TestProcessTable)
#include "tst_processtable.moc"
