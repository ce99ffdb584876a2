// The platform theme the program asks Qt for on each desktop: what the user named, which
// desktop the environment names, on which Qt.
#include "platformthemechoice.h"

#include <QtTest>

using PlatformThemeChoice::Situation;

// Checks how PlatformThemeChoice turns a Situation into the name of a platform theme.
// decide_data() supplies the rows, and decide() copies each one into a Situation and compares the
// answer with gtk or leave. current() covers the step that comes before: filling a Situation from
// environment variables, the arguments and the running Qt. The tests build the environment values
// themselves, so the desktop they run on has no say in the result.
class TestPlatformThemeChoice : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void current();
};

namespace {
const QVersionNumber qt64(6, 4, 2);
const QVersionNumber qt68(6, 8, 2);
const QStringList plain {QStringLiteral("zentrova")};
const QString gtk = QStringLiteral("gtk3");
// Default-constructed and so null. QString compares null and empty as equal, so decide() may
// return either.
const QString leave;
} // namespace

void TestPlatformThemeChoice::decide_data()
{
    QTest::addColumn<QString>("themeAsked");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("kdeSession");
    QTest::addColumn<QVersionNumber>("qt");
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QString>("theme");

    // The baseline: each row below that expects leave changes exactly one of these inputs, so a
    // failure points at the input that was misjudged.
    QTest::newRow("no desktop named") << QString() << plain << QString() << false << qt68 << true << gtk;
    QTest::newRow("sway") << QString() << plain << QStringLiteral("sway") << false << qt68 << true << gtk;
    QTest::newRow("GNOME, where Qt asks for GTK's theme too")
        << QString() << plain << QStringLiteral("ubuntu:GNOME") << false << qt68 << true << gtk;
    // Whitespace alone must not count as a theme the user named, so the result is the baseline's.
    QTest::newRow("a blank theme is none")
        << QStringLiteral(" ") << plain << QString() << false << qt68 << true << gtk;
    QTest::newRow("KDE") << QString() << plain << QStringLiteral("KDE") << false << qt68 << true << leave;
    QTest::newRow("KDE's session name")
        << QString() << plain << QStringLiteral("plasmawayland") << false << qt68 << true << leave;
    // The desktop name is empty here, so the flag alone has to turn gtk into leave.
    QTest::newRow("KDE named only by its session flag")
        << QString() << plain << QString() << true << qt68 << true << leave;
    QTest::newRow("LXQt") << QString() << plain << QStringLiteral("LXQt") << false << qt68 << true << leave;
    QTest::newRow("the user's theme")
        << QStringLiteral("qt6ct") << plain << QString() << false << qt68 << true << leave;
    QTest::newRow("the user's -platformtheme")
        << QString() << (plain + QStringList {QStringLiteral("-platformtheme"), QStringLiteral("kde")})
        << QString() << false << qt68 << true << leave;
    QTest::newRow("the user's --platformtheme")
        << QString() << (plain + QStringList {QStringLiteral("--platformtheme"), QStringLiteral("kde")})
        << QString() << false << qt68 << true << leave;
    QTest::newRow("no portal to follow")
        << QString() << plain << QString() << false << qt68 << false << leave;
    // Rows exist for 6.4.2 and 6.8.2 only; none pins down where between them the answer changes.
    QTest::newRow("Qt 6.4: its pages take no scheme from the theme")
        << QString() << plain << QString() << false << qt64 << true << leave;
}

void TestPlatformThemeChoice::decide()
{
    QFETCH(QString, themeAsked);
    QFETCH(QStringList, arguments);
    QFETCH(QString, desktop);
    QFETCH(bool, kdeSession);
    QFETCH(QVersionNumber, qt);
    QFETCH(bool, portal);
    QFETCH(QString, theme);

    Situation situation;
    situation.themeAsked = themeAsked;
    situation.arguments = arguments;
    situation.desktop = desktop;
    situation.kdeSession = kdeSession;
    situation.qt = qt;
    // The portal's answer goes in as a function, not as a field of Situation, so the row's value
    // replaces a real lookup.
    QCOMPARE(PlatformThemeChoice::decide(situation, [portal] { return portal; }), theme);
}

void TestPlatformThemeChoice::current()
{
    // Qt reads the desktop from XDG_CURRENT_DESKTOP, and from DESKTOP_SESSION without it.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("plasma"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
    Situation situation = PlatformThemeChoice::current(environment, plain);
    QCOMPARE(situation.desktop, QStringLiteral("plasma"));
    QCOMPARE(situation.themeAsked, QStringLiteral("qt6ct"));
    QCOMPARE(situation.arguments, plain);
    // KDE_FULL_SESSION is not set yet. The flag must stay false although the desktop is "plasma":
    // it isn't derived from the name.
    QVERIFY(!situation.kdeSession);
    // qVersion() is the Qt loaded at run time, which can differ from the one compiled against.
    QCOMPARE(situation.qt, QVersionNumber::fromString(QLatin1String(qVersion())));

    // DESKTOP_SESSION is still set to "plasma", so this checks precedence and not just a fallback.
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    situation = PlatformThemeChoice::current(environment, plain);
    QCOMPARE(situation.desktop, QStringLiteral("sway"));
    QVERIFY(situation.kdeSession);
}

QTEST_APPLESS_MAIN(TestPlatformThemeChoice)
#include "tst_platformthemechoice.moc"
