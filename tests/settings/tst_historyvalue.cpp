/*
 * Checks how a history list becomes one INI value and is read back. encodeHistory() ends each
 * entry with a comma and turns line breaks into commas; decodeHistory() splits at commas and at
 * line breaks. Both are tested alone first, then joined through IniDocument text, where trimming
 * and splitting can change what comes back. The rows come from the _data slots, which Qt Test runs
 * before the slot of the same name.
 */
#include "historyvalue.h"
#include "inidocument.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestHistoryValue : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void acrossRestart_data();
    void acrossRestart();
};

void TestHistoryValue::encode_data()
{
    // Column names and types have to match the QFETCH lines in encode(); a mismatch shows when the
    // test runs, not when it compiles.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty") << QStringList() << "";
    QTest::newRow("one") << QStringList {u"a"_s} << "a,";
    QTest::newRow("a b") << QStringList {u"a"_s, u"b"_s} << "a,b,";
    QTest::newRow("three") << QStringList {u"a"_s, u"b"_s, u"c"_s} << "a,b,c,";
    QTest::newRow("empty entry") << QStringList {u"a"_s, u""_s, u"b"_s} << "a,,b,";
    // The closing comma is what tells a list with one empty entry (",") from an empty list ("").
    QTest::newRow("only an empty entry") << QStringList {u""_s} << ",";
    QTest::newRow("comma kept as is") << QStringList {u"x,y"_s} << "x,y,";
    QTest::newRow("blanks kept") << QStringList {u"  a "_s, u"b"_s} << "  a ,b,";
    QTest::newRow("CR LF inside") << QStringList {u"a\r\nb"_s} << "a,b,";
    QTest::newRow("lone CR and LF inside") << QStringList {u"a\rb\nc"_s} << "a,b,c,";
    // CR LF is one break, but LF CR is two, so an empty entry appears between "a" and "b".
    QTest::newRow("LF CR is two breaks") << QStringList {u"a\n\rb"_s} << "a,,b,";
    // The CR and the LF sit in different entries and don't pair up: one comma for the CR, one
    // ending the first entry, one for the LF.
    QTest::newRow("break at an entry's end") << QStringList {u"a\r"_s, u"\nb"_s} << "a,,,b,";
    QTest::newRow("Japanese") << QStringList {u"日本語"_s, u"チャンネル"_s} << "日本語,チャンネル,";
}

void TestHistoryValue::encode()
{
    QFETCH(QStringList, items);
    QFETCH(QString, value);
    QCOMPARE(encodeHistory(items), value);
}

void TestHistoryValue::decode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("a b with trailing comma") << "a,b," << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("a b without trailing comma") << "a,b" << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("two commas in a row") << "a,,b," << QStringList {u"a"_s, u""_s, u"b"_s};
    // A separator at the end closes the last entry and opens no new one, so "," is one empty entry
    // and ",," is two.
    QTest::newRow("comma alone") << "," << QStringList {u""_s};
    QTest::newRow("two commas") << ",," << QStringList {u""_s, u""_s};
    QTest::newRow("leading comma") << ",a" << QStringList {u""_s, u"a"_s};
    QTest::newRow("blanks kept") << " a , b" << QStringList {u" a "_s, u" b"_s};
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("lone CR") << "a\rb" << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("lone LF") << "a\nb\n" << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("CR then comma") << "a\r,b" << QStringList {u"a"_s, u""_s, u"b"_s};
    QTest::newRow("comma then LF") << "a,\nb" << QStringList {u"a"_s, u""_s, u"b"_s};
    QTest::newRow("Japanese") << "日本語,チャンネル," << QStringList {u"日本語"_s, u"チャンネル"_s};
}

void TestHistoryValue::decode()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    QCOMPARE(decodeHistory(value), items);
}

// Saved by one run, loaded by the next: through the INI text, as the program does.
void TestHistoryValue::acrossRestart_data()
{
    // "saved" goes in, "line" is the INI text in between, "loaded" comes out; the two lists differ
    // where the format can't hold an entry as it was.
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("loaded");

    QTest::newRow("empty") << QStringList() << "Name=" << QStringList();
    QTest::newRow("a b") << QStringList {u"a"_s, u"b"_s} << "Name=a,b," << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("empties and repeats kept")
        << QStringList {u"a"_s, u""_s, u"a"_s} << "Name=a,,a," << QStringList {u"a"_s, u""_s, u"a"_s};
    QTest::newRow("comma inside an ID splits")
        << QStringList {u"x,y"_s, u"z"_s} << "Name=x,y,z," << QStringList {u"x"_s, u"y"_s, u"z"_s};
    // Parsing trims the blanks after "=", which belong to the first entry. Those of the second
    // follow a comma inside the value and stay.
    QTest::newRow("first entry's leading blanks lost")
        << QStringList {u"  a"_s, u"  b"_s} << "Name=  a,  b," << QStringList {u"a"_s, u"  b"_s};
    QTest::newRow("empty first entry kept")
        << QStringList {u""_s, u"b"_s} << "Name=,b," << QStringList {u""_s, u"b"_s};
    // The closing comma comes after the blanks, so trimming the end of the line doesn't reach
    // them.
    QTest::newRow("last entry's trailing blanks kept")
        << QStringList {u"a  "_s} << "Name=a  ," << QStringList {u"a  "_s};
    QTest::newRow("line break inside an ID splits")
        << QStringList {u"a\nb"_s} << "Name=a,b," << QStringList {u"a"_s, u"b"_s};
}

void TestHistoryValue::acrossRestart()
{
    QFETCH(QStringList, saved);
    QFETCH(QString, line);
    QFETCH(QStringList, loaded);

    IniDocument doc;
    doc.writeString(QStringLiteral("Items"), QStringLiteral("Name"), encodeHistory(saved));
    const QString text = doc.toText();
    // Comparing the whole text fixes the layout as well: CR LF line ends and a blank line after
    // the section.
    QCOMPARE(text, QStringLiteral("[Items]\r\n") + line + QStringLiteral("\r\n\r\n"));
    const IniDocument next = IniDocument::parse(text);
    QCOMPARE(decodeHistory(next.readString(QStringLiteral("Items"), QStringLiteral("Name"), QString())),
             loaded);
}

QTEST_GUILESS_MAIN(TestHistoryValue)
#include "tst_historyvalue.moc"
