// setup.sh and the desktop's input methods: which Qt 6 module it installs for each one
// found on the machine, and what it tells a user whose uim has none. Each row runs the
// real script (`packages`, which only installs) on a copy of it, with the package tools
// as stand-ins that know the row's installed and available packages.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#ifndef ZENTROVA_SETUP_SCRIPT
#error ZENTROVA_SETUP_SCRIPT must name setup.sh
#endif
#ifndef ZENTROVA_SETUP_MIRROR
#error ZENTROVA_SETUP_MIRROR must name the file setup.sh takes its mirror function from
#endif

namespace {

// Installed: the row's STUB_INSTALLED names, and every build package (STUB_ALL_BUT, a
// list of those not installed, is all the other packages); the engine is from backports.
const char dpkgQueryStub[] = R"(#!/bin/bash
name=${!#}
case "$*" in
*'${Version}'*) printf '6.10.2+dfsg-3~bpo13+1'; exit 0 ;;
*'${source:Package}'*) exit 0 ;;
esac
for p in ${STUB_INSTALLED:-}; do [ "$p" = "$name" ] && { printf 'install ok installed'; exit 0; }; done
case " fcitx5 fcitx5-anthy fcitx5-frontend-qt6 uim uim-qt6-immodule ibus dbus-daemon " in
*" $name "*) exit 1 ;;
esac
printf 'install ok installed'
)";
// Only appends its arguments to STUB_LOG and installs nothing, so the dpkg-query stub gives the
// same answers before and after a call. A call with `install -y uim-qt6-immodule` leaves the line
// `apt-get install -y uim-qt6-immodule`, which modules() later looks for.
const char aptGetStub[] = R"(#!/bin/bash
echo "apt-get $*" >> "$STUB_LOG"
)";
// The release's package lists: what STUB_AVAILABLE names.
const char aptCacheStub[] = R"(#!/bin/bash
for p in ${STUB_AVAILABLE:-}; do [ "$p" = "${!#}" ] && { echo "Package: $p"; exit 0; }; done
exit 100
)";

// False if the file can't be opened, if fewer bytes than given were written, or if the mode can't
// be set. The owner's execute bit is what lets bash run the stubs as commands found through PATH;
// .xinputrc gets it too, being written the same way.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Empty parts are dropped, so an empty text gives an empty list, not a list with one empty name.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test calls modules_data() first to fill the table, then modules() once for each row. Each run
// has its own directory and process, so no row sees another's log or home.
class TestSetupInputMethods : public QObject
{
    Q_OBJECT

private slots:
    void modules_data();
    void modules();
};

void TestSetupInputMethods::modules_data()
{
    // The rows depend on this order: each << chain fills the columns from left to right, and
    // QFETCH in modules() asks for them by name and type. A row that expects no package therefore
    // needs QStringList(), not "".
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("xinputrc");
    QTest::addColumn<QString>("qtImModule");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("toldUimHasNone");

    const QString both = QStringLiteral("fcitx5-frontend-qt6 uim-qt6-immodule");
    QTest::newRow("fcitx5 without its module") << "run"
                                               << "fcitx5" << both << ""
                                               << "" << words("fcitx5-frontend-qt6") << false;
    QTest::newRow("fcitx5 with its module") << "run"
                                            << "fcitx5 fcitx5-frontend-qt6" << both << ""
                                            << "" << QStringList() << false;
    QTest::newRow("ibus needs none") << "run"
                                     << "ibus" << both << ""
                                     << "ibus" << QStringList() << false;
    QTest::newRow("uim where it has a module (Debian 13)") << "run"
                                                           << "uim" << both << "run_im uim"
                                                           << "uim" << words("uim-qt6-immodule") << false;
    // With uim-qt6-immodule left out of the available packages, the apt-cache stub exits 100 for
    // it. The installed packages are the same as in the Debian 13 row, but here the message is
    // expected in place of an install.
    QTest::newRow("uim chosen in im-config, none (Debian 12)") << "run"
                                                               << "uim"
                                                               << "fcitx5-frontend-qt6"
                                                               << "run_im uim"
                                                               << "" << QStringList() << true;
    QTest::newRow("uim in QT_IM_MODULE, none (Debian 12)") << "run"
                                                           << "uim"
                                                           << "fcitx5-frontend-qt6"
                                                           << ""
                                                           << "uim" << QStringList() << true;
    QTest::newRow("uim installed, fcitx5 chosen (Debian 12)") << "run"
                                                              << "uim fcitx5 fcitx5-frontend-qt6"
                                                              << "fcitx5-frontend-qt6"
                                                              << "run_im fcitx5"
                                                              << "fcitx" << QStringList() << false;
    // With nothing in STUB_INSTALLED, the dpkg-query stub exits 1 for all the packages in its own
    // list, so the input method itself counts as missing and not just its module.
    QTest::newRow("tests bring fcitx5, and its module")
        << "test"
        << "" << both << ""
        << "" << words("fcitx5 fcitx5-anthy dbus-daemon fcitx5-frontend-qt6") << false;
}

void TestSetupInputMethods::modules()
{
    QFETCH(QString, mode);
    QFETCH(QString, installed);
    QFETCH(QString, available);
    QFETCH(QString, xinputrc);
    QFETCH(QString, qtImModule);
    QFETCH(QStringList, added);
    QFETCH(bool, toldUimHasNone);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir base(dir.path());
    const QString stubs = base.filePath(QStringLiteral("stubs"));
    const QString home = base.filePath(QStringLiteral("home"));
    const QString log = base.filePath(QStringLiteral("log"));
    QVERIFY(QDir().mkpath(stubs) && QDir().mkpath(home) &&
            QDir().mkpath(base.filePath(QStringLiteral("checkout/tools"))));
    QVERIFY(QFile::copy(QStringLiteral(ZENTROVA_SETUP_SCRIPT),
                        base.filePath(QStringLiteral("checkout/setup.sh"))));
    QVERIFY(QFile::copy(QStringLiteral(ZENTROVA_SETUP_MIRROR),
                        base.filePath(QStringLiteral("checkout/tools/debian-mirror.sh"))));
    QVERIFY(writeFile(stubs + QStringLiteral("/dpkg-query"), dpkgQueryStub));
    QVERIFY(writeFile(stubs + QStringLiteral("/apt-get"), aptGetStub));
    QVERIFY(writeFile(stubs + QStringLiteral("/apt-cache"), aptCacheStub));
    // Without sudo: a user is told the root command, root installs through apt-get.
    if (!xinputrc.isEmpty())
        QVERIFY(writeFile(home + QStringLiteral("/.xinputrc"), xinputrc.toUtf8() + "\n"));

    // Starts empty rather than from the system environment, so that a QT_IM_MODULE set on the
    // desktop running the test can't reach the script and change a row's result.
    QProcessEnvironment env;
    // The stubs come first so that their dpkg-query, apt-get and apt-cache win over the real ones;
    // the other directories supply the ordinary tools.
    env.insert(QStringLiteral("PATH"), stubs + QStringLiteral(":/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("STUB_LOG"), log);
    env.insert(QStringLiteral("STUB_INSTALLED"), installed);
    env.insert(QStringLiteral("STUB_AVAILABLE"), available);
    env.insert(QStringLiteral("ZENTROVA_BACKPORTS"), QStringLiteral("no"));
    // An empty column leaves the variable unset, which a script can tell from one set to an empty
    // value.
    if (!qtImModule.isEmpty())
        env.insert(QStringLiteral("QT_IM_MODULE"), qtImModule);
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("/bin/bash"),
                 {base.filePath(QStringLiteral("checkout/setup.sh")), QStringLiteral("packages"), mode});
    QVERIFY(script.waitForFinished(60000));
    const QString output = QString::fromUtf8(script.readAll());
    QFile logFile(log);
    // The log exists only if the apt-get stub ran. When it can't be opened its part is empty, and
    // the printed output is searched alone.
    const QString installs =
        (logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString()) + output;

    // What it installs, root through apt-get, a user in the command it gives.
    QString asked;
    // The last matching line wins, and the output comes after the log. If none matches, asked
    // stays empty, no name is found in it, and a row that expects no package passes the check
    // below.
    for (const QString &line : installs.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("apt-get install -y")))
            asked = line;
    }
    // Whole words are compared, since a plain search for fcitx5 would also hit
    // fcitx5-frontend-qt6. Quotes separate words too: in 'apt-get install -y fcitx5' the last word
    // would otherwise keep its closing quote and not match.
    const QStringList askedWords = asked.split(QRegularExpression(QStringLiteral("[\\s']+")));
    // Checked both ways: a name must be there if the row expects it and absent if not, so an
    // unwanted package fails the row just as a missing one does.
    for (const QString &name : {QStringLiteral("fcitx5-frontend-qt6"), QStringLiteral("uim-qt6-immodule"),
                                QStringLiteral("fcitx5"), QStringLiteral("fcitx5-anthy")})
        QVERIFY2(askedWords.contains(name) == added.contains(name),
                 qPrintable(name + QLatin1String(": ") + output));
    // One line says what was added and why.
    for (const QString &name : added) {
        // Picks out the Qt modules: fcitx5-frontend-qt6 ends in -qt6 and uim-qt6-immodule in
        // -immodule, while fcitx5, fcitx5-anthy and dbus-daemon match neither and need no such
        // line.
        if (name.endsWith(QLatin1String("-qt6")) || name.endsWith(QLatin1String("-immodule")))
            QVERIFY2(output.contains(QStringLiteral("setup: adding %1: ").arg(name)), qPrintable(output));
    }
    QCOMPARE(output.contains(QLatin1String("no Qt 6 module for uim")), toldUimHasNone);
    if (toldUimHasNone) {
        for (const char *advice : {"ibus or fcitx5", "Mozc or Anthy"})
            QVERIFY2(output.contains(QLatin1String(advice)), qPrintable(output));
    }
}

QTEST_GUILESS_MAIN(TestSetupInputMethods)
#include "tst_setupinputmethods.moc"
