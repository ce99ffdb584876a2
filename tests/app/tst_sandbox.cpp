// The real program as an ordinary user runs it, with nothing in its environment or on
// its command line that turns the web engine's sandbox off: the pages' renderers must
// end up confined (seccomp filter mode). Runs beside a private sway
// (tests/support/with-sway.sh), which as root also provides the unprivileged account.
#include "faketwitch.h"
#include "programrun.h"
#include "sandboxcheck.h"
#include "settingspath.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

class TestSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void renderersAreConfined();

private:
    FakeTwitch m_site;
    SandboxCheck::Account m_account;
    QProcess m_program;
};

void TestSandbox::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QFAIL("no display to run on: start this test through tests/support/with-sway.sh");
    QString error;
    QVERIFY2(m_account.find(&error), qPrintable(error));
    const QString why = SandboxCheck::unavailable(m_account, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(m_site.start(&error), qPrintable(error));
}

void TestSandbox::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

void TestSandbox::renderersAreConfined()
{
    // The program's own copy in a folder the user owns: its settings file goes beside it.
    QTemporaryDir dir;
    const QString binary = ProgramRun::copyInto(dir.path(), QStringLiteral(ZENTROVA_BINARY));
    QVERIFY(!binary.isEmpty());
    const QString home = dir.filePath(QStringLiteral("home"));
    // Only the way to the fake site: no sandbox switch among them.
    const QString flags = QString::fromUtf8(m_site.chromiumFlags());
    QVERIFY2(!flags.contains(QStringLiteral("sandbox")), qPrintable(flags));
    const QProcessEnvironment env = ProgramRun::environment(home, flags, true);
    for (const QString &path : {dir.path(), binary, home, home + QStringLiteral("/runtime")})
        QVERIFY2(m_account.giveTo(path), qPrintable(path));
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_account.runAs(&m_program);
    m_program.start(binary, {});
    QVERIFY(m_program.waitForStarted(10000));
    const qint64 pid = m_program.processId();

    QVERIFY2(m_site.waitForTarget(QStringLiteral("/")), "the home page was never asked for");
    const QString unconfined = SandboxCheck::unconfinedRenderers(pid);
    QVERIFY2(unconfined.isEmpty(), qPrintable(unconfined));

    // Closed as the compositor closes a window: a clean end, and the settings saved
    // beside the program by the user who ran it.
    QVERIFY2(SandboxCheck::closeOnSway(pid), "sway never showed a window of the program to close");
    QVERIFY2(m_program.waitForFinished(20000), "the program did not exit after a close request");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(QFile::exists(settingsPathFor(binary)));
}

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
