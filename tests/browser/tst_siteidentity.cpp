// How the program presents itself to sites, as text: the languages a desktop's locale
// asks for, and the user agent made from the engine's own.
#include "acceptlanguage.h"
#include "siteidentity.h"

#include <QTest>

namespace {
// The names given, apart at spaces.
QStringList tags(const char *names)
{
    // Skipping empty parts means that doubled or trailing spaces add no blank tag, and that an
    // empty text gives an empty list instead of a list holding one empty string.
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

// Two table-driven tests, each fed by the slot of the same name with _data added. Every case
// passes its inputs as plain arguments, so the results don't depend on the locale or the engine of
// the machine that runs them.
class TestSiteIdentity : public QObject
{
    Q_OBJECT

private slots:
    void languages_data();
    void languages();
    void userAgent_data();
    void userAgent();
};

void TestSiteIdentity::languages_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("header");

    // As QLocale::uiLanguages() gives them, with and without the script Qt may add.
    QTest::newRow("Japanese desktop") << tags("ja-JP ja") << QStringLiteral("ja-JP,ja;q=0.9,en;q=0.8");
    // Without its script ja-Jpan-JP becomes ja-JP, which the list already has; the expected header
    // names it once.
    QTest::newRow("Japanese with its script")
        << tags("ja-Jpan-JP ja-JP ja") << QStringLiteral("ja-JP,ja;q=0.9,en;q=0.8");
    // The bare language is added after its region even when the desktop doesn't list it, and
    // English closes the list.
    QTest::newRow("Japanese region only") << tags("ja-JP") << QStringLiteral("ja-JP,ja;q=0.9,en;q=0.8");
    // The underscore becomes a hyphen and the encoding after the dot is dropped, so ja_JP.UTF-8
    // counts as ja-JP.
    QTest::newRow("POSIX name") << tags("ja_JP.UTF-8") << QStringLiteral("ja-JP,ja;q=0.9,en;q=0.8");
    QTest::newRow("US English") << tags("en-US en-Latn-US en") << QStringLiteral("en-US,en;q=0.9");
    QTest::newRow("British English") << tags("en-GB en") << QStringLiteral("en-GB,en;q=0.9");
    // C names no language, so the expected result is the same as for a US English desktop.
    QTest::newRow("C") << tags("C") << QStringLiteral("en-US,en;q=0.9");
    QTest::newRow("POSIX") << tags("POSIX") << QStringLiteral("en-US,en;q=0.9");
    QTest::newRow("none") << tags("") << QStringLiteral("en-US,en;q=0.9");
    // The bare de waits until after the last German region instead of following de-CH directly.
    // Each place costs 0.1: de-CH has no weight written, then de-DE 0.9, de 0.8 and en 0.7.
    QTest::newRow("two regions of one language")
        << tags("de-CH de-DE") << QStringLiteral("de-CH,de-DE;q=0.9,de;q=0.8,en;q=0.7");
    // English is already in the list, so it isn't added a second time at the end.
    QTest::newRow("Japanese, then English (LANGUAGE=ja:en)")
        << tags("ja-JP ja en") << QStringLiteral("ja-JP,ja;q=0.9,en;q=0.8");
    // English keeps the region the user gave, and the closing en is the bare language of en-US.
    QTest::newRow("English wanted second, by region")
        << tags("ja-JP en-US") << QStringLiteral("ja-JP,ja;q=0.9,en-US;q=0.8,en;q=0.7");
    // The script goes even where it tells two ways of writing apart: zh-Hant-TW and zh-TW merge
    // into one zh-TW entry.
    QTest::newRow("Chinese scripts") << tags("zh-Hant-TW zh-TW") << QStringLiteral("zh-TW,zh;q=0.9,en;q=0.8");
    QTest::newRow("numeric region") << tags("es-419") << QStringLiteral("es-419,es;q=0.9,en;q=0.8");
    QTest::newRow("modifier") << tags("de_DE@euro") << QStringLiteral("de-DE,de;q=0.9,en;q=0.8");
    // The tenth entry, nb, is the first to reach 0.1, and pl, ja and en after it stay there. One
    // more step down would give q=0, which in HTTP marks a language as not acceptable.
    QTest::newRow("weights stop at 0.1")
        << tags("fr de it es pt nl sv da fi nb pl ja")
        << QStringLiteral(
               "fr,de;q=0.9,it;q=0.8,es;q=0.7,pt;q=0.6,nl;q=0.5,sv;q=0.4,da;q=0.3,fi;q=0.2,nb;q=0.1,"
               "pl;q=0.1,ja;q=0.1,en;q=0.1");
}

void TestSiteIdentity::languages()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, header);
    const QStringList languages = AcceptLanguage::languages(uiLanguages);
    // The header is built from the list that languages() returned, so a wrong header can come from
    // either function; the comparison of the plain list below tells which.
    QCOMPARE(AcceptLanguage::header(languages), header);
    // navigator.languages: the same, in the same order, without the weights.
    QStringList plain;
    // The expected list is taken from the expected header, so the two can't drift apart in the
    // table: "ja-JP,ja;q=0.9" gives ja-JP and ja.
    for (const QString &entry : header.split(QLatin1Char(',')))
        plain << entry.section(QLatin1Char(';'), 0, 0);
    QCOMPARE(languages, plain);
}

void TestSiteIdentity::userAgent_data()
{
    QTest::addColumn<QString>("engineDefault");
    QTest::addColumn<QString>("chromium");
    QTest::addColumn<QString>("agent");

    // This beginning is the same in input and result, so the rows differ only in the tokens after
    // it.
    const QString head =
        QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) ");
    // The QtWebEngine token goes, and of Chromium's version only the major number stays:
    // 102.0.5005.177 becomes 102.0.0.0.
    QTest::newRow("6.4") << head + QLatin1String("QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36")
                         << QStringLiteral("102.0.5005.177")
                         << head + QLatin1String("Chrome/102.0.0.0 Safari/537.36");
    QTest::newRow("6.10 on 6.8's Qt")
        << head + QLatin1String("QtWebEngine/6.8.2 Chrome/134.0.6998.208 Safari/537.36")
        << QStringLiteral("134.0.6998.208") << head + QLatin1String("Chrome/134.0.0.0 Safari/537.36");
    QTest::newRow("6.11") << head + QLatin1String("QtWebEngine/6.11.2 Chrome/140.0.7339.207 Safari/537.36")
                          << QStringLiteral("140.0.7339.207")
                          << head + QLatin1String("Chrome/140.0.0.0 Safari/537.36");
    // The engine's real Chromium wins over what its user agent says.
    QTest::newRow("user agent behind the engine")
        << head + QLatin1String("QtWebEngine/6.8.2 Chrome/122.0.6261.171 Safari/537.36")
        << QStringLiteral("134.0.6998.208") << head + QLatin1String("Chrome/134.0.0.0 Safari/537.36");
    // With no Qt token to remove and the version already cut down, the text has to come through
    // unchanged.
    QTest::newRow("reduced already") << head + QLatin1String("Chrome/140.0.0.0 Safari/537.36")
                                     << QStringLiteral("140.0.7339.207")
                                     << head + QLatin1String("Chrome/140.0.0.0 Safari/537.36");
    // Same engine text as in the "6.4" row, but here the Chrome version stays in full; the Qt
    // token is removed all the same.
    QTest::newRow("no Chromium version")
        << head + QLatin1String("QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36") << QStringLiteral("")
        << head + QLatin1String("Chrome/102.0.5005.177 Safari/537.36");
}

void TestSiteIdentity::userAgent()
{
    QFETCH(QString, engineDefault);
    QFETCH(QString, chromium);
    QFETCH(QString, agent);
    QCOMPARE(SiteIdentity::userAgent(engineDefault, chromium), agent);
}

// A QCoreApplication is enough, as the tests handle only text and need no display.
QTEST_GUILESS_MAIN(TestSiteIdentity)
#include "tst_siteidentity.moc"
