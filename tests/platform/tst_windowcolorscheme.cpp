// The program's widgets in light or dark, switched while they are on screen: the
// application's palette, and the colours style sheets take from it.
#include "windowcolorscheme.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using ColorSchemeChoice::Scheme;

Q_DECLARE_METATYPE(Scheme)

class TestWindowColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void switches_data();
    void switches();
};

namespace {
bool darkColor(const QColor &color)
{
    return color.lightness() < 128;
}
} // namespace

void TestWindowColorScheme::switches_data()
{
    QTest::addColumn<Scheme>("first");
    QTest::addColumn<Scheme>("then");
    QTest::newRow("light, then dark") << Scheme::Light << Scheme::Dark;
    QTest::newRow("dark, then light") << Scheme::Dark << Scheme::Light;
}

void TestWindowColorScheme::switches()
{
    QFETCH(Scheme, first);
    QFETCH(Scheme, then);
    WindowColorScheme::apply(first);
    QCOMPARE(ColorSchemeChoice::isDark(QApplication::palette()), first == Scheme::Dark);
    // A box drawn by its style sheet in the palette's colours, as the ID row's frame and
    // the link bubble are.
    QLabel box;
    box.setStyleSheet(QStringLiteral("QLabel { background: palette(window); color: palette(window-text); }"));
    box.resize(40, 40);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(darkColor(box.grab().toImage().pixelColor(20, 20)), first == Scheme::Dark);

    WindowColorScheme::apply(then);
    QCOMPARE(ColorSchemeChoice::isDark(QApplication::palette()), then == Scheme::Dark);
    QTRY_COMPARE(darkColor(box.palette().color(QPalette::Window)), then == Scheme::Dark);
    QCOMPARE(darkColor(box.grab().toImage().pixelColor(20, 20)), then == Scheme::Dark);
}

QTEST_MAIN(TestWindowColorScheme)
#include "tst_windowcolorscheme.moc"
