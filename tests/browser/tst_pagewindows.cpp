// Links with target=_blank, window.open and middle-click open windows of the program on
// the same profile; a script closes its own window; the window whose page opened them
// takes them all along when it closes. Real engine against a fake Twitch.
#include "browserhostwindow.h"
#include "browserpage.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "pagescript.h"
#include "pagewindow.h"
#include "pagewindows.h"
#include "tedgebrowser.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {
const QString fixture = QStringLiteral("/_fixtures/newwindows-links.html");
// Where the fixture puts its links and buttons, in page pixels.
const QPoint blankLink(160, 30);
const QPoint openButton(160, 80);
const QPoint middleLink(160, 130);
const QPoint closableButton(160, 180);
const QPoint closeButtonInPopup(110, 30);

QIcon distinctIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::magenta);
    return QIcon(pixmap);
}

void click(BrowserPane *pane, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(pane->view()->focusProxy(), button, {}, at);
}

const FakeTwitch::Request *find(const QList<FakeTwitch::Request> &requests, const QString &target)
{
    for (const FakeTwitch::Request &r : requests) {
        if (r.listener == QLatin1String("twitch") && r.target() == target)
            return &r;
    }
    return nullptr;
}
} // namespace

class TestPageWindows : public QObject
{
    Q_OBJECT

public:
    explicit TestPageWindows(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageOpensWindow_data();
    void pageOpensWindow();
    void windowsNobodyAskedForAreBlocked();
    void scriptClosesItsWindow();
    void openerTakesThemAlong();

private:
    PageWindow *waitForNewWindow();
    QList<PageWindow *> windows() const { return m_window->browser->pageWindows(); }
    BrowserPane *mainPane() const { return m_window->browser->pane(); }

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
};

void TestPageWindows::initTestCase()
{
    QApplication::setWindowIcon(distinctIcon());
    // Pages deleted after their profile would be a fault in the order of closing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still not deleted")));
}

// Every test, and every row, starts from a window of its own on the fixture page, and no
// other window.
void TestPageWindows::init()
{
    m_site->clear();
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY2(EventWait::windowActive(m_window.get()), "the window did not become active");
    m_window->browser->Navigate(QStringLiteral("https://www.twitch.tv") + fixture);
    QVERIFY2(m_site->waitForTarget(fixture), "the fixture was not requested");
    QVERIFY2(EventWait::until(
                 [this] {
                     // Painted too: a click before the page's first frame can find
                     // nothing under it (seen once on Qt 6.8).
                     return evaluate(mainPane()->page(),
                                     QStringLiteral("document.readyState + document.title + "
                                                    "(performance.getEntriesByType('paint').length > 0)"))
                                .toString() == QLatin1String("completenew windowstrue");
                 },
                 20000),
             "the fixture did not load");
}

void TestPageWindows::cleanup()
{
    // Closing the window takes the others along (a test of its own below).
    if (m_window)
        m_window->close();
    m_window.reset();
}

PageWindow *TestPageWindows::waitForNewWindow()
{
    PageWindow *found = nullptr;
    const int before = int(windows().size());
    if (EventWait::until([&] { return windows().size() > before; }, 20000))
        found = windows().constLast();
    return found;
}

void TestPageWindows::pageOpensWindow_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSize>("pageSize"); // invalid: the opener's window size
    QTest::addColumn<bool>("inFront");   // the new window takes the focus

    QTest::newRow("target=_blank") << blankLink << Qt::LeftButton << "/popup/blank" << QSize() << true;
    QTest::newRow("window.open with a size")
        << openButton << Qt::LeftButton << "/popup/sized" << QSize(420, 310) << true;
    // As a background tab in a browser: the user stays on the page they were reading.
    QTest::newRow("middle-click") << middleLink << Qt::MiddleButton << "/popup/middle" << QSize() << false;
}

void TestPageWindows::pageOpensWindow()
{
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, target);
    QFETCH(QSize, pageSize);
    QFETCH(bool, inFront);

    const QUrl mainUrl = mainPane()->page()->url();

    click(mainPane(), at, button);
    PageWindow *window = waitForNewWindow();
    QVERIFY(window);
    QVERIFY(m_site->waitForTarget(target));
    // Same profile: the login cookie the site set for the main window goes along.
    QCOMPARE(window->pane()->page()->profile(), mainPane()->page()->profile());
    const FakeTwitch::Request *request = find(m_site->requests(), target);
    QVERIFY(request);
    QVERIFY2(request->cookie.contains(QStringLiteral("fake_login=1")), qPrintable(request->cookie));

    QVERIFY(window->isWindow());
    QVERIFY(EventWait::windowExposed(window));
    if (inFront)
        ZTRY_COMPARE(QApplication::activeWindow(), window);
    else
        QCOMPARE(QApplication::activeWindow(), m_window.get());
    ZTRY_COMPARE(window->windowTitle(), QStringLiteral("fake twitch ") + target);
    QCOMPARE(window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    const QSize expected = pageSize.isValid() ? pageSize : m_window->size();
    ZTRY_COMPARE(
        evaluate(window->pane()->page(), QStringLiteral("innerWidth + 'x' + innerHeight")).toString(),
        QStringLiteral("%1x%2").arg(expected.width()).arg(expected.height()));

    // The opener stays where it was, under its own title.
    QCOMPARE(mainPane()->page()->url(), mainUrl);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("browser host"));
}

void TestPageWindows::windowsNobodyAskedForAreBlocked()
{
    const QString unasked = QStringLiteral("/_fixtures/newwindows-unasked.html");
    m_window->browser->Navigate(QStringLiteral("https://www.twitch.tv") + unasked);
    QVERIFY(m_site->waitForTarget(unasked));
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(mainPane()->page(), QStringLiteral("document.readyState + document.title")).toString(),
        QStringLiteral("completeunasked window"), 20000);

    // The window a click asks for comes after the one the page tried on loading.
    click(mainPane(), blankLink);
    PageWindow *asked = waitForNewWindow();
    QVERIFY(asked);
    QVERIFY(m_site->waitForTarget(QStringLiteral("/popup/asked")));
    QCOMPARE(windows(), QList<PageWindow *>({asked}));
    QVERIFY(!m_site->hasTarget(QStringLiteral("/popup/unasked")));
}

void TestPageWindows::scriptClosesItsWindow()
{
    click(mainPane(), closableButton);
    QPointer<PageWindow> window = waitForNewWindow();
    QVERIFY(window);
    ZTRY_COMPARE(window->windowTitle(), QStringLiteral("閉じるウィンドウ"));
    ZTRY_COMPARE(
        evaluate(window->pane()->page(), QStringLiteral("document.readyState + innerWidth")).toString(),
        QStringLiteral("complete360"));

    click(window->pane(), closeButtonInPopup);
    ZTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QVERIFY(windows().isEmpty());
    QVERIFY(m_window->isVisible());
}

void TestPageWindows::openerTakesThemAlong()
{
    click(mainPane(), blankLink);
    QPointer<PageWindow> first = waitForNewWindow();
    QVERIFY(first);
    click(mainPane(), openButton);
    QPointer<PageWindow> second = waitForNewWindow();
    QVERIFY(second);
    QVERIFY(m_site->waitForTarget(QStringLiteral("/popup/sized")));
    ZTRY_VERIFY(second->pane()->page()->renderProcessPid() > 0);

    QVERIFY(m_window->close());
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->windowTitle()));
    m_window.reset();
}

ZENTROVA_ENGINE_TEST_MAIN(TestPageWindows)
#include "tst_pagewindows.moc"
