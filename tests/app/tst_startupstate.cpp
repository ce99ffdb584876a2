// The first showing of the main window as the launcher asked: normal, maximised, or
// minimised without taking the focus from the window that has it.
#include "startupstate.h"
#include "windowmanagermarker.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestStartupState : public QObject
{
    Q_OBJECT

private slots:
    void showsAsAsked_data();
    void showsAsAsked();
};

void TestStartupState::showsAsAsked_data()
{
    QTest::addColumn<LaunchShow>("how");
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<bool>("takesFocus");
    QTest::newRow("normal") << LaunchShow::Normal << Qt::WindowNoState << true;
    QTest::newRow("maximised") << LaunchShow::Maximized << Qt::WindowMaximized << true;
    QTest::newRow("minimised without activation")
        << LaunchShow::MinimizedWithoutActivation << Qt::WindowMinimized << false;
}

void TestStartupState::showsAsAsked()
{
    QFETCH(LaunchShow, how);
    QFETCH(Qt::WindowState, state);
    QFETCH(bool, takesFocus);

    // Another window has the focus, as the launcher's would.
    QWidget other;
    other.setWindowTitle(QStringLiteral("launcher"));
    other.resize(200, 100);
    other.show();
    QVERIFY(EventWait::windowActive(&other));

    QWidget window;
    window.resize(400, 300);
    showAs(&window, how);
    QVERIFY(window.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(window.windowState(), Qt::WindowStates(state), 10000);
    if (takesFocus) {
        QVERIFY(EventWait::windowActive(&window));
    } else {
        QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
        // Only once the window manager has dealt with everything asked so far, and the
        // test has seen the outcome, does a focus steal show.
        QVERIFY(passWindowManagerMarker());
        QCOMPARE(QApplication::activeWindow(), &other);
        QVERIFY(!window.isActiveWindow());
    }
}

QTEST_MAIN(TestStartupState)
#include "tst_startupstate.moc"
