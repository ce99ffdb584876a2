// What a page on the loopback site sees of the program, in its requests' headers and
// through navigator: the engine's Chromium without Qt's token and in Chrome's reduced
// form, client hints that say the same where the engine has them, and the desktop's
// languages. The test runs under a Japanese desktop and under C.
#include "browserhostwindow.h"
#include "enginetestmain.h"
#include "pagescript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <memory>

namespace {
QString chromium()
{
    return QString::fromLatin1(qWebEngineChromiumVersion());
}

QString chromiumMajor()
{
    return chromium().section(QLatin1Char('.'), 0, 0);
}

// "brand version" entries of a Sec-CH-UA header ("Chromium";v="140", ...), sorted.
QStringList headerBrands(const QString &header)
{
    QStringList brands;
    const QRegularExpression entry(QStringLiteral("\"([^\"]*)\";v=\"([^\"]*)\""));
    for (auto it = entry.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        brands << match.captured(1) + QLatin1Char(' ') + match.captured(2);
    }
    brands.sort();
    return brands;
}

// The same of navigator.userAgentData's [{brand, version}, ...], sorted.
QStringList scriptBrands(const QJsonArray &list)
{
    QStringList brands;
    for (const QJsonValue &item : list)
        brands << item[QLatin1String("brand")].toString() + QLatin1Char(' ') +
                item[QLatin1String("version")].toString();
    brands.sort();
    return brands;
}

#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Chromium's made-up brand that keeps sites from matching brand lists exactly ("Not:A-Brand",
// "Not A(Brand" and the like).
bool isGreaseBrand(const QString &brand)
{
    return QRegularExpression(QStringLiteral("^Not.A.Brand$")).match(brand).hasMatch();
}

// The entries besides the made-up brand: what the brands really say.
QStringList realBrands(const QStringList &brands)
{
    QStringList real;
    for (const QString &brand : brands) {
        if (!isGreaseBrand(brand.section(QLatin1Char(' '), 0, -2)))
            real << brand;
    }
    return real;
}
#endif
} // namespace

class TestSiteIdentityPage : public QObject
{
    Q_OBJECT

public:
    explicit TestSiteIdentityPage(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void userAgent();
    void clientHints();
    void languages();

private:
    QJsonObject pageSees(const QString &script);

    FakeTwitch *m_site;
    std::unique_ptr<BrowserHostWindow> m_window;
    FakeTwitch::Request m_request;
};

void TestSiteIdentityPage::initTestCase()
{
    qInfo("Qt WebEngine %s, Chromium %s, desktop languages %s", qWebEngineVersion(),
          qWebEngineChromiumVersion(), qPrintable(QLocale::system().uiLanguages().join(QLatin1Char(' '))));
    m_window = std::make_unique<BrowserHostWindow>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY(EventWait::windowExposed(m_window.get()));
    m_window->browser->Navigate(QStringLiteral("https://www.twitch.tv/"));
    QVERIFY(m_site->waitForTarget(QStringLiteral("/")));
    ZTRY_COMPARE_WITH_TIMEOUT(
        evaluate(m_window->browser->page(), QStringLiteral("document.title")).toString(),
        QStringLiteral("fake twitch home"), 20000);
    m_request = m_site->lastRequest(QStringLiteral("/"));
    for (auto it = m_request.identity.cbegin(); it != m_request.identity.cend(); ++it)
        qInfo("header %s: %s", qPrintable(it.key()), qPrintable(it.value()));
}

void TestSiteIdentityPage::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

// What a script in the page reads, as JSON; the script may answer with a promise.
QJsonObject TestSiteIdentityPage::pageSees(const QString &script)
{
    QWebEnginePage *page = m_window->browser->page();
    evaluate(page,
             QStringLiteral("window.zentrovaSeen = ''; Promise.resolve(%1).then("
                            "v => window.zentrovaSeen = JSON.stringify(v), "
                            "e => window.zentrovaSeen = JSON.stringify({error: String(e)})); 0")
                 .arg(script));
    QString seen;
    EventWait::until(
        [&] {
            seen = evaluate(page, QStringLiteral("window.zentrovaSeen")).toString();
            return !seen.isEmpty();
        },
        20000);
    qInfo("%s: %s", qPrintable(script), qPrintable(seen));
    return QJsonDocument::fromJson(seen.toUtf8()).object();
}

void TestSiteIdentityPage::userAgent()
{
    const QString header = m_request.identity.value(QStringLiteral("USER-AGENT"));
    const QRegularExpression form(
        QStringLiteral("^Mozilla/5\\.0 \\(X11; Linux [^)]+\\) AppleWebKit/537\\.36 "
                       "\\(KHTML, like Gecko\\) Chrome/%1\\.0\\.0\\.0 Safari/537\\.36$")
            .arg(chromiumMajor()));
    QVERIFY2(form.match(header).hasMatch(), qPrintable(header));
    QCOMPARE(pageSees(QStringLiteral("{agent: navigator.userAgent}"))[QLatin1String("agent")].toString(),
             header);
}

void TestSiteIdentityPage::clientHints()
{
    const QJsonObject data =
        pageSees(QStringLiteral("navigator.userAgentData ? {brands: navigator.userAgentData.brands, "
                                "mobile: navigator.userAgentData.mobile, "
                                "platform: navigator.userAgentData.platform} : {}"));
    const QStringList sent = headerBrands(m_request.identity.value(QStringLiteral("SEC-CH-UA")));
    const QStringList read = scriptBrands(data[QLatin1String("brands")].toArray());
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Chromium N and the made-up brand, nothing else, in the headers and to scripts alike.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(realBrands(sent), QStringList {QStringLiteral("Chromium ") + chromiumMajor()});
    QCOMPARE(read, sent);
    QCOMPARE(m_request.identity.value(QStringLiteral("SEC-CH-UA-MOBILE")), QStringLiteral("?0"));
    QCOMPARE(m_request.identity.value(QStringLiteral("SEC-CH-UA-PLATFORM")), QStringLiteral("\"Linux\""));
    QCOMPARE(data[QLatin1String("mobile")].toBool(true), false);
    QCOMPARE(data[QLatin1String("platform")].toString(), QStringLiteral("Linux"));
    // What a site may ask for besides: the engine's full version, under the same brands.
    const QJsonObject high = pageSees(QStringLiteral("navigator.userAgentData.getHighEntropyValues("
                                                     "['fullVersionList', 'platform', 'mobile'])"));
    const QStringList full = scriptBrands(high[QLatin1String("fullVersionList")].toArray());
    QCOMPARE(full.size(), 2);
    QCOMPARE(realBrands(full), QStringList {QStringLiteral("Chromium ") + chromium()});
    QCOMPARE(high[QLatin1String("platform")].toString(), QStringLiteral("Linux"));
#else
    // The engine offers no client hints to set: none reach the site, in a header or to
    // scripts, rather than hints that differ from one to the other.
    QCOMPARE(sent, QStringList());
    QCOMPARE(m_request.identity.value(QStringLiteral("SEC-CH-UA-PLATFORM")), QString());
    QCOMPARE(read, QStringList());
#endif
}

void TestSiteIdentityPage::languages()
{
    const bool japanese = qEnvironmentVariable("LANG").startsWith(QLatin1String("ja"));
    const QString header =
        japanese ? QStringLiteral("ja-JP,ja;q=0.9,en;q=0.8") : QStringLiteral("en-US,en;q=0.9");
    QCOMPARE(m_request.identity.value(QStringLiteral("ACCEPT-LANGUAGE")), header);
    const QJsonObject seen =
        pageSees(QStringLiteral("{languages: navigator.languages, language: navigator.language}"));
    QStringList languages;
    for (const QJsonValue &language : seen[QLatin1String("languages")].toArray())
        languages << language.toString();
    QCOMPARE(languages.join(QLatin1Char(',')),
             japanese ? QStringLiteral("ja-JP,ja,en") : QStringLiteral("en-US,en"));
    QCOMPARE(seen[QLatin1String("language")].toString(), languages.value(0));
}

ZENTROVA_ENGINE_TEST_MAIN(TestSiteIdentityPage)
#include "tst_siteidentitypage.moc"
