#include "settings/inicodec.h"

#include <QtTest>

Q_DECLARE_METATYPE(IniEncoding)

namespace {

const QString japanese = QStringLiteral("[Items]\r\nName=日本語,チャンネル,\r\n\r\n");

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

QByteArray utf16(const QString &s, QStringConverter::Encoding e)
{
    QStringEncoder encoder(e);
    return encoder.encode(s);
}

} // namespace

class TestIniCodec : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void roundTrip_data();
    void roundTrip();
    void systemFallback_data();
    void systemFallback();
};

void TestIniCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<IniEncoding>("encoding");

    QTest::newRow("no mark") << QByteArray("[A]\r\n") << "[A]\r\n" << IniEncoding::System;
    QTest::newRow("empty") << QByteArray() << "" << IniEncoding::System;
    QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + utf8(japanese) << japanese << IniEncoding::Utf8Bom;
    QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << "" << IniEncoding::Utf8Bom;
    QTest::newRow("UTF-16LE mark") << "\xFF\xFE" + utf16(japanese, QStringConverter::Utf16LE) << japanese
                                   << IniEncoding::Utf16LE;
    QTest::newRow("UTF-16BE mark") << "\xFE\xFF" + utf16(japanese, QStringConverter::Utf16BE) << japanese
                                   << IniEncoding::Utf16BE;
    QTest::newRow("second mark is content")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + QLatin1Char('x')
        << IniEncoding::Utf8Bom;
    QTest::newRow("half a character at the end") << QByteArray("\xFF\xFE"
                                                               "A\0B",
                                                               5)
                                                 << "A\uFFFD" << IniEncoding::Utf16LE;
#ifdef Q_OS_UNIX
    QTest::newRow("partial mark") << QByteArray("\xEF\xBB"
                                                "A")
                                  << "\uFFFD\uFFFDA" << IniEncoding::System;
#endif
}

void TestIniCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(IniEncoding, encoding);
    const DecodedText decoded = decodeIniBytes(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
}

void TestIniCodec::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<IniEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("system, ASCII") << "[A]\r\n" << IniEncoding::System << QByteArray("[A]\r\n");
    QTest::newRow("system, empty") << "" << IniEncoding::System << QByteArray();
    QTest::newRow("UTF-8") << "[Ä]" << IniEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF[\xC3\x84]");
    QTest::newRow("UTF-8, empty") << "" << IniEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("UTF-16LE") << "[日]" << IniEncoding::Utf16LE << QByteArray("\xFF\xFE[\0\xE5\x65]\0", 8);
    QTest::newRow("UTF-16BE") << "[日]" << IniEncoding::Utf16BE << QByteArray("\xFE\xFF\0[\x65\xE5\0]", 8);
    QTest::newRow("UTF-16LE, surrogate pair")
        << "\U0001F600" << IniEncoding::Utf16LE << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6);
#ifdef Q_OS_UNIX
    QTest::newRow("system is UTF-8 here") << japanese << IniEncoding::System << utf8(japanese);
#endif
}

void TestIniCodec::encode()
{
    QFETCH(QString, text);
    QFETCH(IniEncoding, encoding);
    QFETCH(QByteArray, bytes);
    IniEncoding used = encoding;
    QCOMPARE(encodeIniText(text, used), bytes);
    QCOMPARE(used, encoding);
}

void TestIniCodec::roundTrip_data()
{
    QTest::addColumn<IniEncoding>("encoding");
    QTest::newRow("UTF-8 with mark") << IniEncoding::Utf8Bom;
    QTest::newRow("UTF-16LE with mark") << IniEncoding::Utf16LE;
    QTest::newRow("UTF-16BE with mark") << IniEncoding::Utf16BE;
#ifdef Q_OS_UNIX
    QTest::newRow("no mark") << IniEncoding::System;
#endif
}

void TestIniCodec::roundTrip()
{
    QFETCH(IniEncoding, encoding);
    IniEncoding used = encoding;
    const QByteArray bytes = encodeIniText(japanese, used);
    QCOMPARE(used, encoding);
    const DecodedText decoded = decodeIniBytes(bytes);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.text, japanese);
    IniEncoding again = decoded.encoding;
    QCOMPARE(encodeIniText(decoded.text, again), bytes);
}

// The real system code page is UTF-8 here and holds everything, so Latin-1
// stands in for a Windows ANSI code page. Qt's Latin-1 encoder writes "?"
// without reporting an error, as some code pages do.
void TestIniCodec::systemFallback_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<IniEncoding>("before");
    QTest::addColumn<IniEncoding>("after");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("representable stays")
        << "[A]\r\nk=é\r\n"
        << IniEncoding::System << IniEncoding::System << QByteArray("[A]\r\nk=\xE9\r\n");
    QTest::newRow("Japanese switches to UTF-8 with mark")
        << japanese << IniEncoding::System << IniEncoding::Utf8Bom << "\xEF\xBB\xBF" + utf8(japanese);
    QTest::newRow("one character is enough") << "k=é€" << IniEncoding::System << IniEncoding::Utf8Bom
                                             << QByteArray("\xEF\xBB\xBFk=\xC3\xA9\xE2\x82\xAC");
    QTest::newRow("marked files unaffected")
        << "k=日" << IniEncoding::Utf16BE << IniEncoding::Utf16BE << QByteArray("\xFE\xFF\0k\0=\x65\xE5", 8);
}

void TestIniCodec::systemFallback()
{
    QFETCH(QString, text);
    QFETCH(IniEncoding, before);
    QFETCH(IniEncoding, after);
    QFETCH(QByteArray, bytes);
    IniEncoding used = before;
    QCOMPARE(encodeIniTextWithSystem(text, used, QStringConverter::Latin1), bytes);
    QCOMPARE(used, after);
    // After the switch the text reads back whole on any system.
    if (after != IniEncoding::System)
        QCOMPARE(decodeIniBytes(bytes).text, text);
}

QTEST_GUILESS_MAIN(TestIniCodec)
#include "tst_inicodec.moc"
