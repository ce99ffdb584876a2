// What a permission prompt asks: the site by its name and the feature in words.
#include "sitefeature.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Compares whole prompt sentences with what SiteFeatures::question builds from an origin and a
// feature. Each data row holds one origin, one feature and the full Japanese sentence, and the
// test function runs once for each row. A change of wording therefore has to be made in these rows
// too.
Q_DECLARE_METATYPE(SiteFeature)

class TestSiteFeature : public QObject
{
    Q_OBJECT

private slots:
    void question_data();
    void question();
};

void TestSiteFeature::question_data()
{
    QTest::addColumn<QUrl>("origin");
    QTest::addColumn<SiteFeature>("feature");
    QTest::addColumn<QString>("question");
    QTest::newRow("notifications") << QUrl(u"https://www.twitch.tv/"_s) << SiteFeature::Notifications
                                   << QStringLiteral("www.twitch.tv が通知の表示を求めています。");
    // 8443 is not the default port of https, so it is part of the name: the site reads
    // example.com:8443.
    QTest::newRow("camera, with port") << QUrl(u"https://example.com:8443/"_s) << SiteFeature::Camera
                                       << QStringLiteral("example.com:8443 がカメラの使用を求めています。");
    QTest::newRow("microphone") << QUrl(u"https://a.example/"_s) << SiteFeature::Microphone
                                << QStringLiteral("a.example がマイクの使用を求めています。");
    QTest::newRow("location") << QUrl(u"https://a.example/"_s) << SiteFeature::Geolocation
                              << QStringLiteral("a.example が現在地の使用を求めています。");
    QTest::newRow("screen") << QUrl(u"https://a.example/"_s) << SiteFeature::ScreenShare
                            << QStringLiteral("a.example が画面の共有を求めています。");
    // One question covers both reading and writing.
    QTest::newRow("clipboard") << QUrl(u"https://a.example/"_s) << SiteFeature::Clipboard
                               << QStringLiteral(
                                      "a.example がクリップボードの読み取りと書き込みを求めています。");
}

void TestSiteFeature::question()
{
    QFETCH(QUrl, origin);
    QFETCH(SiteFeature, feature);
    QFETCH(QString, question);
    QCOMPARE(SiteFeatures::question(origin, feature), question);
}

QTEST_APPLESS_MAIN(TestSiteFeature)
#include "tst_sitefeature.moc"
