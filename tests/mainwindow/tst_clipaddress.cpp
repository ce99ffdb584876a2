/*
 * Checks how a typed ID becomes the address of a clips page, and when an ID may join the history.
 * The functions under test take and return plain values, so no window or network is needed. An ID
 * normally goes into the address as typed; where that would change the host or port, it is put in
 * as one encoded path segment instead. The tests look at this from two sides: rules that the
 * parsed address must keep for difficult IDs, and exact strings for the fallback.
 */
#include "clipaddress.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

class TestClipAddress : public QObject
{
    Q_OBJECT

private slots:
    void composesAsTyped_data();
    void composesAsTyped();
    void neverLeavesTheHost_data();
    void neverLeavesTheHost();
    void guardFallsBackToOneSegment_data();
    void guardFallsBackToOneSegment();
    void historyRule_data();
    void historyRule();
};

void TestClipAddress::composesAsTyped_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "shroud"
                           << "https://www.twitch.tv/shroud/clips?filter=clips&range=all";
    // The spaces are not encoded at this stage; the address is still text, not a parsed URL.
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
    // Strings are compared, not QUrl objects, which could hide a difference in encoding.
    QCOMPARE(ClipAddress::clipsAddress(ClipAddress::baseAddress(), id), address);
}

// The program's base ends in "/", which no ID can leave; a base without one lets the ID
// reach the host and port, so only there do the guard and its fallback run.
void TestClipAddress::neverLeavesTheHost_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("id");
    // Two bases with twelve IDs each give 24 rows, named after the base and the ID.
    for (const QString &base : {ClipAddress::baseAddress(), QStringLiteral("http://127.0.0.1:8080")}) {
        for (const char *id :
             {"@evil.example/x", "//evil.example", "\\evil.example", "a b", "x?y#z", "..%2F..%2Fx", "../../x",
              ":443@evil.example", "%2F%2Fevil.example", "evil", ".evil.example", "0@evil.example"})
            QTest::addRow("%s %s", qPrintable(base), id) << base << QString::fromLatin1(id);
    }
}

void TestClipAddress::neverLeavesTheHost()
{
    QFETCH(QString, base);
    QFETCH(QString, id);
    const QUrl baseUrl(base);
    const QString address = ClipAddress::clipsAddress(base, id);
    const QUrl url(address);
    // Checked first, because an invalid QUrl has empty parts and the comparisons below would then
    // say little.
    QVERIFY2(url.isValid(), qPrintable(address));
    QVERIFY(address.startsWith(base));
    QCOMPARE(url.scheme(), baseUrl.scheme());
    QCOMPARE(url.host(), baseUrl.host());
    // Where the base names no port, both sides are -1.
    QCOMPARE(url.port(), baseUrl.port());
    QVERIFY(url.userInfo().isEmpty());
}

void TestClipAddress::guardFallsBackToOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("address");
    const QString base = QStringLiteral("http://127.0.0.1:8080");
    const QString suffix = QStringLiteral("/clips?filter=clips&range=all");
    // As typed where that stays on the host; as one encoded segment where it would not.
    QTest::newRow("path kept") << "/shroud" << base + u"/shroud"_s + suffix;
    // Joined as typed, 8080 and 0 would read as port 80800, which is above 65535, so a slash is
    // put before the ID.
    QTest::newRow("port taken") << "0" << base + u"/0"_s + suffix;
    QTest::newRow("user info") << "@evil.example/x" << base + u"/%40evil.example%2Fx"_s + suffix;
    QTest::newRow("other port") << ":443@evil.example" << base + u"/%3A443%40evil.example"_s + suffix;
    // "8080shroud" is no port, so this falls back too; with nothing to encode, just the slash is
    // added.
    QTest::newRow("plain") << "shroud" << base + u"/shroud"_s + suffix;
}

void TestClipAddress::guardFallsBackToOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QString, address);
    QCOMPARE(ClipAddress::clipsAddress(QStringLiteral("http://127.0.0.1:8080"), id), address);
}

void TestClipAddress::historyRule_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty history") << QStringList() << "a" << true;
    QTest::newRow("already there") << QStringList {u"a"_s, u"b"_s} << "b" << false;
    // The comparison is exact: case and spaces make a different ID.
    QTest::newRow("case differs") << QStringList {u"ABC"_s} << "abc" << true;
    QTest::newRow("spaces differ") << QStringList {u"abc"_s} << " abc" << true;
    QTest::newRow("repeats in history") << QStringList {u"a"_s, u"a"_s} << "a" << false;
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
