// The real program started where it can't come up: it ends with the start-up
// failure code and one line naming the cause, never with an abort.
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void failedStartExits217_data();
    void failedStartExits217();
};

void TestStartup::failedStartExits217_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value, or NAME alone to remove it
    QTest::addColumn<QString>("cause");

    // A display number nothing listens on: its socket does not exist.
    const QString nowhere = QStringLiteral(":%1").arg(4000 + QCoreApplication::applicationPid() % 1000);
    // The display number falls between 4000 and 4999: process 12345 gets 4000 + 345, so ":4345".
    // The message must name that same display.
    QTest::newRow("display pointing nowhere")
        << QStringList {u"DISPLAY="_s + nowhere, u"QT_QPA_PLATFORM=xcb"_s, u"WAYLAND_DISPLAY"_s}
        << u"could not connect to display "_s + nowhere;
    QTest::newRow("no display at all")
        << QStringList {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s}
        << QStringLiteral("could not connect to display");
    QTest::newRow("platform plugin that is not there")
        << QStringList {u"QT_QPA_PLATFORM=nosuchplatform"_s} << QStringLiteral("\"nosuchplatform\"");
}

void TestStartup::failedStartExits217()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, cause);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment) {
        // Splits at the first '=': DISPLAY=:4345 has it at 7, giving DISPLAY and :4345.
        // WAYLAND_DISPLAY alone has none, so indexOf gives -1 and the variable is taken out of the
        // inherited environment.
        const qsizetype eq = setting.indexOf(QLatin1Char('='));
        if (eq < 0)
            env.remove(setting);
        else
            env.insert(setting.left(eq), setting.mid(eq + 1));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZENTROVA_BINARY), {});
    QVERIFY(program.waitForStarted(10000));
    QVERIFY(program.waitForFinished(30000));

    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // Comes before the exit code, which means nothing after a crash; an abort shows up here as
    // CrashExit.
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(u"crashed: "_s + err));
    QCOMPARE(program.exitCode(), 217);
    // Without trimmed() a closing newline would add an empty second entry and make the count 2.
    // Empty output still splits into one empty entry, and then the prefix check fails.
    const QStringList lines = err.trimmed().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() == 1, qPrintable(err));
    QVERIFY2(lines.first().startsWith(QStringLiteral("Zentrova: 起動できませんでした: ")), qPrintable(err));
    QVERIFY2(lines.first().contains(cause), qPrintable(err));
}

// The test creates no GUI application, so it needs no display of its own.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
