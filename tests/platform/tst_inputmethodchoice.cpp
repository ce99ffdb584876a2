// The input-context plugin the program gives Qt for each desktop: which input method
// runs, what QT_IM_MODULE says, which plugins are installed, on which Qt and platform.
#include "inputmethodchoice.h"

#include <QtTest>

using InputMethodChoice::Choice;
using InputMethodChoice::Framework;
using InputMethodChoice::Platform;
using InputMethodChoice::Situation;

// Describes desktops as rows of a table and checks which input-context plugin
// InputMethodChoice::decide picks for each. A row fills a Situation, and the Choice that comes
// back either leaves things as they are or names a module, with a flag for ibus through the
// portal. The name lookup, hasPlugin, has a table of its own. What runs and what is installed
// comes from the rows, so the results do not depend on the machine's own input method.
Q_DECLARE_METATYPE(Framework)
Q_DECLARE_METATYPE(Platform)

class TestInputMethodChoice : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void pluginNames_data();
    void pluginNames();
};

namespace {
// A null string: QT_IM_MODULE not set at all.
const QString unset;
// Has a plugin for ibus but none for fcitx or uim.
const QStringList qtOnly {QStringLiteral("compose"), QStringLiteral("xim"), QStringLiteral("ibus")};
// Two names for fcitx5, so both "fcitx" and "fcitx5" are found.
const QStringList withFcitx5 = qtOnly + QStringList {QStringLiteral("fcitx"), QStringLiteral("fcitx5")};
const QStringList withUim = qtOnly + QStringList {QStringLiteral("uim")};
// No plugin here reaches ibus or fcitx5.
const QStringList composeOnly {QStringLiteral("compose"), QStringLiteral("xim")};
const QVersionNumber qt64(6, 4, 2);
const QVersionNumber qt68(6, 8, 2);
// The default Choice: the program names no module of its own.
const Choice leave;
const Choice ibus {QStringLiteral("ibus"), false};
// The ibus plugin while fcitx5 is running, which is why the flag is true here and false for ibus
// itself.
const Choice ibusToFcitx5 {QStringLiteral("ibus"), true};
const Choice fcitx5 {QStringLiteral("fcitx5"), false};
} // namespace

void TestInputMethodChoice::decide_data()
{
    QTest::addColumn<Framework>("running");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QVersionNumber>("qt");
    QTest::addColumn<Choice>("expected");

    // As im-config sets it, with the plugin there: the user's choice stands.
    QTest::newRow("ibus, ibus named")
        << Framework::Ibus << "ibus" << qtOnly << Platform::X11 << qt64 << leave;
    QTest::newRow("fcitx5, fcitx named, its plugin there")
        << Framework::Fcitx5 << "fcitx" << withFcitx5 << Platform::X11 << qt64 << leave;
    // A named module that has a plugin stands, even when another input method is running.
    QTest::newRow("fcitx5, ibus named")
        << Framework::Fcitx5 << "ibus" << qtOnly << Platform::X11 << qt64 << leave;
    QTest::newRow("fcitx5, compose named on purpose")
        << Framework::Fcitx5 << "compose" << withFcitx5 << Platform::X11 << qt64 << leave;
    QTest::newRow("fcitx5, uim named, uim's plugin there")
        << Framework::Fcitx5 << "uim" << withUim << Platform::X11 << qt68 << leave;
    // No plugin is called "none", yet it is kept as a wish for no input method, unlike "uim" with
    // the same plugins further down.
    QTest::newRow("ibus, none asked for")
        << Framework::Ibus << "none" << qtOnly << Platform::X11 << qt64 << leave;
    QTest::newRow("ibus, named with parameters")
        << Framework::Ibus << "IBus:x" << qtOnly << Platform::Wayland << qt64 << leave;

    // A name no plugin answers to: Qt would fall back to plain keys.
    QTest::newRow("fcitx5, fcitx named, no fcitx5 plugin")
        << Framework::Fcitx5 << "fcitx" << qtOnly << Platform::X11 << qt64 << ibusToFcitx5;
    // Qt 6.8 on Wayland makes no difference here: the version matters only when no module is
    // named.
    QTest::newRow("fcitx5, fcitx named, no fcitx5 plugin, Wayland")
        << Framework::Fcitx5 << "fcitx" << qtOnly << Platform::Wayland << qt68 << ibusToFcitx5;
    // The plugins there are fcitx5's, none is uim's. The list has ibus too, but fcitx5's own
    // plugin goes first.
    QTest::newRow("fcitx5, uim named, its plugin there")
        << Framework::Fcitx5 << "uim" << withFcitx5 << Platform::X11 << qt64 << fcitx5;
    QTest::newRow("ibus, uim named") << Framework::Ibus << "uim" << qtOnly << Platform::X11 << qt64 << ibus;
    // The "fcitx" plugin is installed, so the name stands although ibus is running. The next row
    // takes that plugin away, and ibus is chosen.
    QTest::newRow("ibus, fcitx named")
        << Framework::Ibus << "fcitx" << withFcitx5 << Platform::X11 << qt64 << leave;
    QTest::newRow("ibus, fcitx named, no fcitx5 plugin")
        << Framework::Ibus << "fcitx" << qtOnly << Platform::X11 << qt64 << ibus;
    // Set but empty is treated like not set: the unset row for ibus on X11 gives the same choice.
    QTest::newRow("ibus, empty") << Framework::Ibus << "" << qtOnly << Platform::X11 << qt64 << ibus;

    // None named: Qt 6.4 on Wayland has no input method then, and X11 never has one.
    QTest::newRow("fcitx5, unset, Wayland, Qt 6.4")
        << Framework::Fcitx5 << unset << withFcitx5 << Platform::Wayland << qt64 << fcitx5;
    QTest::newRow("fcitx5, unset, Wayland, Qt 6.4, no fcitx5 plugin")
        << Framework::Fcitx5 << unset << qtOnly << Platform::Wayland << qt64 << ibusToFcitx5;
    QTest::newRow("ibus, unset, Wayland, Qt 6.4")
        << Framework::Ibus << unset << qtOnly << Platform::Wayland << qt64 << ibus;
    QTest::newRow("ibus, unset, X11") << Framework::Ibus << unset << qtOnly << Platform::X11 << qt68 << ibus;
    QTest::newRow("fcitx5, unset, Wayland, Qt 6.8: text-input v3")
        << Framework::Fcitx5 << unset << withFcitx5 << Platform::Wayland << qt68 << leave;
    // With 6.7.0 the choice is already left to Qt, while the same desktop on 6.4.2 gets ibus.
    QTest::newRow("ibus, unset, Wayland, Qt 6.7")
        << Framework::Ibus << unset << qtOnly << Platform::Wayland << QVersionNumber(6, 7, 0) << leave;

    // Nothing running, or no plugin that could reach it.
    QTest::newRow("nothing running, fcitx named")
        << Framework::None << "fcitx" << qtOnly << Platform::X11 << qt64 << leave;
    QTest::newRow("nothing running, unset, Wayland")
        << Framework::None << unset << withFcitx5 << Platform::Wayland << qt64 << leave;
    // Neither fcitx5's own plugin nor the ibus one is there, so no other name would help and the
    // setting stays.
    QTest::newRow("fcitx5, no plugin for it at all")
        << Framework::Fcitx5 << "fcitx" << composeOnly << Platform::X11 << qt64 << leave;
    QTest::newRow("ibus, no ibus plugin")
        << Framework::Ibus << "uim" << composeOnly << Platform::X11 << qt64 << leave;
}

void TestInputMethodChoice::decide()
{
    QFETCH(Framework, running);
    QFETCH(QString, requested);
    QFETCH(QStringList, plugins);
    QFETCH(Platform, platform);
    QFETCH(QVersionNumber, qt);
    QFETCH(Choice, expected);

    Situation situation;
    situation.running = running;
    situation.requested = requested;
    situation.plugins = plugins;
    situation.platform = platform;
    situation.qt = qt;
    const Choice chosen = InputMethodChoice::decide(situation);
    // Compared field by field, so a failure shows whether the module or the flag is wrong.
    QCOMPARE(chosen.module, expected.module);
    QCOMPARE(chosen.ibusThroughPortal, expected.ibusThroughPortal);
}

void TestInputMethodChoice::pluginNames_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("found");
    // Qt looks the name up in any case, without what follows a colon.
    QTest::newRow("plain") << "fcitx" << true;
    QTest::newRow("upper case") << "FCITX5" << true;
    // Cut at the first colon: "ibus:a:b" is looked up as "ibus".
    QTest::newRow("parameters") << "ibus:a:b" << true;
    QTest::newRow("another") << "uim" << false;
    QTest::newRow("empty") << "" << false;
    // Nothing is left before the colon, so this is an empty name and the "fcitx" after it does not
    // count.
    QTest::newRow("colon only") << ":fcitx" << false;
}

void TestInputMethodChoice::pluginNames()
{
    QFETCH(QString, module);
    QFETCH(bool, found);
    QCOMPARE(InputMethodChoice::hasPlugin(withFcitx5, module), found);
}

QTEST_APPLESS_MAIN(TestInputMethodChoice)
#include "tst_inputmethodchoice.moc"
