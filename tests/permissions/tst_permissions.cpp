// Permission prompts with the real engine against the fake site: the prompt names the
// site and what it wants, the answer reaches the page, and the same question is not
// asked twice while the program runs. The engine's fake camera and microphone stand in
// for real ones.
#include "browserpage.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "permissionbar.h"
#include "permissionrequests.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QPushButton>
#include <QSignalSpy>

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
    PermissionBar *bar() const { return m_window->twview->pane()->permissionBar(); }

    FakeTwitch *m_site;
    std::unique_ptr<Tmain> m_window;
};

void TestPermissions::init()
{
    m_site->clear();
    // Each case starts with no answers given, as a new run of the program does.
    renewEngineTestProfile();
    m_window = std::make_unique<Tmain>(engineTestProfile());
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->twview->state() == TEdgeBrowser::State::Ready, 20000);
}

void TestPermissions::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

void TestPermissions::openFixture(const QString &fixture, const QString &title)
{
    QSignalSpy loaded(m_window->twview->page(), &QWebEnginePage::loadFinished);
    const QUrl url(site + fixture);
    m_window->twview->Navigate(url.toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->twview->page()->url() == url && !loaded.isEmpty() &&
                                 m_window->twview->page()->title() == title,
                             20000);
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
                                   << "camera" << cameraQuestion << false << "denied";
    QTest::newRow("microphone, allow") << media << "permission media"
                                       << "ask('microphone')"
                                       << "microphone" << microphoneQuestion << true << "granted";
    QTest::newRow("microphone, block") << media << "permission media"
                                       << "ask('microphone')"
                                       << "microphone" << microphoneQuestion << false << "denied";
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
    m_window->twview->page()->runJavaScript(script);
    QTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), 20000);
    QCOMPARE(bar()->question(), question);
    // Not a modal loop: the window and the page keep taking input meanwhile.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_site->hasTarget(reported));

    QTest::mouseClick(allow ? bar()->allowButton() : bar()->blockButton(), Qt::LeftButton);
    QVERIFY(m_site->waitForTarget(reported));
    QTRY_COMPARE(m_window->twview->page()->title(), kind + QLatin1Char(' ') + answer);
    QVERIFY(!bar()->isVisible());

    // The same site asks again, from a fresh load: answered without a prompt.
    QSignalSpy asked(m_window->twview->pane()->page()->permissions(), &PermissionRequests::asked);
    openFixture(fixture, title);
    m_window->twview->page()->runJavaScript(script);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(reported), 2, 20000);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!bar()->isVisible());
}

void TestPermissions::leavingThePageClosesThePrompt()
{
    openFixture(QStringLiteral("/_fixtures/permission-notify.html"), QStringLiteral("permission notify"));
    m_window->twview->page()->runJavaScript(QStringLiteral("ask()"));
    QTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), 20000);
    m_window->twview->Navigate(QStringLiteral("https://www.twitch.tv/elsewhere"));
    QVERIFY(m_site->waitForTarget(QStringLiteral("/elsewhere")));
    QTRY_VERIFY(!bar()->isVisible());
}

// A camera and a microphone of the engine's own, so the page's requests reach the prompt
// on any machine. (The engine's "fake UI" switch would answer them itself: not wanted.)
ZENTROVA_ENGINE_TEST_MAIN_WITH_FLAGS(TestPermissions, "--use-fake-device-for-media-stream")
#include "tst_permissions.moc"
