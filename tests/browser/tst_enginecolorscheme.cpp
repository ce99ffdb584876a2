// The scheme pages start with on engines that take none from Qt: Blink's setting among
// the engine's switches, beside whatever the environment already gives it.
#include "enginecolorscheme.h"

#include <QtTest>

using ColorSchemeChoice::Scheme;

// Lets Scheme be a column type for addColumn and QFETCH; the macro specialises a Qt template, so
// it stands at global scope.
Q_DECLARE_METATYPE(Scheme)

class TestEngineColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void followsQt_data();
    void followsQt();
    void withScheme_data();
    void withScheme();
};

// The input is the engine's Chromium version, not Qt's. The answer must turn from no to yes
// somewhere after 112.0.5615.213 and by 118.0.5993.220; no row pins the versions between.
void TestEngineColorScheme::followsQt_data()
{
    QTest::addColumn<QByteArray>("chromium");
    QTest::addColumn<bool>("follows");
    QTest::newRow("Qt WebEngine 6.4 (Debian 12)") << QByteArray("102.0.5005.177") << false;
    QTest::newRow("Qt WebEngine 6.6") << QByteArray("112.0.5615.213") << false;
    QTest::newRow("Qt WebEngine 6.7") << QByteArray("118.0.5993.220") << true;
    QTest::newRow("Qt WebEngine 6.10 (Debian 13's backports)") << QByteArray("134.0.6998.208") << true;
}

void TestEngineColorScheme::followsQt()
{
    QFETCH(QByteArray, chromium);
    QFETCH(bool, follows);
    QCOMPARE(EngineColorScheme::followsQt(chromium), follows);
}

void TestEngineColorScheme::withScheme_data()
{
    QTest::addColumn<QByteArray>("switches");
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<QByteArray>("expected");
    // With no switches to start from, the result has no leading space.
    QTest::newRow("none, dark") << QByteArray() << Scheme::Dark
                                << QByteArray("--blink-settings=preferredColorScheme=0");
    QTest::newRow("none, light") << QByteArray() << Scheme::Light
                                 << QByteArray("--blink-settings=preferredColorScheme=1");
    // Without a --blink-settings to join, the new switch goes last, after one space.
    QTest::newRow("others kept") << QByteArray("--ignore-certificate-errors --disable-gpu") << Scheme::Dark
                                 << QByteArray("--ignore-certificate-errors --disable-gpu "
                                               "--blink-settings=preferredColorScheme=0");
    // Joined by a comma inside the switch already there: Chromium keeps only the last value of a
    // repeated switch, so a second one would lose imagesEnabled=false.
    QTest::newRow("the user's Blink settings kept")
        << QByteArray("--blink-settings=imagesEnabled=false --disable-gpu") << Scheme::Dark
        << QByteArray("--blink-settings=imagesEnabled=false,preferredColorScheme=0 --disable-gpu");
    // Dark would be 0, yet the 1 already given comes back unchanged.
    QTest::newRow("the user's own scheme wins")
        << QByteArray("--blink-settings=preferredColorScheme=1") << Scheme::Dark
        << QByteArray("--blink-settings=preferredColorScheme=1");
}

// Compares whole byte strings, so the order and spacing of the switches count too.
void TestEngineColorScheme::withScheme()
{
    QFETCH(QByteArray, switches);
    QFETCH(Scheme, scheme);
    QFETCH(QByteArray, expected);
    QCOMPARE(EngineColorScheme::withScheme(switches, scheme), expected);
}

QTEST_GUILESS_MAIN(TestEngineColorScheme)
#include "tst_enginecolorscheme.moc"
