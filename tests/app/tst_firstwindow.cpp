// The first main window comes before the engine: it is on screen, drawn, with the focus
// in the ID entry, before the engine's profile (whose making starts the engine) exists.
// Watched in the program's own order of events, with the real engine against a fake
// Twitch on loopback.
#include "browserprofile.h"
#include "enginetestmain.h"
#include "mainwindows.h"
#include "sitemarker.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWindow>

namespace {

// Notes which of the window's parts have been painted, when the entry first gets the
// focus, and when the browser profile gains its first part after that (the engine's
// profile, as it is made: which one it is can only be told once it is whole), as the
// events arrive.
class FirstEvents : public QObject
{
public:
    QSet<QString> painted;
    std::function<void()> onEntryFocused;
    QObject *profile = nullptr;
    QPointer<QObject> profilePart;
    std::function<void()> onProfilePart;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && watched == profile && onProfilePart) {
            profilePart = static_cast<QChildEvent *>(event)->child();
            std::exchange(onProfilePart, nullptr)();
        }
        if (event->type() == QEvent::Paint && !watched->objectName().isEmpty())
            painted.insert(watched->objectName());
        if (event->type() == QEvent::FocusIn && watched->objectName() == QLatin1String("twlist") &&
            onEntryFocused)
            std::exchange(onEntryFocused, nullptr)();
        return false;
    }
};

} // namespace

class TestFirstWindow : public QObject
{
    Q_OBJECT

public:
    explicit TestFirstWindow(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void windowComesBeforeTheEngine();

private:
    FakeTwitch *m_site;
};

void TestFirstWindow::windowComesBeforeTheEngine()
{
    BrowserProfile *profile = engineTestProfile();
    const auto hasEngine = [profile] { return profile->findChild<QWebEngineProfile *>() != nullptr; };
    QVERIFY(!hasEngine());
    FirstEvents events;
    events.profile = profile;
    qApp->installEventFilter(&events);
    MainWindows windows(profile, engineTestReaper());

    struct AtEngine {
        bool seen = false;
        bool exposed = false;
        QWidget *focus = nullptr;
        QSet<QString> painted;
    } atEngine;
    Tmain *window = nullptr;
    events.onProfilePart = [&] {
        atEngine.seen = true;
        atEngine.exposed = window && window->windowHandle() && window->windowHandle()->isExposed();
        atEngine.focus = QApplication::focusWidget();
        atEngine.painted = events.painted;
    };
    // The user types an ID and presses Enter the moment the entry has the focus.
    bool typedBeforeEngine = false;
    events.onEntryFocused = [&] {
        QTimer::singleShot(0, this, [&] {
            typedBeforeEngine = !hasEngine();
            QTest::keyClicks(window->twlist, QStringLiteral("early"));
            QTest::keyClick(window->twlist, Qt::Key_Return);
        });
    };

    window = windows.openFirst(LaunchShow::Normal);
    QVERIFY(window);
    QVERIFY(m_site->waitForTarget(QStringLiteral("/early/clips?filter=clips&range=all")));
    qApp->removeEventFilter(&events);

    QVERIFY2(atEngine.seen, "the engine's profile was never made");
    QVERIFY2(qobject_cast<QWebEngineProfile *>(events.profilePart),
             "the browser profile's first new part was not the engine's profile");
    QVERIFY2(atEngine.exposed, "the engine started before the window was on screen");
    QVERIFY2(atEngine.focus == window->twlist, "the engine started before the entry had the focus");
    for (const char *part : {"GroupBox1", "twlist", "Button1", "Button2", "twview"}) {
        QVERIFY2(
            atEngine.painted.contains(QLatin1String(part)),
            qPrintable(QStringLiteral("the engine started before %1 was painted").arg(QLatin1String(part))));
    }
    // An Open before the browser was ready: its page is shown, not the home page.
    QVERIFY2(typedBeforeEngine,
             "the engine started before the keys typed at the entry's first focus were handled");
    QVERIFY2(passMarker(profile->engineProfile(), m_site), "the marker page did not come back");
    QVERIFY(!m_site->hasTarget(QStringLiteral("/")));
    QCOMPARE(window->twview->state(), TEdgeBrowser::State::Ready);
}

ZENTROVA_ENGINE_TEST_MAIN(TestFirstWindow)
#include "tst_firstwindow.moc"
