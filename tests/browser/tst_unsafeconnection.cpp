// A page whose certificate fails is not shown: the page's area says the connection is
// not safe, for which host and why, and offers back and retry. Nothing of the refused
// page arrives, retrying asks again, and a part of a page with a failing certificate
// leaves the page alone; what the engine said of such parts goes with the next load. The sites run on
// loopback with certificates made for the run, their authority trusted by the engine as a user's own would
// be.
#include "browserhostwindow.h"
#include "browserpage.h"
#include "browserpane.h"
#include "browserprofile.h"
#include "certificaterefusal.h"
#include "certificatesites.h"
#include "enginetestmain.h"
#include "faketwitch.h"
#include "pagescript.h"
#include "pagetexts.h"
#include "pagewindow.h"
#include "tedgebrowser.h"
#include "unsafeconnectionnotice.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {
QString address(const QString &site, const QString &path = QStringLiteral("/"))
{
    return QStringLiteral("https://%1.test%2").arg(site, path);
}

UnsafeConnectionNotice *noticeOf(BrowserPane *pane)
{
    return pane->findChild<UnsafeConnectionNotice *>();
}

// The texts the notice shows, in order.
QStringList linesOf(UnsafeConnectionNotice *notice)
{
    QStringList lines;
    for (QLabel *label : notice->findChildren<QLabel *>())
        lines.append(label->text());
    return lines;
}
} // namespace

class TestUnsafeConnection : public QObject
{
    Q_OBJECT

public:
    explicit TestUnsafeConnection(CertificateSites *sites)
        : m_sites(sites)
    { }

private slots:
    void init();
    void cleanup();
    void refusedWithTheReason_data();
    void refusedWithTheReason();
    void wordsForEachProblem_data();
    void wordsForEachProblem();
    void retryAsksAgain();
    void failingPartLeavesThePage();
    void failedPartsGoWithTheNextLoad();
    void pageWindowsToo();

private:
    TEdgeBrowser *browser() const { return m_window->browser; }
    UnsafeConnectionNotice *notice() const { return noticeOf(browser()->pane()); }
    QString title() const { return evaluate(browser()->page(), QStringLiteral("document.title")).toString(); }

    CertificateSites *m_sites;
    std::unique_ptr<BrowserHostWindow> m_window;
};

void TestUnsafeConnection::init()
{
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY(EventWait::windowActive(m_window.get()));
    // A good page first: the one that back returns to, and proof that the authority
    // is trusted, so the other sites fail for their own reason alone.
    browser()->Navigate(address(QStringLiteral("trusted")));
    ZTRY_VERIFY_WITH_TIMEOUT(browser()->page(), 20000);
    ZTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("trusted page"), 20000);
    QVERIFY(!notice()->isVisible());
    m_sites->clear();
}

void TestUnsafeConnection::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

void TestUnsafeConnection::refusedWithTheReason_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<UnsafeConnectionNotice::Problem>("problem");
    QTest::addColumn<QString>("reason");

    QTest::newRow("self-signed") << QStringLiteral("self-signed")
                                 << UnsafeConnectionNotice::Problem::UntrustedIssuer
                                 << PageTexts::Unsafe::untrustedIssuer();
    QTest::newRow("expired") << QStringLiteral("expired") << UnsafeConnectionNotice::Problem::OutOfDate
                             << PageTexts::Unsafe::outOfDate();
    QTest::newRow("wrong name") << QStringLiteral("wrong-name") << UnsafeConnectionNotice::Problem::OtherName
                                << PageTexts::Unsafe::otherName(QStringLiteral("wrong-name.test"));
}

void TestUnsafeConnection::refusedWithTheReason()
{
    QFETCH(QString, site);
    QFETCH(UnsafeConnectionNotice::Problem, problem);
    QFETCH(QString, reason);

    browser()->Navigate(address(site));
    ZTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 20000);
    QCOMPARE(notice()->problem(), problem);
    const QStringList lines = linesOf(notice());
    QVERIFY2(lines.contains(PageTexts::Unsafe::heading()), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(PageTexts::Unsafe::explanation(site + QStringLiteral(".test"))),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(reason), qPrintable(lines.join(QLatin1Char('\n'))));
    // It covers the page's whole area.
    QCOMPARE(notice()->geometry(), browser()->pane()->view()->geometry());

    // The connection was tried, and refused before any request: nothing of the page came.
    QVERIFY(m_sites->hellos(site) > 0);
    QCOMPARE(m_sites->requests(site), QStringList());
    QVERIFY(!evaluate(browser()->page(), QStringLiteral("document.documentElement.outerHTML"))
                 .toString()
                 .contains(site + QStringLiteral(" content")));

    auto *back = notice()->findChild<QPushButton *>(QStringLiteral("unsafeBack"));
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    ZTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("trusted page"), 20000);
    ZTRY_VERIFY(!notice()->isVisible());
}

// Revoked certificates and the rarer errors can't be had from a loopback site: the
// notice is told of them as the engine would.
void TestUnsafeConnection::wordsForEachProblem_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("reason");

    QTest::newRow("untrusted issuer") << -202 << PageTexts::Unsafe::untrustedIssuer();
    QTest::newRow("out of date") << -201 << PageTexts::Unsafe::outOfDate();
    QTest::newRow("other name") << -200 << PageTexts::Unsafe::otherName(QStringLiteral("example.test"));
    QTest::newRow("revoked") << -206 << PageTexts::Unsafe::revoked();
    QTest::newRow("other") << -207 << PageTexts::Unsafe::other(QStringLiteral("net::ERR_CERT_INVALID"));
}

void TestUnsafeConnection::wordsForEachProblem()
{
    QFETCH(int, errorCode);
    QFETCH(QString, reason);

    notice()->showFor(QStringLiteral("example.test"), errorCode, QStringLiteral("net::ERR_CERT_INVALID"));
    QVERIFY(notice()->isVisible());
    const QStringList lines = linesOf(notice());
    QVERIFY2(lines.contains(reason), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(PageTexts::Unsafe::explanation(QStringLiteral("example.test"))),
             qPrintable(lines.join(QLatin1Char('\n'))));
    // The pictures in docs/screenshots: ZENTROVA_SCREENSHOTS=<folder>, as screenshot.h reads it.
    if (!qEnvironmentVariableIsEmpty("ZENTROVA_SCREENSHOTS"))
        m_window->grab().save(
            qEnvironmentVariable("ZENTROVA_SCREENSHOTS") + QStringLiteral("/unsafe-connection-") +
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) +
            QStringLiteral(".png"));
}

void TestUnsafeConnection::retryAsksAgain()
{
    browser()->Navigate(address(QStringLiteral("expired")));
    ZTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 20000);
    const int tries = m_sites->hellos(QStringLiteral("expired"));

    QTest::mouseClick(notice()->findChild<QPushButton *>(QStringLiteral("unsafeRetry")), Qt::LeftButton);
    ZTRY_VERIFY_WITH_TIMEOUT(m_sites->hellos(QStringLiteral("expired")) > tries, 20000);
    ZTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 20000);
    QCOMPARE(notice()->problem(), UnsafeConnectionNotice::Problem::OutOfDate);
    QCOMPARE(m_sites->requests(QStringLiteral("expired")), QStringList());
}

void TestUnsafeConnection::failingPartLeavesThePage()
{
    browser()->Navigate(address(QStringLiteral("trusted"), QStringLiteral("/mixed")));
    ZTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("mixed page"), 20000);
    // The image and the frame were asked for and refused.
    ZTRY_VERIFY_WITH_TIMEOUT(m_sites->hellos(QStringLiteral("self-signed")) > 0, 20000);
    ZTRY_VERIFY_WITH_TIMEOUT(m_sites->hellos(QStringLiteral("expired")) > 0, 20000);
    ZTRY_COMPARE(
        evaluate(browser()->page(), QStringLiteral("document.getElementById('picture').complete")).toBool(),
        true);
    QCOMPARE(evaluate(browser()->page(), QStringLiteral("document.getElementById('picture').naturalWidth"))
                 .toInt(),
             0);
    QCOMPARE(m_sites->requests(QStringLiteral("self-signed")), QStringList());
    QCOMPARE(m_sites->requests(QStringLiteral("expired")), QStringList());
    QVERIFY(!notice()->isVisible());
    QCOMPARE(title(), QStringLiteral("mixed page"));
}

void TestUnsafeConnection::failedPartsGoWithTheNextLoad()
{
    const QUrl picture(QStringLiteral("https://self-signed.test/picture.png"));
    const QUrl frame(QStringLiteral("https://expired.test/frame"));
    const CertificateRefusal *refusals = static_cast<BrowserPage *>(browser()->page())->certificates();
    QSignalSpy loaded(browser()->page(), &QWebEnginePage::loadFinished);
    browser()->Navigate(address(QStringLiteral("trusted"), QStringLiteral("/mixed")));
    // What the engine said of the image and the frame is there for the notice.
    ZTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    QCOMPARE(title(), QStringLiteral("mixed page"));
    QVERIFY(!refusals->descriptionOf(picture).isEmpty());
    QVERIFY(!refusals->descriptionOf(frame).isEmpty());

    // The next load starts with none of it. (One asked for while another is still
    // under way is the same load to the engine, and starts nothing.)
    browser()->Navigate(address(QStringLiteral("trusted"), QStringLiteral("/next")));
    ZTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("trusted page"), 20000);
    QCOMPARE(refusals->descriptionOf(picture), QString());
    QCOMPARE(refusals->descriptionOf(frame), QString());

    // A failure of the page itself after them is told as its own.
    browser()->Navigate(address(QStringLiteral("expired")));
    ZTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 20000);
    QCOMPARE(notice()->problem(), UnsafeConnectionNotice::Problem::OutOfDate);
    const QStringList lines = linesOf(notice());
    QVERIFY2(lines.contains(PageTexts::Unsafe::explanation(QStringLiteral("expired.test"))),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(!refusals->descriptionOf(QUrl(address(QStringLiteral("expired")))).isEmpty());
}

void TestUnsafeConnection::pageWindowsToo()
{
    // A page opens a window only on the user's click.
    browser()->Navigate(address(QStringLiteral("trusted"), QStringLiteral("/opener")));
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(browser()->page(),
                 QStringLiteral("document.title + (performance.getEntriesByType('paint')"
                                ".length > 0)"))
            .toString(),
        QStringLiteral("opener pagetrue"), 20000);
    QWidget *view = browser()->pane()->view()->focusProxy();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    ZTRY_COMPARE_WITH_TIMEOUT(browser()->pageWindows().size(), 1, 20000);
    BrowserPane *pane = browser()->pageWindows().constFirst()->pane();
    ZTRY_VERIFY_WITH_TIMEOUT(noticeOf(pane)->isVisible(), 20000);
    QCOMPARE(noticeOf(pane)->problem(), UnsafeConnectionNotice::Problem::UntrustedIssuer);
    // The window's first page: there is nothing to go back to.
    QVERIFY(!noticeOf(pane)->findChild<QPushButton *>(QStringLiteral("unsafeBack"))->isEnabled());
    QVERIFY(!notice()->isVisible());
}

int main(int argc, char *argv[])
{
    CertificateSites sites;
    QTemporaryDir home;
    QString error = sites.setUpError();
    if (error.isEmpty())
        sites.trustTestAuthority(home.path(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    prepareEngineProcess(sites.chromiumFlags(), home.path());
    QApplication app(argc, argv);
    if (!sites.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int status = 0;
    {
        TestUnsafeConnection test(&sites);
        status = QTest::qExec(&test, argc, argv);
    }
    renewEngineTestProfile();
    return status;
}

#include "tst_unsafeconnection.moc"
