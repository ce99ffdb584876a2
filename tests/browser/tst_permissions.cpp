// Permission prompts with the real engine against the fake site: the prompt names the
// site and what it wants, the answer reaches the page, and the same question is not
// asked twice while the program runs. The engine's fake camera and microphone stand in
// for real ones.
#include "browserpage.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "permissionbar.h"
#include "permissionrequests.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <memory>

namespace {
const QString site = QStringLiteral("https://www.twitch.tv");
} // namespace

class TestPermissions : public QObject
{
    Q_OBJECT

public:
    explicit TestPermissions(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();

    void answerReachesThePageAndHolds_data();
    void answerReachesThePageAndHolds();
    void leavingThePageClosesThePrompt();

private:
    void openFixture(const QString &fixture, const QString &title);
    PermissionBar *bar() const { return m_pane->permissionBar(); }
    BrowserPage *page() const { return m_pane->page(); }

    FakeTwitch *m_site;
    // One page's area as every browser window has it; no main window around it.
    std::unique_ptr<BrowserPane> m_pane;
};

void TestPermissions::init()
{
    m_site->clear();
    // Each case starts with no answers given, as a new run of the program does.
    renewEngineTestProfile();
    m_pane = std::make_unique<BrowserPane>(engineTestProfile());
    m_pane->resize(900, 600);
    m_pane->show();
    QVERIFY(EventWait::windowExposed(m_pane.get()));
}

void TestPermissions::cleanup()
{
    if (m_pane)
        m_pane->close();
    m_pane.reset();
}

void TestPermissions::openFixture(const QString &fixture, const QString &title)
{
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    const QUrl url(site + fixture);
    page()->load(url);
    ZTRY_VERIFY_WITH_TIMEOUT(page()->url() == url && !loaded.isEmpty() && page()->title() == title, 20000);
}

void TestPermissions::answerReachesThePageAndHolds_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("kind"); // the page reports its answer to /_permission/<kind>/<answer>
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("answer");

    const QString notify = QStringLiteral("/_fixtures/permission-notify.html");
    const QString media = QStringLiteral("/_fixtures/permission-media.html");
    const QString notifyQuestion = QStringLiteral("www.twitch.tv が通知の表示を求めています。");
    const QString cameraQuestion = QStringLiteral("www.twitch.tv がカメラの使用を求めています。");
    const QString microphoneQuestion = QStringLiteral("www.twitch.tv がマイクの使用を求めています。");
    // How the page hears a blocked camera or microphone: Qt WebEngine 6.10 (Chromium 134)
    // rejects it with an AbortError where earlier engines say NotAllowedError; either way
    // no stream. Asked at run time: Debian's backported 6.10 carries 6.8's version macros.
    const int chromium =
        QString::fromLatin1(qWebEngineChromiumVersion()).section(QLatin1Char('.'), 0, 0).toInt();
    const QString mediaBlocked =
        chromium >= 134 ? QStringLiteral("failed-AbortError") : QStringLiteral("denied");
    QTest::newRow("notifications, allow") << notify << "permission notify"
                                          << "ask()"
                                          << "notify" << notifyQuestion << true << "granted";
    QTest::newRow("notifications, block") << notify << "permission notify"
                                          << "ask()"
                                          << "notify" << notifyQuestion << false << "denied";
    // The engine itself keeps no answer for these: only the program's own store does.
    QTest::newRow("camera, allow") << media << "permission media"
                                   << "ask('camera')"
                                   << "camera" << cameraQuestion << true << "granted";
    QTest::newRow("camera, block") << media << "permission media"
                                   << "ask('camera')"
                                   << "camera" << cameraQuestion << false << mediaBlocked;
    QTest::newRow("microphone, allow") << media << "permission media"
                                       << "ask('microphone')"
                                       << "microphone" << microphoneQuestion << true << "granted";
    QTest::newRow("microphone, block") << media << "permission media"
                                       << "ask('microphone')"
                                       << "microphone" << microphoneQuestion << false << mediaBlocked;
}

void TestPermissions::answerReachesThePageAndHolds()
{
    QFETCH(QString, fixture);
    QFETCH(QString, title);
    QFETCH(QString, script);
    QFETCH(QString, kind);
    QFETCH(QString, question);
    QFETCH(bool, allow);
    QFETCH(QString, answer);
    const QString reported = QStringLiteral("/_permission/%1/%2").arg(kind, answer);

    openFixture(fixture, title);
    QVERIFY(!bar()->isVisible());
    page()->runJavaScript(script);
    ZTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), 20000);
    QCOMPARE(bar()->question(), question);
    // Not a modal loop: the window and the page keep taking input meanwhile.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_site->hasTarget(reported));

    QTest::mouseClick(allow ? bar()->allowButton() : bar()->blockButton(), Qt::LeftButton);
    QVERIFY(m_site->waitForTarget(reported));
    ZTRY_COMPARE(page()->title(), kind + QLatin1Char(' ') + answer);
    QVERIFY(!bar()->isVisible());

    // The same site asks again, from a fresh load: answered without a prompt.
    QSignalSpy asked(page()->permissions(), &PermissionRequests::asked);
    openFixture(fixture, title);
    page()->runJavaScript(script);
    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(reported), 2, 20000);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!bar()->isVisible());
}

void TestPermissions::leavingThePageClosesThePrompt()
{
    openFixture(QStringLiteral("/_fixtures/permission-notify.html"), QStringLiteral("permission notify"));
    page()->runJavaScript(QStringLiteral("ask()"));
    ZTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), 20000);
    page()->load(QUrl(QStringLiteral("https://www.twitch.tv/elsewhere")));
    QVERIFY(m_site->waitForTarget(QStringLiteral("/elsewhere")));
    ZTRY_VERIFY(!bar()->isVisible());
}

// A camera and a microphone of the engine's own, so the page's requests reach the prompt
// on any machine. (The engine's "fake UI" switch would answer them itself: not wanted.)
ZENTROVA_ENGINE_TEST_MAIN_WITH_FLAGS(TestPermissions, "--use-fake-device-for-media-stream")
#include "tst_permissions.moc"
