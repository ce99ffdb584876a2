/*
 * Checks how INI bytes become text and turn into bytes again. decodeIniBytes() picks the encoding
 * from the byte order mark, or reports System without one, and returns it beside the text in
 * DecodedText. encodeIniText() takes that encoding to write the same form again, and may change
 * it. The WithSystem variants take a code page by name, so the cases don't depend on the machine's
 * own. Bytes that don't decode travel through the text, and through IniDocument, as lone low
 * surrogates.
 */
#include "inicodec.h"
#include "inidocument.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the enum be a test data column, whose cells are stored by meta type. It stands at global
// scope because the macro specialises a global Qt template.
Q_DECLARE_METATYPE(IniEncoding)

namespace {

const QString japanese = QStringLiteral("[Items]\r\nName=日本語,チャンネル,\r\n\r\n");

// "{E9}" stands for the byte 0xE9 held undecoded, U+DCE9.
QString kept(const QString &pattern)
{
    // Two upper-case hex digits are required, so a brace that isn't part of a marker stays an
    // ordinary character.
    static const QRegularExpression marker(QStringLiteral("\\{([0-9A-F]{2})\\}"));
    QString out;
    qsizetype last = 0;
    // "last" is the end of the part already copied. For "caf{E9}," the loop copies "caf", adds
    // U+DCE9 and sets last to 7; the return then adds the comma.
    for (const QRegularExpressionMatch &m : marker.globalMatch(pattern)) {
        out += QStringView(pattern).sliced(last, m.capturedStart() - last);
        out += QChar(char16_t(0xDC00 + m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + pattern.mid(last);
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// The encoder writes no byte order mark by default, so callers put it in front themselves.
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
    void undecodableBytesSurvive_data();
    void undecodableBytesSurvive();
    void codePageBytesSurvive_data();
    void codePageBytesSurvive();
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
    // Just the first mark is taken off; a second one is text, U+FEFF, and has to survive a
    // rewrite.
    QTest::newRow("second mark is content")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + QLatin1Char('x')
        << IniEncoding::Utf8Bom;
    // Five bytes: the mark, a whole "A" and one byte of a second character, which reads as U+FFFD.
    // The length is given because of the zero byte, and the literal is split because "A" would
    // otherwise be taken into the hex escape.
    QTest::newRow("half a character at the end") << QByteArray("\xFF\xFE"
                                                               "A\0B",
                                                               5)
                                                 << "A\uFFFD" << IniEncoding::Utf16LE;
#ifdef Q_OS_UNIX
    // Not a mark, and not UTF-8 either: each byte is kept for the next write.
    QTest::newRow("partial mark") << QByteArray("\xEF\xBB"
                                                "A")
                                  << kept(u"{EF}{BB}A"_s) << IniEncoding::System;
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
    // The mark is written even for empty text, so an empty file keeps its encoding, as the "UTF-8
    // mark alone" row of decode_data() reads it.
    QTest::newRow("UTF-8, empty") << "" << IniEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF");
    // The length is passed because the zero bytes would end the string early: 2 bytes of mark and
    // 3 characters of 2 bytes make 8.
    QTest::newRow("UTF-16LE") << "[日]" << IniEncoding::Utf16LE << QByteArray("\xFF\xFE[\0\xE5\x65]\0", 8);
    QTest::newRow("UTF-16BE") << "[日]" << IniEncoding::Utf16BE << QByteArray("\xFE\xFF\0[\x65\xE5\0]", 8);
    // U+1F600 is the pair D83D DE00. The units keep their order and the bytes within each are
    // swapped, giving 3D D8 00 DE.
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
    // A copy, because encodeIniText() can change the encoding passed to it; the second comparison
    // shows that it didn't here.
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

// Encoding the decoded text a second time has to give the same bytes, so repeated load and save
// doesn't drift.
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
    // Latin-1 has "é" but not "€". The switch covers the whole text, so "é" is written as C3 A9
    // too and not as E9.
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
    QCOMPARE(encodeIniTextWithSystem(text, used, "ISO-8859-1"), bytes);
    // A System result isn't decoded below: decodeIniBytes() would use this machine's encoding, and
    // a lone E9 is not valid UTF-8.
    QCOMPARE(used, after);
    // After the switch the text reads back whole on any system.
    if (after != IniEncoding::System)
        QCOMPARE(decodeIniBytes(bytes).text, text);
}

// Files from elsewhere: bytes the encoding can't decode are read as U+DC80..U+DCFF
// and written back as they were, so an unchanged file is rewritten byte for byte.
void TestIniCodec::undecodableBytesSurvive_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name"); // Items/Name as read

    // The layout is just what IniDocument::toText() writes: no blanks around "=" and a blank line
    // after each section. With any other layout the byte comparison would fail on the normalising,
    // not on the encoding.
    const auto file = [](const QByteArray &name) {
        return "[Form]\r\nTop=1\r\n\r\n[Items]\r\nName=" + name + "\r\n\r\n";
    };
#ifdef Q_OS_UNIX
    QTest::newRow("code page 1252") << file("caf\xE9,") << kept(u"caf{E9},"_s);
    // The byte 7B is "{" in ASCII and decodes as such, hence the single brace before the {8C}
    // marker.
    QTest::newRow("code page 932") << file("\x93\xFA\x96\x7B\x8C\xEA,") << kept(u"{93}{FA}{96}{{8C}{EA},"_s);
    // E3 81 starts a three-byte character that the comma cuts off. Both bytes are kept singly and
    // the comma stays a separator.
    QTest::newRow("cut-off sequence") << file("a\xE3\x81,b,") << kept(u"a{E3}{81},b,"_s);
    // Read leniently, C0 AF would be "/" and be written back as the one byte 2F, so overlong forms
    // have to count as undecodable.
    QTest::newRow("overlong") << file("\xC0\xAF,") << kept(u"{C0}{AF},"_s);
    QTest::newRow("encoded surrogate") << file("\xED\xA0\x80,") << kept(u"{ED}{A0}{80},"_s);
    QTest::newRow("beyond U+10FFFF") << file("\xF4\x90\x80\x80,") << kept(u"{F4}{90}{80}{80},"_s);
    QTest::newRow("beside valid UTF-8") << file("\xE6\x97\xA5\xFF\xE6\x97\xA5,") << kept(u"日{FF}日,"_s);
    QTest::newRow("hand-written section")
        << "[caf\xE9]\r\nk\xFF=v\xFE\r\n\r\n" + file("a,") << QStringLiteral("a,");
#endif
    // Needs no Q_OS_UNIX: the mark settles the encoding whatever the system's is.
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + file("caf\xE9,\x80,") << kept(u"caf{E9},{80},"_s);
    // Writes the 16-bit units one by one, so lone surrogates reach the bytes untouched. U+65E5
    // becomes 65 E5 in big endian and E5 65 in little endian.
    const auto utf16File = [](const QString &name, bool bigEndian) {
        const QString text = u"[Form]\r\nTop=1\r\n\r\n[Items]\r\nName="_s + name + u"\r\n\r\n"_s;
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    // The commas keep D800 and DC00 from forming a pair. U+DCE9 is also the form of a kept byte
    // E9, but in UTF-16 it must be written as a whole unit, not as one byte.
    const QString loneSurrogates = QStringLiteral("a") + QChar(0xD800) + QStringLiteral(",") + QChar(0xDC00) +
        QStringLiteral(",") + QChar(0xDCE9) + QStringLiteral(",") + QChar(0xDBFF) + QStringLiteral(",");
    QTest::newRow("UTF-16LE, lone surrogates") << utf16File(loneSurrogates, false) << loneSurrogates;
    QTest::newRow("UTF-16BE, lone surrogates") << utf16File(loneSurrogates, true) << loneSurrogates;
}

void TestIniCodec::undecodableBytesSurvive()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);

    const DecodedText read = decodeIniBytes(bytes);
    const IniDocument doc = IniDocument::parse(read.text);
    QCOMPARE(doc.readString(QStringLiteral("Items"), QStringLiteral("Name"), QString()), name);
    // Reused for the second encoding below; the comparison in between makes sure it is still the
    // one the file was read with.
    IniEncoding encoding = read.encoding;
    QCOMPARE(encodeIniText(doc.toText(), encoding), bytes);
    QCOMPARE(encoding, read.encoding);

    // The value written back by the program, as a save does, keeps its bytes too.
    IniDocument saved = doc;
    saved.writeString(QStringLiteral("Items"), QStringLiteral("Name"), name);
    QCOMPARE(encodeIniText(saved.toText(), encoding), bytes);
}

// A Windows code page as the system one: what it decodes is text, the rest is
// carried as bytes. Needs Qt built with ICU for the named code pages.
void TestIniCodec::codePageBytesSurvive_data()
{
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // 7B is the second byte of a character here, not a brace; a decoder going byte by byte would
    // get this wrong.
    QTest::newRow("932, Japanese") << QByteArray("Shift_JIS") << QByteArray("k=\x93\xFA\x96\x7B\r\n")
                                   << QStringLiteral("k=日本\r\n");
    // A blank can't be a second byte, so 93 is kept alone, the blank survives, and the next 93
    // starts a proper pair.
    QTest::newRow("932, lead byte without its pair")
        << QByteArray("Shift_JIS") << QByteArray("k=\x93 \x93\xFA\r\n") << kept(u"k={93} 日\r\n"_s);
    // If the lead byte took the CR with it, the two lines' break would be damaged and the file
    // would parse differently.
    QTest::newRow("932, lead byte before a line end")
        << QByteArray("Shift_JIS") << QByteArray("a\x93\r\nb\x93\xFA\r\n") << kept(u"a{93}\r\nb日\r\n"_s);
}

void TestIniCodec::codePageBytesSurvive()
{
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Skips the row rather than failing it where Qt can't supply the code page.
    if (!QStringDecoder(codePage.constData()).isValid())
        QSKIP("this Qt has no such code page");

    const DecodedText read = decodeIniBytesWithSystem(bytes, codePage.constData());
    QCOMPARE(read.encoding, IniEncoding::System);
    QCOMPARE(read.text, text);
    IniEncoding encoding = read.encoding;
    QCOMPARE(encodeIniTextWithSystem(read.text, encoding, codePage.constData()), bytes);
    QCOMPARE(encoding, IniEncoding::System);
}

QTEST_GUILESS_MAIN(TestIniCodec)
#include "tst_inicodec.moc"
