// Light or dark from what the desktop says: the decision alone, the program's palettes,
// the portal's answers as they come over the bus, and the desktop's answer following a
// portal on a private session bus. No window.
#include "colorschemechoice.h"
#include "colorschemeportal.h"
#include "desktopcolorscheme.h"
#include "fakeportal.h"
#include "privatesessionbus.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using ColorSchemeChoice::PlatformAnswer;
using ColorSchemeChoice::PortalValue;
using ColorSchemeChoice::Scheme;

// Tests the choice of light or dark from the inside out: first the plain decision and the
// palettes, then the unpacking of a portal's answer, and last a DesktopColorScheme that listens to
// a FakePortal. The private bus is started once, before the first case, and shared by the rows of
// followsPortal. Those rows and noBus change the environment of the whole process, so each sets
// the variables it needs before it creates its DesktopColorScheme.
Q_DECLARE_METATYPE(PlatformAnswer)
Q_DECLARE_METATYPE(PortalValue)
Q_DECLARE_METATYPE(Scheme)
Q_DECLARE_METATYPE(QPalette::ColorRole)
Q_DECLARE_METATYPE(FakePortal::ReadReply)

class TestColorSchemeChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decide_data();
    void decide();
    void palettes_data();
    void palettes();
    void portalAnswer_data();
    void portalAnswer();
    void followsPortal_data();
    void followsPortal();
    void noBus();

private:
    // Declared before the bus so that it is destroyed after it: the bus is started with this
    // directory's path.
    QTemporaryDir m_dir;
    PrivateSessionBus m_bus;
};

namespace {
// No answer from a portal at all, where PortalValue(0) is a portal that answers "no preference".
const PortalValue noPortal;

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is made linear first, then weighted. The weights add up to
    // 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The 0.05 on both sides keeps black from dividing by zero and caps the ratio: white on black
    // is 1.05 / 0.05 = 21.
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // The lighter colour goes on top whichever argument it was, so the result is at least 1 and
    // the order of back and front does not matter.
    return la > lb ? la / lb : lb / la;
}
} // namespace

void TestColorSchemeChoice::initTestCase()
{
    // The bus gets its path from this directory, so the directory is checked first. If either
    // check fails here, Qt Test runs none of the test functions.
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_bus.start(m_dir.path(), &error), qPrintable(error));
}

void TestColorSchemeChoice::decide_data()
{
    QTest::addColumn<PortalValue>("portal");
    QTest::addColumn<PlatformAnswer>("platform");
    QTest::addColumn<Scheme>("expected");
    QTest::newRow("nothing anywhere") << noPortal << PlatformAnswer::Unknown << Scheme::Light;
    QTest::newRow("a light platform") << noPortal << PlatformAnswer::Light << Scheme::Light;
    QTest::newRow("KDE's or GTK's dark palette") << noPortal << PlatformAnswer::Dark << Scheme::Dark;
    // With 0 the platform decides, as the two rows for it show: light stays light and dark stays
    // dark.
    QTest::newRow("portal: no preference, light platform")
        << PortalValue(0) << PlatformAnswer::Light << Scheme::Light;
    QTest::newRow("portal: no preference, dark platform")
        << PortalValue(0) << PlatformAnswer::Dark << Scheme::Dark;
    QTest::newRow("portal: dark") << PortalValue(1) << PlatformAnswer::Unknown << Scheme::Dark;
    QTest::newRow("portal: dark over a light platform")
        << PortalValue(1) << PlatformAnswer::Light << Scheme::Dark;
    QTest::newRow("portal: light") << PortalValue(2) << PlatformAnswer::Unknown << Scheme::Light;
    QTest::newRow("portal: light over a dark platform")
        << PortalValue(2) << PlatformAnswer::Dark << Scheme::Light;
    // An unknown number counts like no preference. The platform is dark here because a light one
    // could not tell this apart from the fallback to light.
    QTest::newRow("portal: a value it doesn't define")
        << PortalValue(7) << PlatformAnswer::Dark << Scheme::Dark;
}

void TestColorSchemeChoice::decide()
{
    QFETCH(PortalValue, portal);
    QFETCH(PlatformAnswer, platform);
    QFETCH(Scheme, expected);
    QCOMPARE(ColorSchemeChoice::decide(portal, platform), expected);
}

void TestColorSchemeChoice::palettes_data()
{
    QTest::addColumn<QPalette::ColorRole>("back");
    QTest::addColumn<QPalette::ColorRole>("front");
    QTest::addColumn<double>("least");
    // Text as WCAG's AA asks of it; a selection and what is disabled a little less.
    QTest::newRow("window") << QPalette::Window << QPalette::WindowText << 4.5;
    QTest::newRow("field") << QPalette::Base << QPalette::Text << 4.5;
    QTest::newRow("alternate rows") << QPalette::AlternateBase << QPalette::Text << 4.5;
    QTest::newRow("button") << QPalette::Button << QPalette::ButtonText << 4.5;
    QTest::newRow("notice") << QPalette::ToolTipBase << QPalette::ToolTipText << 4.5;
    QTest::newRow("link") << QPalette::Base << QPalette::Link << 4.5;
    QTest::newRow("selection") << QPalette::Highlight << QPalette::HighlightedText << 3.0;
    QTest::newRow("placeholder") << QPalette::Base << QPalette::PlaceholderText << 3.0;
    // A frame is a line and not text, so it only has to stand out a little from the window.
    QTest::newRow("frame") << QPalette::Window << QPalette::Mid << 1.3;
}

void TestColorSchemeChoice::palettes()
{
    QFETCH(QPalette::ColorRole, back);
    QFETCH(QPalette::ColorRole, front);
    QFETCH(double, least);
    const QPalette dark = ColorSchemeChoice::darkPalette();
    const QPalette light = ColorSchemeChoice::lightPalette();
    QVERIFY(ColorSchemeChoice::isDark(dark));
    QVERIFY(!ColorSchemeChoice::isDark(light));
    // Both palettes must reach the same limit for each pair. The colours are read from the
    // palette's current group, so the disabled ones need the separate check below.
    for (const QPalette &palette : {dark, light}) {
        const double ratio = contrast(palette.color(back), palette.color(front));
        QVERIFY2(ratio >= least,
                 qPrintable(QStringLiteral("%1 on %2: %3")
                                .arg(palette.color(front).name(), palette.color(back).name())
                                .arg(ratio)));
    }
    const double disabled = contrast(dark.color(QPalette::Disabled, QPalette::WindowText),
                                     dark.color(QPalette::Disabled, QPalette::Window));
    QVERIFY2(disabled >= 2.0, qPrintable(QString::number(disabled)));
}

void TestColorSchemeChoice::portalAnswer_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<PortalValue>("expected");
    // Unsigned on purpose: the type counts as well as the number, as the row with a signed 1
    // shows.
    const QVariant dark = QVariant::fromValue(1u);
    QTest::newRow("a number") << dark << PortalValue(1);
    QTest::newRow("in a variant (ReadOne, Read today)")
        << QVariant::fromValue(QDBusVariant(dark)) << PortalValue(1);
    // Both wrappings have to come off before the 2 can be read.
    QTest::newRow("in a variant in a variant (older Read)")
        << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)))))
        << PortalValue(2);
    // The number would mean dark, but an int is not the unsigned type expected, so it counts as no
    // answer.
    QTest::newRow("a signed number") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1))) << noPortal;
    QTest::newRow("a string") << QVariant::fromValue(QDBusVariant(QStringLiteral("prefer-dark"))) << noPortal;
    QTest::newRow("nothing") << QVariant() << noPortal;
}

void TestColorSchemeChoice::portalAnswer()
{
    QFETCH(QVariant, answer);
    QFETCH(PortalValue, expected);
    QCOMPARE(ColorSchemePortal::valueOf(answer), expected);
}

void TestColorSchemeChoice::followsPortal_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<FakePortal::ReadReply>("readReply");
    QTest::addColumn<Scheme>("atStart");
    QTest::addColumn<uint>("then");
    QTest::addColumn<Scheme>("after");
    QTest::newRow("dark, then light")
        << 1u << FakePortal::ReadReply::Variant << Scheme::Dark << 2u << Scheme::Light;
    QTest::newRow("light, then dark")
        << 2u << FakePortal::ReadReply::Variant << Scheme::Light << 1u << Scheme::Dark;
    QTest::newRow("no preference, then dark")
        << 0u << FakePortal::ReadReply::Variant << Scheme::Light << 1u << Scheme::Dark;
    // Light afterwards because "no preference" hands the decision to the platform, which says
    // light in this test. On a dark platform this row would end dark.
    QTest::newRow("dark, then no preference")
        << 1u << FakePortal::ReadReply::Variant << Scheme::Dark << 0u << Scheme::Light;
    QTest::newRow("an older portal: dark, then light")
        << 1u << FakePortal::ReadReply::VariantInVariant << Scheme::Dark << 2u << Scheme::Light;
}

void TestColorSchemeChoice::followsPortal()
{
    QFETCH(uint, first);
    QFETCH(FakePortal::ReadReply, readReply);
    QFETCH(Scheme, atStart);
    QFETCH(uint, then);
    QFETCH(Scheme, after);
    // The program's read at start waits for the answer: the portal answers from a
    // thread of its own, as from a process of its own.
    QThread portalThread;
    FakePortal portal;
    portal.moveToThread(&portalThread);
    portalThread.start();
    // Made after the thread and the portal, so it runs before either is destroyed, also when a
    // failed check returns early. Destroying a QThread that still runs aborts the program. The
    // desktop object below is made later still and is gone before the portal stops answering.
    const auto stopThread = qScopeGuard([&] {
        portalThread.quit();
        portalThread.wait();
    });
    QString error;
    QVERIFY2(portal.start(m_bus.address(), first, readReply, &error), qPrintable(error));
    // Has to come before the DesktopColorScheme, which reads the portal at its start and must find
    // this bus instead of the desktop's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    // Offscreen, Qt's platform says light.
    QCOMPARE(DesktopColorScheme::platformAnswer(), PlatformAnswer::Light);
    DesktopColorScheme desktop;
    QCOMPARE(desktop.scheme(), atStart);
    // The portal is new in each row, so this counts the reads of this one object: asking for the
    // scheme again must not go back to the bus.
    QCOMPARE(portal.reads(), 1);
    // Set up after the first read, so it records only what setColorScheme brings about.
    QSignalSpy changed(&desktop, &DesktopColorScheme::schemeChanged);
    portal.setColorScheme(then);
    // The change comes over the bus from another thread, so the test keeps handling events until
    // it arrives. Only then is the number of signals worth checking.
    QTRY_COMPARE(desktop.scheme(), after);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.constFirst().constFirst().value<Scheme>(), after);
}

void TestColorSchemeChoice::noBus()
{
    // No bus in the environment: nothing is asked, nothing is started, light it is.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address, D-Bus clients may look for a socket named "bus" in this directory. One
    // that does not exist closes that way as well.
    qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("nothing-here")).toUtf8());
    DesktopColorScheme desktop;
    QCOMPARE(desktop.scheme(), Scheme::Light);
}

// A full application object is needed here, since followsPortal asks Qt's platform for its answer.
QTEST_MAIN(TestColorSchemeChoice)
#include "tst_colorschemechoice.moc"
