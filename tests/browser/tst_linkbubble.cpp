// Hovering a link shows its address at the bottom left of the page, over the page
// without moving it, and the bubble goes when the pointer leaves the link. The pointer
// is moved for real on the X server.
#include "browserpane.h"
#include "enginetestmain.h"
#include "linkbubble.h"
#include "pagescript.h"
#include "tedgebrowser.h"

#include <QCursor>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString fixture = QStringLiteral("/_fixtures/linkbubble-links.html");
const QString longTail =
    QStringLiteral("0123456789012345678901234567890123456789012345678901234567890123456789"
                   "012345678901234567890123456789012345678901234567890123456789/end");
} // namespace

class TestLinkBubble : public QObject
{
    Q_OBJECT

public:
    explicit TestLinkBubble(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hoveredLinkShowsItsAddress_data();
    void hoveredLinkShowsItsAddress();

private:
    void pointTo(const QPoint &pagePoint);
    QWebEngineView *view() const { return m_browser->pane()->view(); }

    FakeTwitch *m_site;
    // The browser host alone, at the main window's browser size.
    std::unique_ptr<TEdgeBrowser> m_browser;
    LinkBubble *m_bubble = nullptr;
};

void TestLinkBubble::initTestCase()
{
    m_browser = std::make_unique<TEdgeBrowser>(engineTestProfile(), engineTestReaper());
    m_browser->resize(783, 632);
    m_browser->show();
    QVERIFY(EventWait::windowActive(m_browser.get()));
    m_browser->Navigate(QStringLiteral("https://www.twitch.tv") + fixture);
    QVERIFY(m_site->waitForTarget(fixture));
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(m_browser->page(), QStringLiteral("document.readyState + document.title")).toString(),
        QStringLiteral("completestatus bubble"), 20000);
    m_bubble = m_browser->pane()->findChild<LinkBubble *>();
    QVERIFY(m_bubble);
    QVERIFY(m_bubble->isHidden());
}

void TestLinkBubble::cleanupTestCase()
{
    m_browser.reset();
}

void TestLinkBubble::pointTo(const QPoint &pagePoint)
{
    QCursor::setPos(view()->mapToGlobal(pagePoint));
}

void TestLinkBubble::hoveredLinkShowsItsAddress_data()
{
    QTest::addColumn<QPoint>("link");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shownStart"); // the bubble's text starts so, and ends with shownEnd
    QTest::addColumn<QString>("shownEnd");

    QTest::newRow("clips address") << QPoint(170, 40)
                                   << "https://www.twitch.tv/somebody/clips?filter=clips&range=all"
                                   << "https://www.twitch.tv/somebody/clips?filter=clips&range=all"
                                   << "";
    // Shown as text: markup in an address stays escaped and is never rendered.
    QTest::newRow("markup stays escaped") << QPoint(170, 100) << "https://www.twitch.tv/%3Cb%3Ebold%3C/b%3E"
                                          << "https://www.twitch.tv/%3Cb%3Ebold%3C/b%3E"
                                          << "";
    // Cut in the middle, so site and end both stay readable.
    QTest::newRow("long address") << QPoint(170, 160)
                                  << u"https://www.twitch.tv/a-very-long-address/"_s + longTail
                                  << "https://www.twitch.tv/a-very"
                                  << "789/end";
}

void TestLinkBubble::hoveredLinkShowsItsAddress()
{
    QFETCH(QPoint, link);
    QFETCH(QString, address);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownEnd);

    const QSize pageSize = view()->size();
    const QString pageViewport = QStringLiteral("innerWidth + 'x' + innerHeight");
    const QString viewportBefore = evaluate(view()->page(), pageViewport).toString();

    pointTo(QPoint(600, 400)); // nothing there
    ZTRY_VERIFY(m_bubble->isHidden());
    pointTo(link);
    ZTRY_VERIFY(m_bubble->isVisible());
    QCOMPARE(m_bubble->address(), address);
    QVERIFY2(m_bubble->text().startsWith(shownStart), qPrintable(m_bubble->text()));
    QVERIFY2(m_bubble->text().endsWith(shownEnd), qPrintable(m_bubble->text()));
    // A page chooses its addresses; its escapes protect nothing once the label would
    // take markup, so the label itself must take text only.
    QCOMPARE(m_bubble->textFormat(), Qt::PlainText);
    if (shownStart == address)
        QCOMPARE(m_bubble->text(), address);
    else
        QVERIFY(m_bubble->width() <= view()->width() * 2 / 3);

    // At the bottom left of the page, drawn over it: the page keeps its size.
    QCOMPARE(m_bubble->parentWidget(), view()->parentWidget());
    QCOMPARE(m_bubble->geometry().left(), view()->geometry().left());
    QCOMPARE(m_bubble->geometry().bottom(), view()->geometry().bottom());
    QCOMPARE(view()->size(), pageSize);
    QCOMPARE(evaluate(view()->page(), pageViewport).toString(), viewportBefore);

    pointTo(QPoint(600, 400));
    ZTRY_VERIFY(m_bubble->isHidden());
    QVERIFY(m_bubble->address().isEmpty());
}

ZENTROVA_ENGINE_TEST_MAIN(TestLinkBubble)
#include "tst_linkbubble.moc"
