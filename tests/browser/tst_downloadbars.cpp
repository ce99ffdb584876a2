// Which window's bar shows a download: the browser host whose page started it, whatever
// order the hosts' bars came in. Built from the browser's own parts, no main window.
#include "browserprofile.h"
#include "downloadbar.h"
#include "downloaditem.h"
#include "downloadrow.h"
#include "enginetestmain.h"
#include "tedgebrowser.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>

class TestDownloadBars : public QObject
{
    Q_OBJECT

public:
    explicit TestDownloadBars(FakeTwitch *) { }

private slots:
    void init();
    void cleanup();
    void eachHostShowsItsOwn();

private:
    std::unique_ptr<TEdgeBrowser> openHost();

    std::unique_ptr<TEdgeBrowser> m_first;
    std::unique_ptr<TEdgeBrowser> m_second;
};

void TestDownloadBars::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).removeRecursively();
}

void TestDownloadBars::cleanup()
{
    m_second.reset();
    m_first.reset();
}

std::unique_ptr<TEdgeBrowser> TestDownloadBars::openHost()
{
    auto host = std::make_unique<TEdgeBrowser>(engineTestProfile(), engineTestReaper());
    host->resize(600, 400);
    host->show();
    host->CreateWebView();
    if (!EventWait::until([&] { return host->state() == TEdgeBrowser::State::Ready; }, 20000))
        return nullptr;
    return host;
}

void TestDownloadBars::eachHostShowsItsOwn()
{
    m_first = openHost();
    QVERIFY(m_first);
    // The bar added last is the one a download nobody claims would go to.
    m_second = openHost();
    QVERIFY(m_second);

    const auto download = [](TEdgeBrowser *host, const QString &name) {
        host->Navigate(QStringLiteral("https://www.twitch.tv/_download/file?name=") + name +
                       QStringLiteral("&bytes=100"));
    };
    download(m_first.get(), QStringLiteral("first.bin"));
    ZTRY_COMPARE_WITH_TIMEOUT(m_first->downloads()->rows().size(), 1, 20000);
    DownloadRow *row = m_first->downloads()->rows().constFirst();
    ZTRY_COMPARE_WITH_TIMEOUT(row->item()->outcome(), DownloadItem::Outcome::Completed, 20000);
    QCOMPARE(row->item()->fileName(), QStringLiteral("first.bin"));
    QVERIFY(m_second->downloads()->rows().isEmpty());
    QVERIFY(m_first->downloads()->isVisible());
    QVERIFY(!m_second->downloads()->isVisible());

    download(m_second.get(), QStringLiteral("second.bin"));
    ZTRY_COMPARE_WITH_TIMEOUT(m_second->downloads()->rows().size(), 1, 20000);
    QCOMPARE(m_second->downloads()->rows().constFirst()->item()->fileName(), QStringLiteral("second.bin"));
    QCOMPARE(m_first->downloads()->rows().size(), 1);

    // The first host gone, the second's downloads still land on its own bar.
    m_first.reset();
    download(m_second.get(), QStringLiteral("third.bin"));
    ZTRY_COMPARE_WITH_TIMEOUT(m_second->downloads()->rows().size(), 2, 20000);
}

ZENTROVA_ENGINE_TEST_MAIN(TestDownloadBars)
#include "tst_downloadbars.moc"
