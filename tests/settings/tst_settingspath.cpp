/*
 * Checks settingsPathFor() against a table of program paths and the settings paths expected from
 * them. path_data() fills the rows, and QtTest runs path() once for each; the rows are plain
 * strings, and the test creates no files.
 */
#include "settingspath.h"

#include <QtTest>

class TestSettingsPath : public QObject
{
    Q_OBJECT

private slots:
    void path_data();
    void path();
};

void TestSettingsPath::path_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("settings");

    QTest::newRow("no extension") << "/opt/x/zentrova"
                                  << "/opt/x/zentrova.ini";
    QTest::newRow("exe") << "C:/Tools/Zentrova.exe"
                         << "C:/Tools/Zentrova.ini";
    // Only a dot in the last path component counts: cutting at the last dot of the whole string
    // would give "/a.ini".
    QTest::newRow("dot in a folder name only") << "/a.b/zentrova"
                                               << "/a.b/zentrova.ini";
    QTest::newRow("last dot only") << "/opt/zentrova.bin.exe"
                                   << "/opt/zentrova.bin.ini";
    QTest::newRow("trailing dot") << "/opt/zentrova."
                                  << "/opt/zentrova.ini";
    QTest::newRow("already ini") << "/opt/zentrova.ini"
                                 << "/opt/zentrova.ini";
    // The leading dot counts as the start of an extension, so the whole name gives way and ".ini"
    // remains.
    QTest::newRow("name starting with a dot") << "/opt/.zentrova"
                                              << "/opt/.ini";
    QTest::newRow("relative") << "zentrova"
                              << "zentrova.ini";
    QTest::newRow("Japanese") << "/ホーム/ツール.exe"
                              << "/ホーム/ツール.ini";
}

void TestSettingsPath::path()
{
    QFETCH(QString, executable);
    QFETCH(QString, settings);
    QCOMPARE(settingsPathFor(executable), settings);
}

QTEST_GUILESS_MAIN(TestSettingsPath)
#include "tst_settingspath.moc"
