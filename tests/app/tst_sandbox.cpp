// The real program as an ordinary user runs it, with nothing in its environment or on
// its command line that turns the web engine's sandbox off: the pages' renderers must
// end up confined (seccomp filter mode). Runs beside a private sway
// (tests/support/with-sway.sh), which as root also provides the unprivileged account.
#include "faketwitch.h"
#include "processtable.h"
#include "programrun.h"
#include "settingspath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {

// The renderer's thread that draws the page; the zygotes it is forked from have none.
const QString rendererThread = QStringLiteral("Compositor");

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The kernel refuses new user namespaces to a process in a chroot.
bool inChroot()
{
    struct stat root, init;
    return ::stat("/", &root) == 0 && ::stat("/proc/1/root/", &init) == 0 &&
        (root.st_dev != init.st_dev || root.st_ino != init.st_ino);
}

} // namespace

class TestSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void renderersAreConfined();

private:
    void runAsUser(QProcess *process);
    void giveToUser(const QString &path);

    FakeTwitch m_site;
    bool m_switchUser = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QProcess m_program;
};

void TestSandbox::runAsUser(QProcess *process)
{
    if (!m_switchUser)
        return;
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    process->setChildProcessModifier([uid, gid] {
        // Between fork and exec: plain system calls only.
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}

void TestSandbox::giveToUser(const QString &path)
{
    if (m_switchUser)
        QVERIFY2(::chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0, qPrintable(path));
}

void TestSandbox::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QFAIL("no display to run on: start this test through tests/support/with-sway.sh");
    if (::geteuid() == 0) {
        // The engine only keeps its sandbox for an unprivileged user.
        const QByteArray name = qgetenv("ZENTROVA_TEST_USER");
        const passwd *account = name.isEmpty() ? nullptr : ::getpwnam(name.constData());
        QVERIFY2(account, "as root, this test needs the unprivileged account that with-sway.sh provides");
        m_switchUser = true;
        m_uid = account->pw_uid;
        m_gid = account->pw_gid;
    }

    // The sandbox is built on seccomp and on user namespaces, which the kernel may
    // withhold from unprivileged users; then no program can have it here.
    if (ProcessTable::statusField(QCoreApplication::applicationPid(), QStringLiteral("Seccomp")).isEmpty())
        QSKIP("this kernel has no seccomp, on which the web engine's sandbox is built");
    QProcess probe;
    runAsUser(&probe);
    QProcessEnvironment probeEnv = QProcessEnvironment::systemEnvironment();
    probeEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    probe.setProcessEnvironment(probeEnv);
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("true")});
    QVERIFY2(probe.waitForFinished(10000), "unshare did not run (util-linux)");
    const QString refusal =
        QString::fromLocal8Bit(probe.readAllStandardError()).section(QLatin1Char('\n'), 0, 0);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        // Only the system call's own refusal is the kernel's; anything else is ours.
        QVERIFY2(refusal.contains(QStringLiteral("unshare failed")),
                 qPrintable(QStringLiteral("the user namespace probe failed: exit %1, %2")
                                .arg(probe.exitCode())
                                .arg(refusal)));
        QString why = QStringLiteral("the kernel refuses an unprivileged user namespace (%1)").arg(refusal);
        for (const QString &knob :
             {QStringLiteral("/proc/sys/kernel/unprivileged_userns_clone"),
              QStringLiteral("/proc/sys/user/max_user_namespaces"),
              QStringLiteral("/proc/sys/kernel/apparmor_restrict_unprivileged_userns")}) {
            const QString value = firstLine(knob);
            if (!value.isEmpty())
                why += QStringLiteral("; %1 = %2")
                           .arg(knob.mid(10).replace(QLatin1Char('/'), QLatin1Char('.')), value);
        }
        if (inChroot())
            why += QStringLiteral("; this runs in a chroot, where the kernel refuses them to everyone");
        why += QStringLiteral(": the web engine's sandbox cannot work on this machine");
        QSKIP(qPrintable(why));
    }

    QString error;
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
        giveToUser(path);
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    runAsUser(&m_program);
    m_program.start(binary, {});
    QVERIFY(m_program.waitForStarted(10000));
    const qint64 pid = m_program.processId();

    QVERIFY2(m_site.waitForTarget(QStringLiteral("/")), "the home page was never asked for");
    QList<qint64> renderers;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     renderers.clear();
                     for (qint64 child : ProcessTable::descendantsOf(pid)) {
                         if (ProcessTable::threadNames(child).contains(rendererThread))
                             renderers << child;
                     }
                     return !renderers.isEmpty();
                 },
                 20000),
             "no renderer showed up");
    for (qint64 renderer : renderers) {
        const QString mode = ProcessTable::statusField(renderer, QStringLiteral("Seccomp"));
        QVERIFY2(mode == QLatin1String("2"),
                 qPrintable(QStringLiteral("renderer %1 has Seccomp: %2").arg(renderer).arg(mode)));
    }

    // Closed as the compositor closes a window: a clean end, and the settings saved
    // beside the program by the user who ran it.
    QVERIFY2(QTest::qWaitFor(
                 [pid] {
                     QProcess close;
                     close.start(QStringLiteral("swaymsg"), {QStringLiteral("[pid=%1] kill").arg(pid)});
                     return close.waitForFinished(10000) && close.exitCode() == 0;
                 },
                 20000),
             "sway never showed a window of the program to close");
    QVERIFY2(m_program.waitForFinished(20000), "the program did not exit after a close request");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY(QFile::exists(settingsPathFor(binary)));
}

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
