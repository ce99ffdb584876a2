// The permission bar in the application's notice colours, also after the application's
// palette changes (the desktop turned light or dark while the program runs).
#include "colorschemechoice.h"
#include "permissionbar.h"

#include <QApplication>
#include <QtTest>

class TestPermissionBar : public QObject
{
    Q_OBJECT

private slots:
    void followsApplicationPalette_data();
    void followsApplicationPalette();
};

void TestPermissionBar::followsApplicationPalette_data()
{
    QTest::addColumn<QPalette>("first");
    QTest::addColumn<QPalette>("then");
    QTest::newRow("light, then dark")
        << ColorSchemeChoice::lightPalette() << ColorSchemeChoice::darkPalette();
    QTest::newRow("dark, then light")
        << ColorSchemeChoice::darkPalette() << ColorSchemeChoice::lightPalette();
}

void TestPermissionBar::followsApplicationPalette()
{
    QFETCH(QPalette, first);
    QFETCH(QPalette, then);
    QApplication::setPalette(first);
    QWidget window;
    auto *bar = new PermissionBar(&window);
    window.show();
    QCOMPARE(bar->palette().color(QPalette::Window), first.color(QPalette::ToolTipBase));
    QCOMPARE(bar->palette().color(QPalette::WindowText), first.color(QPalette::ToolTipText));
    QApplication::setPalette(then);
    // The windows take a new application palette as they handle the change.
    QTRY_COMPARE(window.palette().color(QPalette::Button), then.color(QPalette::Button));
    QCOMPARE(bar->palette().color(QPalette::Window), then.color(QPalette::ToolTipBase));
    QCOMPARE(bar->palette().color(QPalette::WindowText), then.color(QPalette::ToolTipText));
    QCOMPARE(bar->palette().color(QPalette::Button), then.color(QPalette::Button));
}

QTEST_MAIN(TestPermissionBar)
#include "tst_permissionbar.moc"
