// setup.sh as the README tells a user to run it: from which account it installs,
// builds and starts the program, with which sandbox setting, and what it tells them.
// Each row runs the real script on a copy of it. Package queries, the package manager,
// sudo, the build and the started program are stand-ins on PATH that log what they were
// asked and by whom; one last row starts the real program through the script, as an
// unprivileged user, and looks at its renderers. Runs beside a private sway
// (tests/support/with-sway.sh), which as root also provides the unprivileged account.
#include "faketwitch.h"
#include "programrun.h"
#include "sandboxcheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

#ifndef ZENTROVA_SETUP_SCRIPT
#error ZENTROVA_SETUP_SCRIPT must name setup.sh
#endif
#ifndef ZENTROVA_SETUP_MIRROR
#error ZENTROVA_SETUP_MIRROR must name the file setup.sh takes its mirror function from
#endif
#ifndef ZENTROVA_BINARY
#error ZENTROVA_BINARY must name the built program
#endif

namespace {
// Whether / is a mount point of this process's view, as it is on a machine and not in
// a chroot.
bool rootIsMountPoint()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        if (line.split(' ').value(4) == "/")
            return true;
    }
    return false;
}

enum class Who { Root, User, ThroughSudo };
enum class Sudo { Absent, Allowed, Refused };

// Every stand-in logs "<what it was asked> [<uid>]"; the test reads uid 0 as root.
// Every package is installed but those STUB_MISSING names; the engine's are at
// STUB_ENGINE_VERSION (from backports unless a row says otherwise).
const char dpkgQueryStub[] = R"(#!/bin/bash
for p in ${STUB_MISSING:-}; do [ "$p" = "${!#}" ] && exit 1; done
case "$*" in
*'${Version}'*) printf '%s' "${STUB_ENGINE_VERSION:-6.10.2+dfsg-3~bpo13+1}" ;;
*'${Status}'*) printf 'install ok installed' ;;
esac
)";
const char aptGetStub[] = R"(#!/bin/bash
echo "apt-get $* [$(id -u)]" >> "$STUB_LOG"
[ "$1" != update ] || [ -z "${STUB_UPDATE_FAILS:-}" ] || exit 100
)";
// The package lists offer the engine from trixie-backports when STUB_BACKPORTS says so.
// (No "//" in these texts: moc would read a comment into them.)
const char aptCacheStub[] = R"(#!/bin/bash
echo "libqt6webenginecore6 | 6.8.2+dfsg-4 | apt-mirror.invalid/debian trixie/main amd64 Packages"
[ -n "${STUB_BACKPORTS:-}" ] &&
    echo "libqt6webenginecore6 | 6.10.2+dfsg-3~bpo13+1 | apt-mirror.invalid/debian trixie-backports/main amd64 Packages"
exit 0
)";
// Allows what it is asked only where the row lets this user use sudo.
const char sudoStub[] = R"(#!/bin/bash
echo "sudo $* [$(id -u)]" >> "$STUB_LOG"
[ "$STUB_SUDO" = allowed ]
)";
// The build: "cmake -S . -B build ..." then "cmake --build build ...", which leaves the
// program STUB_PROGRAM names where the real build puts it. The build's log names the
// one target asked for, if any.
const char cmakeStub[] = R"(#!/bin/bash
if [ "$1" = --build ]; then
    mkdir -p "$2/app" && cp "$STUB_PROGRAM" "$2/app/zentrova"
    asked=
    while [ $# -gt 0 ]; do
        [ "$1" = --target ] && asked+=" --target $2"
        shift
    done
    echo "cmake --build$asked [$(id -u)]" >> "$STUB_LOG"
else
    echo "cmake $1 [$(id -u)]" >> "$STUB_LOG"
    mkdir -p build
fi
)";
// How many tests CTest runs at once, of those it was asked for.
const char ctestStub[] = R"(#!/bin/bash
jobs=1
for a in "$@"; do
    case "$a" in -j*) jobs=${a#-j} ;; esac
done
echo "ctest in ${PWD##*/}, $jobs at once [$(id -u)]" >> "$STUB_LOG"
)";
// A machine of three cores, whatever this one has.
const char nprocStub[] = R"(#!/bin/bash
echo 3
)";
const char programStub[] = R"(#!/bin/bash
sandbox=on
[ -n "${QTWEBENGINE_DISABLE_SANDBOX:-}" ] && sandbox=off
echo "zentrova with sandbox $sandbox [$(id -u)]" >> "$STUB_LOG"
)";

bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
        file.setPermissions(permissions);
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions readable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

uid_t ownerOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

} // namespace

Q_DECLARE_METATYPE(Who)
Q_DECLARE_METATYPE(Sudo)

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void accountsAndSandbox_data();
    void accountsAndSandbox();
    void runStartsTheRealProgramSandboxed();
    void debian13EngineFromBackports_data();
    void debian13EngineFromBackports();

private:
    struct Row {
        std::unique_ptr<QTemporaryDir> base;
        QString checkout;
        QString log;
        QProcessEnvironment env;
        bool ready = false; // every file and folder of it made
    };
    Row prepare(Who who, Sudo sudo, const QString &program);
    bool runScript(Row &row, Who who, const QString &mode, QProcess *process);
    QStringList logOf(const Row &row) const;
    bool giveTree(const QString &path) const;

    SandboxCheck::Account m_account;
    QTemporaryDir m_shared;
    QString m_withoutSudo; // /usr/bin's programs but sudo
    QProcess m_program;
};

void TestSetup::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QFAIL("no display to run on: start this test through tests/support/with-sway.sh");
    QString error;
    QVERIFY2(m_account.find(&error), qPrintable(error));
    QVERIFY(m_shared.isValid());
    QVERIFY(QFile::setPermissions(m_shared.path(), executable));

    // Whether this machine has sudo or not, no row may reach it but through the stand-in.
    m_withoutSudo = m_shared.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(m_withoutSudo));
    QVERIFY(QFile::setPermissions(m_withoutSudo, executable));
    QDirIterator programs(QStringLiteral("/usr/bin"), QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    while (programs.hasNext()) {
        const QString path = programs.next();
        if (programs.fileName() != QLatin1String("sudo"))
            QFile::link(path, QDir(m_withoutSudo).filePath(programs.fileName()));
    }
}

void TestSetup::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

bool TestSetup::giveTree(const QString &path) const
{
    bool ok = m_account.giveTo(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = m_account.giveTo(it.next()) && ok;
    return ok;
}

// A copy of the script in a checkout of its own (the user's, or root's for a root
// row), the stand-ins, and the environment a desktop session gives it.
TestSetup::Row TestSetup::prepare(Who who, Sudo sudo, const QString &program)
{
    Row row;
    row.base = std::make_unique<QTemporaryDir>();
    const QDir base(row.base->path());
    bool ok = QFile::setPermissions(base.path(), executable);
    row.checkout = base.filePath(QStringLiteral("checkout"));
    const QString stubs = base.filePath(QStringLiteral("stubs"));
    const QString home = base.filePath(QStringLiteral("home"));
    row.log = base.filePath(QStringLiteral("log"));
    ok = QDir().mkpath(row.checkout + QStringLiteral("/tools")) && QDir().mkpath(stubs) &&
        QFile::setPermissions(stubs, executable) &&
        QFile::copy(QStringLiteral(ZENTROVA_SETUP_SCRIPT), row.checkout + QStringLiteral("/setup.sh")) &&
        QFile::copy(QStringLiteral(ZENTROVA_SETUP_MIRROR),
                    row.checkout + QStringLiteral("/tools/debian-mirror.sh")) &&
        writeFile(row.log, QByteArray(), readable | QFile::WriteOther) && ok;

    const QList<QPair<QString, const char *>> standIns = {
        {QStringLiteral("dpkg-query"), dpkgQueryStub}, {QStringLiteral("apt-get"), aptGetStub},
        {QStringLiteral("cmake"), cmakeStub},          {QStringLiteral("ctest"), ctestStub},
        {QStringLiteral("nproc"), nprocStub},          {QStringLiteral("zentrova"), programStub},
        {QStringLiteral("apt-cache"), aptCacheStub},
    };
    for (const auto &[name, text] : standIns)
        ok = writeFile(QDir(stubs).filePath(name), text, executable) && ok;
    if (sudo != Sudo::Absent)
        ok = writeFile(QDir(stubs).filePath(QStringLiteral("sudo")), sudoStub, executable) && ok;

    row.env = ProgramRun::environment(home, QString(), true);
    row.env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    for (const QString &name :
         {QStringLiteral("SUDO_USER"), QStringLiteral("SUDO_UID"), QStringLiteral("SUDO_GID"),
          QStringLiteral("SUDO_COMMAND"), QStringLiteral("DISPLAY"), QStringLiteral("ZENTROVA_BACKPORTS")})
        row.env.remove(name);
    row.env.insert(QStringLiteral("PATH"),
                   stubs + QLatin1Char(':') + m_withoutSudo + QStringLiteral(":/usr/sbin:/sbin"));
    row.env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    row.env.insert(QStringLiteral("STUB_LOG"), row.log);
    row.env.insert(QStringLiteral("STUB_SUDO"),
                   sudo == Sudo::Allowed ? QStringLiteral("allowed") : QStringLiteral("refused"));
    row.env.insert(QStringLiteral("STUB_PROGRAM"),
                   program.isEmpty() ? QDir(stubs).filePath(QStringLiteral("zentrova")) : program);
    if (who == Who::ThroughSudo) {
        const passwd *user = ::getpwuid(m_account.uid());
        row.env.insert(QStringLiteral("SUDO_USER"), QString::fromLocal8Bit(user ? user->pw_name : "nobody"));
        row.env.insert(QStringLiteral("SUDO_UID"), QString::number(m_account.uid()));
        row.env.insert(QStringLiteral("SUDO_GID"), QString::number(m_account.gid()));
    }
    // The user's own checkout and home; root's for a root row.
    if (who != Who::Root)
        ok = giveTree(row.checkout) && giveTree(home) && ok;
    row.ready = ok;
    return row;
}

bool TestSetup::runScript(Row &row, Who who, const QString &mode, QProcess *process)
{
    process->setProcessEnvironment(row.env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setWorkingDirectory(row.base->path());
    if (who == Who::User)
        m_account.runAs(process);
    process->start(QStringLiteral("/bin/bash"), {row.checkout + QStringLiteral("/setup.sh"), mode});
    return process->waitForStarted(10000);
}

// The stand-ins' log with each uid as "root" or "user".
QStringList TestSetup::logOf(const Row &row) const
{
    QFile file(row.log);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no log)")};
    QString text = QString::fromUtf8(file.readAll()).trimmed();
    text.replace(QStringLiteral("[0]"), QStringLiteral("[root]"));
    text.replace(QStringLiteral("[%1]").arg(m_account.uid()), QStringLiteral("[user]"));
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TestSetup::accountsAndSandbox_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Who>("who");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<Sudo>("sudo");
    QTest::addColumn<bool>("buildLeftByRoot");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");

    const QString missing = QStringLiteral("qt6-wayland fonts-noto-cjk");
    const QString update = QStringLiteral("apt-get update");
    const QString install = QStringLiteral("apt-get install -y --no-install-recommends ") + missing;
    // To run the program, only the program is built; the tests need everything.
    const QStringList buildAsRoot = {QStringLiteral("cmake -S [root]"),
                                     QStringLiteral("cmake --build --target zentrova [root]")};
    const QStringList buildAsUser = {QStringLiteral("cmake -S [user]"),
                                     QStringLiteral("cmake --build --target zentrova [user]")};
    const QStringList buildAllAsRoot = {QStringLiteral("cmake -S [root]"),
                                        QStringLiteral("cmake --build [root]")};
    const QStringList buildAllAsUser = {QStringLiteral("cmake -S [user]"),
                                        QStringLiteral("cmake --build [user]")};
    const QString suCommand = QStringLiteral("su -c 'apt-get update && ") + install + QLatin1Char('\'');
    const QString sandboxOff = QStringLiteral("running as root, so the web engine's sandbox is off");

    QTest::newRow("root, packages there")
        << "run" << Who::Root << QString() << Sudo::Absent << false
        << buildAsRoot + QStringList {u"zentrova with sandbox off [root]"_s} << 0 << QStringList {sandboxOff};
    QTest::newRow("root, packages missing") << "run" << Who::Root << missing << Sudo::Absent << false
                                            << QStringList {update + u" [root]"_s, install + u" [root]"_s} +
            buildAsRoot + QStringList {u"zentrova with sandbox off [root]"_s}
                                            << 0 << QStringList {sandboxOff};
    QTest::newRow("user, packages there")
        << "run" << Who::User << QString() << Sudo::Absent << false
        << buildAsUser + QStringList {u"zentrova with sandbox on [user]"_s} << 0 << QStringList();
    QTest::newRow("user, packages missing, sudo allowed")
        << "run" << Who::User << missing << Sudo::Allowed << false
        << QStringList {u"sudo -n true [user]"_s, u"sudo "_s + update + u" [user]"_s,
                        u"sudo "_s + install + u" [user]"_s} +
            buildAsUser + QStringList {u"zentrova with sandbox on [user]"_s}
        << 0 << QStringList {u"these packages are missing: "_s + missing, u"installing them with sudo"_s};
    QTest::newRow("user, packages missing, no sudo")
        << "run" << Who::User << missing << Sudo::Absent << false << QStringList() << 1
        << QStringList {u"these packages are missing: "_s + missing, u"install them as root"_s, suCommand};
    QTest::newRow("user, packages missing, sudo not allowed")
        << "run" << Who::User << missing << Sudo::Refused << false << QStringList {u"sudo -n true [user]"_s}
        << 1 << QStringList {u"install them as root"_s, suCommand};
    QTest::newRow("through sudo, packages missing")
        << "run" << Who::ThroughSudo << missing << Sudo::Absent << false
        << QStringList {update + u" [root]"_s, install + u" [root]"_s} << 1
        << QStringList {u"installed what was missing"_s, u"run this again without sudo:"_s, u"bash "_s};
    QTest::newRow("through sudo, build left by root")
        << "run" << Who::ThroughSudo << QString() << Sudo::Absent << true << QStringList() << 1
        << QStringList {u"gave the build folder, left by a run as root, back to"_s,
                        u"run this again without sudo:"_s};
    QTest::newRow("user, build left by root")
        << "run" << Who::User << QString() << Sudo::Absent << true << QStringList() << 1
        << QStringList {u"/build belongs to root"_s, u"su -c \"chown -R "_s};
    // As many tests at once as the machine has cores.
    QTest::newRow("tests as root") << "test" << Who::Root << QString() << Sudo::Absent << false
                                   << buildAllAsRoot + QStringList {u"ctest in build, 3 at once [root]"_s}
                                   << 0 << QStringList();
    QTest::newRow("tests as user") << "test" << Who::User << QString() << Sudo::Absent << false
                                   << buildAllAsUser + QStringList {u"ctest in build, 3 at once [user]"_s}
                                   << 0 << QStringList();
    // The test mode's build alone: every target, no test.
    QTest::newRow("build as root") << "build" << Who::Root << missing << Sudo::Absent << false
                                   << QStringList {update + u" [root]"_s, install + u" [root]"_s} +
            buildAllAsRoot << 0 << QStringList();
    QTest::newRow("build as user") << "build" << Who::User << QString() << Sudo::Absent << false
                                   << buildAllAsUser << 0 << QStringList();
}

void TestSetup::accountsAndSandbox()
{
    QFETCH(QString, mode);
    QFETCH(Who, who);
    QFETCH(QString, missing);
    QFETCH(Sudo, sudo);
    QFETCH(bool, buildLeftByRoot);
    QFETCH(QStringList, expectedLog);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    if ((who != Who::User || buildLeftByRoot) && ::geteuid() != 0)
        QSKIP("this row needs root");

    Row row = prepare(who, sudo, QString());
    QVERIFY2(row.ready, "could not prepare the checkout and its stand-ins");
    row.env.insert(QStringLiteral("STUB_MISSING"), missing);
    const QString leftBehind = row.checkout + QStringLiteral("/build/app/zentrova.ini");
    if (buildLeftByRoot) {
        QVERIFY(QDir().mkpath(QFileInfo(leftBehind).path()));
        QVERIFY(writeFile(leftBehind, "[Items]\nName=kept,\n", readable));
        QCOMPARE(ownerOf(leftBehind), uid_t(0));
    }

    QProcess script;
    QVERIFY(runScript(row, who, mode, &script));
    QVERIFY2(script.waitForFinished(30000), "setup.sh did not end");
    const QString output = QString::fromUtf8(script.readAll());
    qInfo("terminal:\n%s",
          qPrintable(output.trimmed().isEmpty() ? QStringLiteral("(nothing)") : output.trimmed()));
    qInfo("ran:\n%s", qPrintable(logOf(row).join(QLatin1Char('\n'))));

    QCOMPARE(logOf(row), expectedLog);
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), exitCode);
    for (const QString &words : std::as_const(said))
        QVERIFY2(output.contains(words), qPrintable(QStringLiteral("did not say \"%1\"").arg(words)));
    // Only a start as root says the sandbox is off.
    const bool startsAsRoot = expectedLog.contains(QStringLiteral("zentrova with sandbox off [root]"));
    QCOMPARE(output.contains(QStringLiteral("sandbox is off")), startsAsRoot);
    if (buildLeftByRoot) {
        // Given back only through sudo; the user alone is told how, and nothing is lost.
        QCOMPARE(ownerOf(leftBehind), who == Who::ThroughSudo ? m_account.uid() : uid_t(0));
        QFile kept(leftBehind);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("[Items]\nName=kept,\n"));
    }
}

// On Debian 13 the engine comes from trixie-backports, from the mirror apt already uses,
// and nothing else does; where that can't be, or the user declines, Debian 13's own.
// Debian testing takes its own. Each row sees a release's os-release and apt
// configuration of its own, bound over the machine's in a mount namespace of the
// script's own.
void TestSetup::debian13EngineFromBackports_data()
{
    QTest::addColumn<QString>("sourcesFile"); // under /etc/apt
    QTest::addColumn<QString>("sourcesText");
    QTest::addColumn<QStringList>("command"); // setup.sh's arguments
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("sourceLeft"); // the backports source the script leaves
    QTest::addColumn<QByteArray>("osReleaseText");

    // The security archive first: the mirror to use is the one of trixie itself.
    const QString deb822 = QStringLiteral("Types: deb\nURIs: http://security-mirror.invalid/debian-security\n"
                                          "Suites: trixie-security\nComponents: main\n\n"
                                          "Types: deb\nURIs: http://apt-mirror.invalid/debian\n"
                                          "Suites: trixie trixie-updates\nComponents: main\n");
    const QString oneLineWithBackports =
        QStringLiteral("deb http://apt-mirror.invalid/debian trixie main\n"
                       "deb http://apt-mirror.invalid/debian trixie-backports main\n");
    const QString debianSources = QStringLiteral("sources.list.d/debian.sources");
    const QString sourcesList = QStringLiteral("sources.list");
    const QString added = QStringLiteral("Types: deb\nURIs: http://apt-mirror.invalid/debian\n"
                                         "Suites: trixie-backports\nComponents: main\n");
    const QString addedSay = QStringLiteral("added /etc/apt/sources.list.d/zentrova-trixie-backports.sources "
                                            "(trixie-backports from http://apt-mirror.invalid/debian)");
    const QString ownEngine = QStringLiteral("going on with Debian 13's own web engine");
    const QByteArray trixie = "ID=debian\nVERSION_ID=\"13\"\nVERSION_CODENAME=trixie\n"
                              "PRETTY_NAME=\"Debian GNU/Linux 13 (trixie)\"\n";
    // Testing and unstable name no version, and testing's code name.
    const QByteArray testing =
        "ID=debian\nVERSION_CODENAME=forky\nPRETTY_NAME=\"Debian GNU/Linux forky/sid\"\n";
    // Every package of the engine, as they require each other's exact version.
    QStringList engine;
    for (const char *name :
         {"qt6-webengine-dev", "libqt6webenginecore6-bin", "libqt6webenginecore6", "libqt6webengine6-data",
          "libqt6webenginewidgets6", "libqt6webenginequick6", "qml6-module-qtwebengine",
          "qml6-module-qtwebengine-controlsdelegates", "qt6-webengine-dev-tools", "libqt6pdf6",
          "libqt6pdfquick6", "qml6-module-qtquick-pdf", "qt6-image-formats-plugin-pdf"})
        engine << QLatin1String(name) + QStringLiteral("/trixie-backports");
    const QString install = QStringLiteral("apt-get install -y --no-install-recommends qt6-wayland");
    const QString installWithEngine = install + QLatin1Char(' ') + engine.join(QLatin1Char(' '));
    const QStringList packagesTest = {QStringLiteral("packages"), QStringLiteral("test")};
    const QStringList run = {QStringLiteral("run")};
    const QStringList oldEngine = {QStringLiteral("STUB_ENGINE_VERSION=6.8.2+dfsg-4"),
                                   QStringLiteral("STUB_MISSING=qt6-wayland")};
    const QStringList offered = oldEngine + QStringList {QStringLiteral("STUB_BACKPORTS=1")};

    QTest::newRow("root, no backports source")
        << debianSources << deb822 << packagesTest << false << offered
        << QStringList {u"apt-get update [root]"_s, installWithEngine + u" [root]"_s} << 0
        << QStringList {addedSay} << added << trixie;
    // A one-line source with options names the mirror as well.
    QTest::newRow("root, one-line source, no backports")
        << sourcesList
        << QStringLiteral("deb http://security-mirror.invalid/debian-security trixie-security main\n"
                          "deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
                          "http://apt-mirror.invalid/debian trixie main\n")
        << packagesTest << false << offered
        << QStringList {u"apt-get update [root]"_s, installWithEngine + u" [root]"_s} << 0
        << QStringList {addedSay} << added << trixie;
    // A Debian 13 whose sources name no mirror for trixie: its own engine, installed
    // with the rest where it is missing.
    QTest::newRow("root, no mirror for trixie")
        << debianSources
        << QStringLiteral("Types: deb\nURIs: http://security-mirror.invalid/debian-security\n"
                          "Suites: trixie-security\nComponents: main\n")
        << packagesTest << false
        << QStringList {QStringLiteral("STUB_ENGINE_VERSION=6.8.2+dfsg-4"),
                        QStringLiteral("STUB_MISSING=qt6-wayland qt6-webengine-dev"),
                        QStringLiteral("STUB_BACKPORTS=1")}
        << QStringList {u"apt-get update [root]"_s,
                        u"apt-get install -y --no-install-recommends qt6-webengine-dev qt6-wayland [root]"_s}
        << 0 << QStringList {u"name no Debian mirror for trixie"_s} << QString() << trixie;
    QTest::newRow("root, backports already named")
        << sourcesList << oneLineWithBackports << packagesTest << false << offered
        << QStringList {u"apt-get update [root]"_s, installWithEngine + u" [root]"_s} << 0 << QStringList()
        << QString() << trixie;
    QTest::newRow("root, mirror does not answer")
        << debianSources << deb822 << packagesTest << false
        << oldEngine + QStringList {QStringLiteral("STUB_UPDATE_FAILS=1")}
        << QStringList {u"apt-get update [root]"_s, install + u" [root]"_s} << 0
        << QStringList {addedSay, u"could not be had from trixie-backports: "_s + ownEngine} << QString()
        << trixie;
    // Only a source the script added may fail to update and be gone on without.
    QTest::newRow("root, backports named, update fails")
        << sourcesList << oneLineWithBackports << packagesTest << false
        << offered + QStringList {QStringLiteral("STUB_UPDATE_FAILS=1")}
        << QStringList {u"apt-get update [root]"_s} << 1 << QStringList() << QString() << trixie;
    QTest::newRow("root, backports without the engine")
        << debianSources << deb822 << packagesTest << false << oldEngine
        << QStringList {u"apt-get update [root]"_s, install + u" [root]"_s} << 0
        << QStringList {u"could not be had from trixie-backports: "_s + ownEngine} << QString() << trixie;
    QTest::newRow("root, declined") << debianSources << deb822 << packagesTest << false
                                    << offered + QStringList {QStringLiteral("ZENTROVA_BACKPORTS=no")}
                                    << QStringList {u"apt-get update [root]"_s, install + u" [root]"_s} << 0
                                    << QStringList {u"ZENTROVA_BACKPORTS=no: "_s + ownEngine} << QString()
                                    << trixie;
    QTest::newRow("root, engine from backports already")
        << debianSources << deb822 << packagesTest << false
        << QStringList {QStringLiteral("STUB_BACKPORTS=1")} << QStringList() << 0 << QStringList()
        << QString() << trixie;
    QTest::newRow("user, sudo allowed")
        << debianSources << deb822 << run << true
        << offered + QStringList {QStringLiteral("STUB_SUDO=allowed")}
        << QStringList {u"sudo -n true [user]"_s,
                        u"sudo tee /etc/apt/sources.list.d/zentrova-trixie-backports.sources [user]"_s,
                        u"sudo apt-get update [user]"_s,
                        u"sudo "_s + installWithEngine + u" [user]"_s,
                        u"cmake -S [user]"_s,
                        u"cmake --build --target zentrova [user]"_s,
                        u"zentrova with sandbox on [user]"_s}
        << 0 << QStringList {addedSay, u"built against Qt WebEngine "_s} << QString() << trixie;
    QTest::newRow("user, sudo not allowed")
        << debianSources << deb822 << run << true << offered << QStringList {u"sudo -n true [user]"_s} << 1
        << QStringList {u"/setup.sh packages run'"_s, u"ZENTROVA_BACKPORTS=no"_s} << QString() << trixie;
    // The next release takes its own engine: backports follow it, and none is added.
    const QString rootInstall = install + QStringLiteral(" [root]");
    QTest::newRow("testing, root") << debianSources << deb822 << packagesTest << false << offered
                                   << QStringList {QStringLiteral("apt-get update [root]"), rootInstall} << 0
                                   << QStringList() << QString() << testing;
    QTest::newRow("testing, user, sudo allowed")
        << debianSources << deb822 << run << true
        << QStringList {QStringLiteral("STUB_ENGINE_VERSION=6.11.2+dfsg-4"),
                        QStringLiteral("STUB_MISSING=qt6-wayland"), QStringLiteral("STUB_BACKPORTS=1"),
                        QStringLiteral("STUB_SUDO=allowed")}
        << QStringList {QStringLiteral("sudo -n true [user]"),
                        QStringLiteral("sudo apt-get update [user]"),
                        QStringLiteral("sudo %1 [user]").arg(install),
                        QStringLiteral("cmake -S [user]"),
                        QStringLiteral("cmake --build --target zentrova [user]"),
                        QStringLiteral("zentrova with sandbox on [user]")}
        << 0
        << QStringList {QStringLiteral("built against Qt WebEngine 6.11.2 on Debian GNU/Linux forky/sid "
                                       "(package 6.11.2+dfsg-4")}
        << QString() << testing;
}

void TestSetup::debian13EngineFromBackports()
{
    QFETCH(QString, sourcesFile);
    QFETCH(QString, sourcesText);
    QFETCH(QStringList, command);
    QFETCH(bool, asUser);
    QFETCH(QStringList, env);
    QFETCH(QStringList, expectedLog);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QString, sourceLeft);
    QFETCH(QByteArray, osReleaseText);
    if (::geteuid() != 0)
        QSKIP("this test needs root, to give the script a Debian 13 of its own");
    // The script's Debian 13 is bound over /etc in a mount namespace whose mounts stay
    // private, which needs / to be a mount point: it is none inside a chroot.
    if (!rootIsMountPoint())
        QSKIP("/ is no mount point here (a chroot): no private Debian 13 can be bound over /etc");

    // sudo refuses unless the row allows it.
    Row row = prepare(asUser ? Who::User : Who::Root, Sudo::Refused, QString());
    QVERIFY2(row.ready, "could not prepare the checkout and its stand-ins");
    for (const QString &pair : std::as_const(env))
        row.env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const QDir base(row.base->path());
    const QString osRelease = base.filePath(QStringLiteral("os-release"));
    const QString apt = base.filePath(QStringLiteral("apt"));
    QVERIFY(writeFile(osRelease, osReleaseText, readable));
    QVERIFY(QDir().mkpath(apt + QStringLiteral("/sources.list.d")));
    QVERIFY(writeFile(QDir(apt).filePath(sourcesFile), sourcesText.toUtf8(), readable));

    QProcess script;
    script.setProcessEnvironment(row.env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.setWorkingDirectory(base.path());
    const QByteArray osReleasePath = QFile::encodeName(osRelease);
    const QByteArray aptPath = QFile::encodeName(apt);
    const uid_t uid = asUser ? m_account.uid() : 0;
    const gid_t gid = asUser ? m_account.gid() : 0;
    script.setChildProcessModifier([osReleasePath, aptPath, uid, gid] {
        // Between fork and exec: plain system calls only.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(osReleasePath.constData(), "/etc/os-release", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(aptPath.constData(), "/etc/apt", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(125);
        if (uid != 0 && (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
    });
    script.start(QStringLiteral("/bin/bash"),
                 QStringList {row.checkout + QStringLiteral("/setup.sh")} + command);
    QVERIFY(script.waitForStarted(10000));
    QVERIFY2(script.waitForFinished(30000), "setup.sh did not end");
    const QString output = QString::fromUtf8(script.readAll());
    qInfo("terminal:\n%s",
          qPrintable(output.trimmed().isEmpty() ? QStringLiteral("(nothing)") : output.trimmed()));

    QCOMPARE(logOf(row), expectedLog);
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), exitCode);
    for (const QString &words : std::as_const(said))
        QVERIFY2(output.contains(words), qPrintable(QStringLiteral("did not say \"%1\"").arg(words)));
    QFile left(apt + QStringLiteral("/sources.list.d/zentrova-trixie-backports.sources"));
    QCOMPARE(left.exists(), !sourceLeft.isEmpty());
    if (!sourceLeft.isEmpty()) {
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(left.readAll()), sourceLeft);
    }
}

// The README's run command from a user's account, to the real program's pages: the
// renderers run under the sandbox's seccomp filter.
void TestSetup::runStartsTheRealProgramSandboxed()
{
    QString fault;
    const QString why = SandboxCheck::unavailable(m_account, &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    FakeTwitch site;
    QString error;
    QVERIFY2(site.start(&error), qPrintable(error));

    // What the build would leave, readable by the user.
    QTemporaryDir built;
    QFile::setPermissions(built.path(), executable);
    const QString program = ProgramRun::copyInto(built.path(), QStringLiteral(ZENTROVA_BINARY));
    QVERIFY(!program.isEmpty());
    QVERIFY(QFile::setPermissions(program, executable));

    Row row = prepare(Who::User, Sudo::Absent, program);
    QVERIFY2(row.ready, "could not prepare the checkout and its stand-ins");
    row.env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString::fromUtf8(site.chromiumFlags()));
    QVERIFY(runScript(row, Who::User, QStringLiteral("run"), &m_program));
    // The script becomes the program.
    const qint64 pid = m_program.processId();
    QVERIFY2(site.waitForTarget(QStringLiteral("/")), "the home page was never asked for");
    QCOMPARE(logOf(row),
             (QStringList {QStringLiteral("cmake -S [user]"),
                           QStringLiteral("cmake --build --target zentrova [user]")}));
    const QString unconfined = SandboxCheck::unconfinedRenderers(pid);
    QVERIFY2(unconfined.isEmpty(), qPrintable(unconfined));

    QVERIFY2(SandboxCheck::closeOnSway(pid), "sway never showed a window of the program to close");
    QVERIFY2(m_program.waitForFinished(20000), "the program did not exit after a close request");
    const QString output = QString::fromUtf8(m_program.readAll());
    qInfo("terminal:\n%s", qPrintable(output.trimmed()));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY2(!output.contains(QStringLiteral("sandbox is off")), qPrintable(output));
    QCOMPARE(ownerOf(row.checkout + QStringLiteral("/build/app/zentrova.ini")), m_account.uid());
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
