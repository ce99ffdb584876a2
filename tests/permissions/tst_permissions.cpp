// Permission prompts with the real engine against the fake site: the prompt names the
// site and what it wants, the answer reaches the page, and the same question is not
// asked twice while the program runs.
#include "browserpage.h"
#include "browserpane.h"
#include "enginetestmain.h"
#include "permissionbar.h"
#include "permissionrequests.h"
#include "sitefeature.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {
const QString fixture = QStringLiteral("https://www.twitch.tv/_fixtures/permission-notify.html");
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

    void questionText_data();
    void questionText();
    void answerReachesThePageAndHolds_data();
    void answerReachesThePageAndHolds();
    void leavingThePageClosesThePrompt();

private:
    void openFixture();
    void ask();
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

void TestPermissions::openFixture()
{
    QSignalSpy loaded(m_window->twview->page(), &QWebEnginePage::loadFinished);
    m_window->twview->Navigate(fixture);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->twview->page()->url() == QUrl(fixture) && !loaded.isEmpty() &&
                                 m_window->twview->page()->title() == QStringLiteral("permission notify"),
                             20000);
}

void TestPermissions::ask()
{
    m_window->twview->page()->runJavaScript(QStringLiteral("ask()"));
}

void TestPermissions::questionText_data()
{
    QTest::addColumn<QUrl>("origin");
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("question");
    QTest::newRow("notifications") << QUrl("https://www.twitch.tv/") << int(SiteFeature::Notifications)
                                   << QStringLiteral("www.twitch.tv が通知の表示を求めています。");
    QTest::newRow("camera, with port") << QUrl("https://example.com:8443/") << int(SiteFeature::Camera)
                                       << QStringLiteral("example.com:8443 がカメラの使用を求めています。");
    QTest::newRow("microphone") << QUrl("https://a.example/") << int(SiteFeature::Microphone)
                                << QStringLiteral("a.example がマイクの使用を求めています。");
    QTest::newRow("location") << QUrl("https://a.example/") << int(SiteFeature::Geolocation)
                              << QStringLiteral("a.example が現在地の使用を求めています。");
    QTest::newRow("screen") << QUrl("https://a.example/") << int(SiteFeature::ScreenShare)
                            << QStringLiteral("a.example が画面の共有を求めています。");
    QTest::newRow("clipboard") << QUrl("https://a.example/") << int(SiteFeature::Clipboard)
                               << QStringLiteral(
                                      "a.example がクリップボードの読み取りと書き込みを求めています。");
}

void TestPermissions::questionText()
{
    QFETCH(QUrl, origin);
    QFETCH(int, feature);
    QFETCH(QString, question);
    QCOMPARE(SiteFeatures::question(origin, SiteFeature(feature)), question);
}

void TestPermissions::answerReachesThePageAndHolds_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("answer");
    QTest::newRow("allow") << true << "granted";
    QTest::newRow("block") << false << "denied";
}

void TestPermissions::answerReachesThePageAndHolds()
{
    QFETCH(bool, allow);
    QFETCH(QString, answer);
    const QString reported = QStringLiteral("/_permission/notify/") + answer;

    openFixture();
    QVERIFY(!bar()->isVisible());
    ask();
    QTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), 20000);
    QCOMPARE(bar()->question(), QStringLiteral("www.twitch.tv が通知の表示を求めています。"));
    // Not a modal loop: the window and the page keep taking input meanwhile.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_site->hasTarget(reported));

    QTest::mouseClick(allow ? bar()->allowButton() : bar()->blockButton(), Qt::LeftButton);
    QVERIFY(m_site->waitForTarget(reported));
    QTRY_COMPARE(m_window->twview->page()->title(), QStringLiteral("notify ") + answer);
    QVERIFY(!bar()->isVisible());

    // The same site asks again, from a fresh load: answered without a prompt.
    QSignalSpy asked(m_window->twview->pane()->page()->permissions(), &PermissionRequests::asked);
    openFixture();
    ask();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(reported), 2, 20000);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!bar()->isVisible());
}

void TestPermissions::leavingThePageClosesThePrompt()
{
    openFixture();
    ask();
    QTRY_VERIFY_WITH_TIMEOUT(bar()->isVisible(), 20000);
    m_window->twview->Navigate(QStringLiteral("https://www.twitch.tv/elsewhere"));
    QVERIFY(m_site->waitForTarget(QStringLiteral("/elsewhere")));
    QTRY_VERIFY(!bar()->isVisible());
}

ZENTROVA_ENGINE_TEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
