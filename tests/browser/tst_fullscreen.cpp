// A page's fullscreen request (a clip player's button) fills the screen with the page
// alone; Escape or the page leaving fullscreen puts the window back exactly, and the
// browser keeps telling the windowed bounds meanwhile. Real engine, real clip, fake
// Twitch, in a window of the test's own.
#include "browserhostwindow.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "pagescript.h"
#include "screengeometry.h"
#include "tedgebrowser.h"
#include "windowmanagermarker.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWebEngineView>

#include <csignal>
#include <memory>

namespace {
// fullscreen-clip.mp4: ten seconds of H.264 made with
// ffmpeg -f lavfi -i testsrc2=size=320x180:rate=10 -t 10 -c:v libx264 -profile:v baseline
//        -pix_fmt yuv420p -crf 40 -movflags +faststart fullscreen-clip.mp4
const QString fixture = QStringLiteral("/_fixtures/fullscreen-video.html");
// Where the fixture puts its buttons, in page pixels.
const QPoint playButton(80, 220);
const QPoint fullscreenButton(240, 220);
double clipTime(QWebEnginePage *page)
{
    return evaluate(page, QStringLiteral("document.getElementById('clip').currentTime")).toDouble();
}

QRect screenPixels(const QWidget *w)
{
    return ScreenGeometry::toScreenPixels(w->screen()->geometry(), w->screen());
}

QRect availablePixels(const QWidget *w)
{
    return ScreenGeometry::toScreenPixels(w->screen()->availableGeometry(), w->screen());
}
} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT

public:
    explicit TestFullScreen(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();
    void clipFillsTheScreenAndComesBack_data();
    void clipFillsTheScreenAndComesBack();
    void leavingThePageLeavesFullscreen_data();
    void leavingThePageLeavesFullscreen();
    void windowedBoundsWhileFullscreen();

private:
    void click(const QPoint &at);
    TEdgeBrowser *browser() const { return m_window->browser; }
    // The window's own controls, which give the page the whole screen.
    bool controlsHidden() const { return m_window->field->isHidden() && m_window->button->isHidden(); }

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
};

// Every test, and every row, starts from a window of its own, normal, on the fixture
// with the clip playing.
void TestFullScreen::init()
{
    m_site->clear();
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    BrowserHostWindow *w = m_window.get();
    w->show();
    QVERIFY2(EventWait::windowActive(w), "the window did not become active");
    QVERIFY2(EventWait::until([w] { return w->frameGeometry() != w->geometry(); }),
             "the window manager did not frame the window");
    w->browser->Navigate(QStringLiteral("https://www.twitch.tv") + fixture);
    QVERIFY2(m_site->waitForTarget(fixture), "the fixture was not requested");
    QVERIFY2(EventWait::until(
                 [w] {
                     return w->browser->page() &&
                         evaluate(w->browser->page(),
                                  QStringLiteral("(document.getElementById('clip') || {}).readyState"))
                             .toInt() >= 2;
                 },
                 20000),
             "the clip did not load");
    click(playButton);
    // It plays: the clip's clock moves on.
    QVERIFY2(EventWait::until([w] { return clipTime(w->browser->page()) > 0.3; }, 20000),
             "the clip did not play");
}

void TestFullScreen::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

void TestFullScreen::click(const QPoint &at)
{
    QWidget *input = m_window->browser->pane()->view()->focusProxy();
    QVERIFY(input);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
}

void TestFullScreen::clipFillsTheScreenAndComesBack_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("byEscape"); // otherwise the page leaves fullscreen itself

    QTest::newRow("normal, Escape") << false << true;
    QTest::newRow("normal, page leaves") << false << false;
    QTest::newRow("maximised, Escape") << true << true;
    QTest::newRow("maximised, page leaves") << true << false;
}

void TestFullScreen::clipFillsTheScreenAndComesBack()
{
    QFETCH(bool, maximised);
    QFETCH(bool, byEscape);

    BrowserHostWindow *w = m_window.get();
    if (maximised) {
        w->showMaximized();
        // Qt knows the state at once; the window manager's bounds come later.
        ZTRY_COMPARE_WITH_TIMEOUT(ScreenGeometry::outerBounds(w), availablePixels(w), 10000);
    }
    QWebEnginePage *page = w->browser->page();
    const Qt::WindowStates stateBefore = w->windowState() & ~Qt::WindowActive;
    const QRect outerBefore = ScreenGeometry::outerBounds(w);
    const QRect geometryBefore = w->geometry();

    click(fullscreenButton);
    ZTRY_VERIFY_WITH_TIMEOUT(w->isFullScreen(), 10000);
    // How to get out again, shown over the page for a few seconds from now on.
    const QPointer<QLabel> hint = w->findChild<QLabel *>(QStringLiteral("fullScreenHint"));
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("全画面表示を終了するには Esc キーを押してください"));
    QVERIFY(qAbs(hint->geometry().center().x() - w->browser->pane()->rect().center().x()) <= 1);
    ZTRY_COMPARE_WITH_TIMEOUT(ScreenGeometry::outerBounds(w), screenPixels(w), 10000);
    ZTRY_COMPARE(w->browser->pane()->view()->size(), w->screen()->geometry().size());
    QVERIFY(controlsHidden());
    // The page learns of it when its own view has been resized to the screen, which can
    // come after the widget's resize (Qt WebEngine 6.10 from a maximised window).
    ZTRY_COMPARE(evaluate(page, QStringLiteral("document.fullscreenElement && document.fullscreenElement.id"))
                     .toString(),
                 QStringLiteral("clip"));
    const double before = clipTime(page);
    ZTRY_VERIFY_WITH_TIMEOUT(clipTime(page) > before + 0.2, 30000);

    if (byEscape) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->window(), w);
        QTest::keyClick(focused, Qt::Key_Escape);
    } else {
        evaluate(page, QStringLiteral("document.exitFullscreen(); 1"));
    }
    ZTRY_VERIFY_WITH_TIMEOUT(!w->isFullScreen(), 10000);
    // The window manager reports the state and the frame separately, each when it gets to it.
    ZTRY_COMPARE_WITH_TIMEOUT(ScreenGeometry::outerBounds(w), outerBefore, 10000);
    ZTRY_COMPARE_WITH_TIMEOUT(w->windowState() & ~Qt::WindowActive, stateBefore, 10000);
    ZTRY_COMPARE_WITH_TIMEOUT(w->geometry(), geometryBefore, 10000);
    QVERIFY(!m_window->field->isHidden());
    QVERIFY(hint.isNull());
    ZTRY_COMPARE(evaluate(page, QStringLiteral("window.changes.join()")).toString(),
                 QStringLiteral("on,off"));
    // Bounds that come back late from the window manager would undo the restore.
    QVERIFY2(passWindowManagerMarker(), "the window manager never showed the marker window");
    QCOMPARE(ScreenGeometry::outerBounds(w), outerBefore);
    QCOMPARE(w->windowState() & ~Qt::WindowActive, stateBefore);
}

void TestFullScreen::leavingThePageLeavesFullscreen_data()
{
    QTest::addColumn<bool>("killed"); // otherwise the page navigates away

    // The player moves on to another page by itself, as a clip list's autoplay does.
    QTest::newRow("page navigates away") << false;
    // A renderer that dies never asks to leave fullscreen.
    QTest::newRow("renderer killed") << true;
}

void TestFullScreen::leavingThePageLeavesFullscreen()
{
    QFETCH(bool, killed);
    BrowserHostWindow *w = m_window.get();
    const QRect outerBefore = ScreenGeometry::outerBounds(w);
    click(fullscreenButton);
    ZTRY_VERIFY_WITH_TIMEOUT(w->isFullScreen(), 10000);

    if (killed) {
        ::kill(pid_t(w->browser->page()->renderProcessPid()), SIGKILL);
    } else {
        evaluate(w->browser->page(), QStringLiteral("location.href = '/next'; 1"));
        QVERIFY(m_site->waitForTarget(QStringLiteral("/next")));
    }
    ZTRY_VERIFY_WITH_TIMEOUT(!w->isFullScreen(), 10000);
    ZTRY_COMPARE_WITH_TIMEOUT(ScreenGeometry::outerBounds(w), outerBefore, 10000);
    QVERIFY(!m_window->field->isHidden());
}

// What a window stores as its bounds while a page is fullscreen: the bounds it had.
void TestFullScreen::windowedBoundsWhileFullscreen()
{
    BrowserHostWindow *w = m_window.get();
    const QRect outerBefore = ScreenGeometry::outerBounds(w);
    QCOMPARE(w->browser->windowedOuterBounds(), outerBefore);
    click(fullscreenButton);
    ZTRY_VERIFY_WITH_TIMEOUT(w->isFullScreen(), 10000);
    ZTRY_COMPARE_WITH_TIMEOUT(ScreenGeometry::outerBounds(w), screenPixels(w), 10000);
    QCOMPARE(w->browser->windowedOuterBounds(), outerBefore);
}

ZENTROVA_ENGINE_TEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
