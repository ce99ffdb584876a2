#include "historyvalue.h"
#include "inidocument.h"

#include <QtTest>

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
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty") << QStringList() << "";
    QTest::newRow("one") << QStringList {"a"} << "a,";
    QTest::newRow("a b") << QStringList {"a", "b"} << "a,b,";
    QTest::newRow("three") << QStringList {"a", "b", "c"} << "a,b,c,";
    QTest::newRow("empty entry") << QStringList {"a", "", "b"} << "a,,b,";
    QTest::newRow("only an empty entry") << QStringList {""} << ",";
    QTest::newRow("comma kept as is") << QStringList {"x,y"} << "x,y,";
    QTest::newRow("blanks kept") << QStringList {"  a ", "b"} << "  a ,b,";
    QTest::newRow("CR LF inside") << QStringList {"a\r\nb"} << "a,b,";
    QTest::newRow("lone CR and LF inside") << QStringList {"a\rb\nc"} << "a,b,c,";
    QTest::newRow("LF CR is two breaks") << QStringList {"a\n\rb"} << "a,,b,";
    QTest::newRow("break at an entry's end") << QStringList {"a\r", "\nb"} << "a,,,b,";
    QTest::newRow("Japanese") << QStringList {"日本語", "チャンネル"} << "日本語,チャンネル,";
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
    QTest::newRow("a b with trailing comma") << "a,b," << QStringList {"a", "b"};
    QTest::newRow("a b without trailing comma") << "a,b" << QStringList {"a", "b"};
    QTest::newRow("two commas in a row") << "a,,b," << QStringList {"a", "", "b"};
    QTest::newRow("comma alone") << "," << QStringList {""};
    QTest::newRow("two commas") << ",," << QStringList {"", ""};
    QTest::newRow("leading comma") << ",a" << QStringList {"", "a"};
    QTest::newRow("blanks kept") << " a , b" << QStringList {" a ", " b"};
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList {"a", "b"};
    QTest::newRow("lone CR") << "a\rb" << QStringList {"a", "b"};
    QTest::newRow("lone LF") << "a\nb\n" << QStringList {"a", "b"};
    QTest::newRow("CR then comma") << "a\r,b" << QStringList {"a", "", "b"};
    QTest::newRow("comma then LF") << "a,\nb" << QStringList {"a", "", "b"};
    QTest::newRow("Japanese") << "日本語,チャンネル," << QStringList {"日本語", "チャンネル"};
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
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("loaded");

    QTest::newRow("empty") << QStringList() << "Name=" << QStringList();
    QTest::newRow("a b") << QStringList {"a", "b"} << "Name=a,b," << QStringList {"a", "b"};
    QTest::newRow("empties and repeats kept")
        << QStringList {"a", "", "a"} << "Name=a,,a," << QStringList {"a", "", "a"};
    QTest::newRow("comma inside an ID splits")
        << QStringList {"x,y", "z"} << "Name=x,y,z," << QStringList {"x", "y", "z"};
    QTest::newRow("first entry's leading blanks lost")
        << QStringList {"  a", "  b"} << "Name=  a,  b," << QStringList {"a", "  b"};
    QTest::newRow("empty first entry kept") << QStringList {"", "b"} << "Name=,b," << QStringList {"", "b"};
    QTest::newRow("last entry's trailing blanks kept")
        << QStringList {"a  "} << "Name=a  ," << QStringList {"a  "};
    QTest::newRow("line break inside an ID splits")
        << QStringList {"a\nb"} << "Name=a,b," << QStringList {"a", "b"};
}

void TestHistoryValue::acrossRestart()
{
    QFETCH(QStringList, saved);
    QFETCH(QString, line);
    QFETCH(QStringList, loaded);

    IniDocument doc;
    doc.writeString(QStringLiteral("Items"), QStringLiteral("Name"), encodeHistory(saved));
    const QString text = doc.toText();
    QCOMPARE(text, QStringLiteral("[Items]\r\n") + line + QStringLiteral("\r\n\r\n"));
    const IniDocument next = IniDocument::parse(text);
    QCOMPARE(decodeHistory(next.readString(QStringLiteral("Items"), QStringLiteral("Name"), QString())),
             loaded);
}

QTEST_GUILESS_MAIN(TestHistoryValue)
#include "tst_historyvalue.moc"
