#pragma once

#include "processtree.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// For end-to-end tests of the web engine's sandbox, which the engine keeps only for an
// unprivileged user: the account to run the program as, whether this machine can give
// any program the sandbox, and whether the program's renderers got it.
namespace SandboxCheck {

// The unprivileged account programs run as: as root, the one tests/support/with-sway.sh
// provides (ZENTROVA_TEST_USER); otherwise the caller's own.
class Account
{
public:
    // False, saying why, when the test runs as root without the account.
    bool find(QString *error)
    {
        if (::geteuid() != 0) {
            m_uid = ::geteuid();
            m_gid = ::getegid();
            return true;
        }
        const QByteArray name = qgetenv("ZENTROVA_TEST_USER");
        const passwd *account = name.isEmpty() ? nullptr : ::getpwnam(name.constData());
        if (!account) {
            *error = QStringLiteral(
                "as root, this test needs the unprivileged account that with-sway.sh provides");
            return false;
        }
        m_switch = true;
        m_uid = account->pw_uid;
        m_gid = account->pw_gid;
        return true;
    }

    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    void runAs(QProcess *process) const
    {
        if (!m_switch)
            return;
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        process->setChildProcessModifier([uid, gid] {
            // Between fork and exec: plain system calls only.
            if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }

    bool giveTo(const QString &path) const
    {
        return !m_switch || ::lchown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0;
    }

private:
    bool m_switch = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

inline QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The kernel refuses new user namespaces to a process in a chroot.
inline bool inChroot()
{
    struct stat root, init;
    return ::stat("/", &root) == 0 && ::stat("/proc/1/root/", &init) == 0 &&
        (root.st_dev != init.st_dev || root.st_ino != init.st_ino);
}

// Why no program can have the sandbox on this machine (the kernel withholds seccomp or
// unprivileged user namespaces, on which it is built); empty when it can. A probe that
// fails for any other reason is a fault of the test's set-up, reported in *fault.
inline QString unavailable(const Account &account, QString *fault)
{
    if (ProcessTree::statusField(QCoreApplication::applicationPid(), QStringLiteral("Seccomp")).isEmpty())
        return QStringLiteral("this kernel has no seccomp, on which the web engine's sandbox is built");
    QProcess probe;
    account.runAs(&probe);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000)) {
        *fault = QStringLiteral("unshare did not run (util-linux)");
        return QString();
    }
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return QString();
    const QString refusal =
        QString::fromLocal8Bit(probe.readAllStandardError()).section(QLatin1Char('\n'), 0, 0);
    // Only the system call's own refusal is the kernel's; anything else is ours.
    if (!refusal.contains(QStringLiteral("unshare failed"))) {
        *fault =
            QStringLiteral("the user namespace probe failed: exit %1, %2").arg(probe.exitCode()).arg(refusal);
        return QString();
    }
    QString why = QStringLiteral("the kernel refuses an unprivileged user namespace (%1)").arg(refusal);
    for (const QString &knob : {QStringLiteral("/proc/sys/kernel/unprivileged_userns_clone"),
                                QStringLiteral("/proc/sys/user/max_user_namespaces"),
                                QStringLiteral("/proc/sys/kernel/apparmor_restrict_unprivileged_userns")}) {
        const QString value = firstLine(knob);
        if (!value.isEmpty())
            why += QStringLiteral("; %1 = %2")
                       .arg(knob.mid(10).replace(QLatin1Char('/'), QLatin1Char('.')), value);
    }
    if (inChroot())
        why += QStringLiteral("; this runs in a chroot, where the kernel refuses them to everyone");
    return why + QStringLiteral(": the web engine's sandbox cannot work on this machine");
}

// Waits for the program's renderers (the processes with the thread that draws pages;
// the zygotes they are forked from have none) and says which are not confined by the
// seccomp filter; empty when all are.
inline QString unconfinedRenderers(qint64 program)
{
    QList<qint64> renderers;
    const bool found = QTest::qWaitFor(
        [&] {
            renderers.clear();
            for (qint64 child : ProcessTree::descendantsOf(program)) {
                if (ProcessTree::threadNames(child).contains(QStringLiteral("Compositor")))
                    renderers << child;
            }
            return !renderers.isEmpty();
        },
        20000);
    if (!found)
        return QStringLiteral("no renderer showed up");
    QStringList bad;
    for (qint64 renderer : std::as_const(renderers)) {
        const QString mode = ProcessTree::statusField(renderer, QStringLiteral("Seccomp"));
        if (mode != QLatin1String("2"))
            bad << QStringLiteral("renderer %1 has Seccomp: %2").arg(renderer).arg(mode);
    }
    return bad.join(QLatin1String(", "));
}

// Closes the program's window as the compositor's close does; false if sway never
// showed one.
inline bool closeOnSway(qint64 program)
{
    return QTest::qWaitFor(
        [program] {
            QProcess close;
            close.start(QStringLiteral("swaymsg"), {QStringLiteral("[pid=%1] kill").arg(program)});
            return close.waitForFinished(10000) && close.exitCode() == 0;
        },
        20000);
}

} // namespace SandboxCheck
