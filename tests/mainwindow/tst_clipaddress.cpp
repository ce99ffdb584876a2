#include "clipaddress.h"

#include <QTest>
#include <QUrl>

class TestClipAddress : public QObject
{
    Q_OBJECT

private slots:
    void composesAsTyped_data();
    void composesAsTyped();
    void neverLeavesTheHost_data();
    void neverLeavesTheHost();
    void historyRule_data();
    void historyRule();
};

void TestClipAddress::composesAsTyped_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "shroud"
                           << "https://www.twitch.tv/shroud/clips?filter=clips&range=all";
    QTest::newRow("spaces kept") << " a b "
                                 << "https://www.twitch.tv/ a b /clips?filter=clips&range=all";
    QTest::newRow("slash kept") << "a/b"
                                << "https://www.twitch.tv/a/b/clips?filter=clips&range=all";
    QTest::newRow("query kept") << "x?y#z"
                                << "https://www.twitch.tv/x?y#z/clips?filter=clips&range=all";
    QTest::newRow("japanese") << QStringLiteral("日本")
                              << QStringLiteral("https://www.twitch.tv/日本/clips?filter=clips&range=all");
}

void TestClipAddress::composesAsTyped()
{
    QFETCH(QString, id);
    QFETCH(QString, address);
    QCOMPARE(ClipAddress::clipsAddress(ClipAddress::baseAddress(), id), address);
}

void TestClipAddress::neverLeavesTheHost_data()
{
    QTest::addColumn<QString>("id");
    for (const char *id : {"@evil.example/x", "//evil.example", "\\evil.example", "a b", "x?y#z",
                           "..%2F..%2Fx", "../../x", ":443@evil.example", "%2F%2Fevil.example"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

void TestClipAddress::neverLeavesTheHost()
{
    QFETCH(QString, id);
    const QUrl url(ClipAddress::clipsAddress(ClipAddress::baseAddress(), id));
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), QStringLiteral("www.twitch.tv"));
    QCOMPARE(url.port(), -1);
    QVERIFY(url.userInfo().isEmpty());
}

void TestClipAddress::historyRule_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty history") << QStringList() << "a" << true;
    QTest::newRow("already there") << QStringList {"a", "b"} << "b" << false;
    QTest::newRow("case differs") << QStringList {"ABC"} << "abc" << true;
    QTest::newRow("spaces differ") << QStringList {"abc"} << " abc" << true;
    QTest::newRow("repeats in history") << QStringList {"a", "a"} << "a" << false;
}

void TestClipAddress::historyRule()
{
    QFETCH(QStringList, history);
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    QCOMPARE(ClipAddress::historyAccepts(history, id), accepted);
}

QTEST_GUILESS_MAIN(TestClipAddress)
#include "tst_clipaddress.moc"
