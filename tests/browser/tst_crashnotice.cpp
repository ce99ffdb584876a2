// When the page's renderer is killed, the page area says so and offers a reload; the
// reload, a new address and going back each bring a live page back and the notice goes.
#include "browserhostwindow.h"
#include "browserpane.h"
#include "crashnotice.h"
#include "enginetestmain.h"
#include "pagescript.h"
#include "tedgebrowser.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Kills the renderer process behind a loaded page and checks that a notice covers the page area,
// then goes away once a page is live again. Before a data row runs, init() builds a fresh window
// and loads the home page, so the history has an entry to go back to. The row then loads a clips
// page, kills its renderer, and comes back by the reload button, a new address or the history.
// Success is read from two sides: the request count at the fake site, and the title and process id
// of the page in the window.
QString clips(const QString &id)
{
    return QLatin1Char('/') + id + QStringLiteral("/clips?filter=clips&range=all");
}
} // namespace

class TestCrashNotice : public QObject
{
    Q_OBJECT

public:
    explicit TestCrashNotice(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();
    void noticeUntilThePageLoadsAgain_data();
    void noticeUntilThePageLoadsAgain();

private:
    void open(const QString &id);
    // Failed checks in here return only from this function, so the caller must ask
    // QTest::currentTestFailed() before going on.
    void killRenderer();
    TEdgeBrowser *browser() const { return m_window->browser; }

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
};

void TestCrashNotice::init()
{
    m_site->clear();
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY(EventWait::windowActive(m_window.get()));
    browser()->Navigate(QStringLiteral("https://www.twitch.tv/"));
    QVERIFY(m_site->waitForTarget(QStringLiteral("/")));
    // Home must be in the history before the next page, or that one takes its place.
    ZTRY_COMPARE_WITH_TIMEOUT(evaluate(browser()->page(), QStringLiteral("document.title")).toString(),
                              QStringLiteral("fake twitch home"), 20000);
}

void TestCrashNotice::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

void TestCrashNotice::open(const QString &id)
{
    // Only starts the navigation; callers wait for the request or the title themselves.
    browser()->Navigate(QStringLiteral("https://www.twitch.tv") + clips(id));
}

void TestCrashNotice::killRenderer()
{
    QWebEnginePage *page = browser()->page();
    ZTRY_VERIFY(page->renderProcessPid() > 0);
    // The spy has to exist before the kill, or the signal could come and go unseen.
    QSignalSpy died(page, &QWebEnginePage::renderProcessTerminated);
    ::kill(pid_t(page->renderProcessPid()), SIGKILL);
    QVERIFY(died.wait(10000));
    QCOMPARE(died.first().at(0).value<QWebEnginePage::RenderProcessTerminationStatus>(),
             QWebEnginePage::KilledTerminationStatus);
}

void TestCrashNotice::noticeUntilThePageLoadsAgain_data()
{
    // For the reload row, target is "/before/clips?filter=clips&range=all" and title is that path
    // after "fake twitch ". The home page has a title of its own, so the back row spells it out.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("target"); // what the page asks for to come back
    QTest::addColumn<QString>("title");

    QTest::newRow("reload button") << "reload" << clips(u"before"_s)
                                   << u"fake twitch "_s + clips(u"before"_s);
    QTest::newRow("another address") << "open" << clips(u"after"_s) << u"fake twitch "_s + clips(u"after"_s);
    QTest::newRow("back") << "back"
                          << "/"
                          << "fake twitch home";
}

void TestCrashNotice::noticeUntilThePageLoadsAgain()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QFETCH(QString, title);

    open(QStringLiteral("before"));
    QVERIFY(m_site->waitForTarget(clips(QStringLiteral("before"))));
    ZTRY_COMPARE(evaluate(browser()->page(), QStringLiteral("document.title")).toString(),
                 QStringLiteral("fake twitch ") + clips(QStringLiteral("before")));
    auto *notice = browser()->pane()->findChild<CrashNotice *>();
    QVERIFY(notice);
    QVERIFY(notice->isHidden());

    killRenderer();
    if (QTest::currentTestFailed())
        return;
    ZTRY_VERIFY(notice->isVisible());
    // It covers the page's area, says what happened, and offers the reload.
    QCOMPARE(notice->geometry(), browser()->pane()->view()->geometry());
    // Gathered into one list so that a failed check prints the texts that were found.
    QStringList texts;
    for (const QLabel *label : notice->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("このページを表示中に問題が発生しました")),
             qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("ページを表示するプロセスが強制終了されました。")),
             qPrintable(texts.join(u'|')));
    auto *reload = notice->findChild<QPushButton *>();
    QVERIFY(reload);
    QCOMPARE(reload->text(), QStringLiteral("再読み込み(&R)"));

    // Counted before the action, because the reload and back targets were already requested
    // earlier in this test. If the count stands at 1 here, the wait below is for 2, which an old
    // request can't satisfy.
    const int asked = m_site->countTarget(target);
    if (how == QLatin1String("reload"))
        QTest::mouseClick(reload, Qt::LeftButton);
    else if (how == QLatin1String("open"))
        open(QStringLiteral("after"));
    else
        browser()->GoBack();

    ZTRY_COMPARE_WITH_TIMEOUT(m_site->countTarget(target), asked + 1, 20000);
    // The site sees the request before the page has loaded, so the notice may still be up for a
    // moment.
    ZTRY_VERIFY(notice->isHidden());
    // A live page again, with a renderer of its own.
    ZTRY_COMPARE_WITH_TIMEOUT(evaluate(browser()->page(), QStringLiteral("document.title")).toString(), title,
                              20000);
    QVERIFY(browser()->page()->renderProcessPid() > 0);
}

ZENTROVA_ENGINE_TEST_MAIN(TestCrashNotice)
#include "tst_crashnotice.moc"
