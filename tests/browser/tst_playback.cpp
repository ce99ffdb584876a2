// Playing clips without a GPU: on a display whose OpenGL rasterizes on the CPU (Xvfb's
// llvmpipe), or that has no OpenGL at all, the browser takes the software path, and a
// playing clip's frames reach the screen while a paused one's stay still. Real engine,
// real clip, fake Twitch; the picture is read back from the X server.
#include "browserhostwindow.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "pagescript.h"
#include "renderpath.h"
#include "tedgebrowser.h"
#include "videoscaling.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>
#include <qtwebenginecoreglobal.h>

#include <memory>

namespace {
// A 320x180 clip of moving test pictures at 10 frames a second (see tst_fullscreen).
const QString fixture = QStringLiteral("/_fixtures/fullscreen-video.html");
const QRect clipArea(0, 0, 320, 180);

double clipTime(QWebEnginePage *page)
{
    return evaluate(page, QStringLiteral("document.getElementById('clip').currentTime")).toDouble();
}

// Frames the page has drawn so far, counted by the page itself.
int pageFrames(QWebEnginePage *page)
{
    return evaluate(page, QStringLiteral("window.framesDrawn")).toInt();
}
} // namespace

class TestPlayback : public QObject
{
    Q_OBJECT

public:
    explicit TestPlayback(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void softwarePathWithoutGpu();
    void framesReachTheScreen();
    void pausedClipStaysStill();
    void shrunkClipSampledNearest_data();
    void shrunkClipSampledNearest();
    void cleanupTestCase();

private:
    void openClip();
    QImage shownClip() const;

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
    TEdgeBrowser *m_browser = nullptr;
};

void TestPlayback::softwarePathWithoutGpu()
{
    // What the platform reports decides: Xvfb's OpenGL is Mesa's llvmpipe, and with
    // QT_XCB_GL_INTEGRATION=none there is none.
    const QByteArray renderer = RenderPath::probeRenderer();
    qInfo("OpenGL renderer: %s", renderer.isEmpty() ? "(none)" : renderer.constData());
    QVERIFY2(renderer.isEmpty() || RenderPath::isSoftwareRenderer(renderer), renderer.constData());

    openClip();
    QCOMPARE(RenderPath::choose(), RenderPath::Path::Software);
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    // Nothing makes the window OpenGL-composited.
    QVERIFY(m_window->findChildren<QOpenGLWidget *>().isEmpty());
    QCOMPARE(m_window->windowHandle()->surfaceType(), QSurface::RasterSurface);
}

void TestPlayback::framesReachTheScreen()
{
    openClip();
    QWebEnginePage *page = m_browser->page();
    QVERIFY(evaluate(page, QStringLiteral("document.getElementById('clip').play(), 1")).isValid());
    QVERIFY2(EventWait::until([page] { return clipTime(page) > 0.5; }, 20000), "the clip did not play");

    // Each picture is taken once the clip has moved on by a few of its frames.
    QImage last = shownClip();
    int changes = 0;
    for (int i = 0; i < 3; ++i) {
        const double from = clipTime(page);
        QVERIFY2(EventWait::until([&] { return clipTime(page) > from + 0.35; }, 10000),
                 "the clip stopped playing");
        const QImage now = shownClip();
        changes += now != last;
        last = now;
    }
    QVERIFY2(changes == 3, qPrintable(QStringLiteral("the screen changed %1 of 3 times").arg(changes)));
}

void TestPlayback::pausedClipStaysStill()
{
    openClip();
    QWebEnginePage *page = m_browser->page();
    QVERIFY(evaluate(page, QStringLiteral("document.getElementById('clip').play(), 1")).isValid());
    QVERIFY2(EventWait::until([page] { return clipTime(page) > 0.5; }, 20000), "the clip did not play");
    QVERIFY(evaluate(page, QStringLiteral("document.getElementById('clip').pause(), 1")).isValid());
    QVERIFY(EventWait::until([page] {
        return evaluate(page, QStringLiteral("document.getElementById('clip').paused")).toBool();
    }));

    // Once the page has drawn some frames after the pause, the picture holds still.
    const auto framesLater = [page](int frames) {
        const int from = pageFrames(page);
        return EventWait::until([&] { return pageFrames(page) >= from + frames; }, 10000);
    };
    QVERIFY(framesLater(10));
    const QImage first = shownClip();
    QVERIFY(framesLater(20));
    QCOMPARE(shownClip(), first);
    // A still picture of the clip, not of nothing.
    QVERIFY(first.pixelColor(first.width() / 2, first.height() / 2) !=
            first.pixelColor(first.width() / 4, first.height() / 3));
}

void TestPlayback::shrunkClipSampledNearest_data()
{
    // The 320x180 clip drawn at this size, fitted this way.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("fit");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("half its size") << QSize(160, 90) << QStringLiteral("contain") << true;
    QTest::newRow("its own size") << QSize(320, 180) << QStringLiteral("contain") << false;
    QTest::newRow("twice its size") << QSize(640, 360) << QStringLiteral("contain") << false;
    QTest::newRow("narrower, filled") << QSize(160, 180) << QStringLiteral("fill") << true;
    QTest::newRow("wide and low, contained") << QSize(640, 90) << QStringLiteral("contain") << true;
    QTest::newRow("wide and low, covered") << QSize(640, 90) << QStringLiteral("cover") << false;
}

void TestPlayback::shrunkClipSampledNearest()
{
    QFETCH(QSize, size);
    QFETCH(QString, fit);
    QFETCH(bool, shrunk);
    // Pages are drawn in software here; engines that honour the property get it.
    const bool honours = VideoScaling::engineHonoursPixelated(qWebEngineChromiumVersion());
    qInfo("engine: Chromium %s", qWebEngineChromiumVersion());

    openClip();
    QWebEnginePage *page = m_browser->page();
    const auto drawAt = [page](QSize at, const QString &objectFit) {
        return evaluate(page,
                        QStringLiteral("(c => { c.style.width = '%1px'; c.style.height = '%2px';"
                                       " c.style.objectFit = '%3'; return 1; })"
                                       "(document.getElementById('clip'))")
                            .arg(at.width())
                            .arg(at.height())
                            .arg(objectFit))
            .isValid();
    };
    const auto rendering = [page] {
        return evaluate(page,
                        QStringLiteral("getComputedStyle(document.getElementById('clip')).imageRendering"))
            .toString();
    };
    const auto framesLater = [page](int frames) {
        const int from = pageFrames(page);
        return EventWait::until([&] { return pageFrames(page) >= from + frames; }, 10000);
    };
    // Shrunk first, so a clip that is no longer shrunk shows the mark going.
    QVERIFY(drawAt(QSize(160, 90), QStringLiteral("contain")));
    const QString nearest = honours ? QStringLiteral("pixelated") : QStringLiteral("auto");
    QVERIFY2(EventWait::until([&] { return rendering() == nearest; }, 10000), qPrintable(rendering()));
    QVERIFY(drawAt(size, fit));
    const QString wanted = honours && shrunk ? QStringLiteral("pixelated") : QStringLiteral("auto");
    QVERIFY2(EventWait::until([&] { return rendering() == wanted; }, 10000), qPrintable(rendering()));
    // And it stays so once the page has drawn the new size.
    QVERIFY(framesLater(3));
    QCOMPARE(rendering(), wanted);
}

void TestPlayback::cleanupTestCase()
{
    m_window.reset();
}

// A window of its own holding the browser, on the clip's page; the page counts its
// animation frames so a test can wait for drawing without a clock.
void TestPlayback::openClip()
{
    m_window.reset();
    m_site->clear();
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_browser = m_window->browser;
    m_window->resize(480, 320);
    m_window->show();
    QVERIFY2(EventWait::windowExposed(m_window.get()), "the window was not shown");
    m_browser->Navigate(QStringLiteral("https://www.twitch.tv") + fixture);
    QVERIFY2(m_site->waitForTarget(fixture), "the fixture was not requested");
    TEdgeBrowser *browser = m_browser;
    QVERIFY2(EventWait::until(
                 [browser] {
                     return browser->page() &&
                         evaluate(browser->page(),
                                  QStringLiteral("(document.getElementById('clip') || {}).readyState"))
                             .toInt() >= 2;
                 },
                 20000),
             "the clip did not load");
    QVERIFY(evaluate(m_browser->page(),
                     QStringLiteral(
                         "window.framesDrawn = 0;"
                         "(function tick() { ++window.framesDrawn; requestAnimationFrame(tick); })(), 1"))
                .isValid());
}

// The clip's area as the X server shows it.
QImage TestPlayback::shownClip() const
{
    QWidget *view = m_browser->pane()->view();
    const QPoint at = view->mapTo(m_window.get(), clipArea.topLeft());
    return m_window->screen()
        ->grabWindow(m_window->winId(), at.x(), at.y(), clipArea.width(), clipArea.height())
        .toImage();
}

ZENTROVA_ENGINE_TEST_MAIN(TestPlayback)
#include "tst_playback.moc"
