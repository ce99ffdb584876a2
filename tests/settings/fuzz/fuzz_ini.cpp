// Reader and writer of the settings file under arbitrary bytes: nothing may
// crash, and a file written once must read back into the very same bytes.
#include "historyvalue.h"
#include "inicodec.h"
#include "inidocument.h"

#include "../inientries.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failCheck(const char *what)
{
    std::fprintf(stderr, "fuzz_ini: %s\n", what);
    std::abort();
}

void check(bool ok, const char *what)
{
    if (!ok)
        failCheck(what);
}

// What a value written to the file reads back as: line breaks became spaces
// and the line's blanks around the value are gone.
QString asReadBack(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && value[end - 1].unicode() <= 0x20)
        --end;
    return value.mid(begin, end - begin);
}

void compareReads(const IniDocument &a, const IniDocument &b)
{
    const QStringList names = writtenSections(a);
    check(names == writtenSections(b), "sections differ after a rewrite");

    QStringList sections {QStringLiteral("Form"), QStringLiteral("items"), QString()};
    if (!names.isEmpty())
        sections << names.first() << names.last();
    const QStringList keys {QStringLiteral("Top"),    QStringLiteral("LEFT"), QStringLiteral("width"),
                            QStringLiteral("Height"), QStringLiteral("Name"), QString()};
    const QString absent = QStringLiteral("\x01absent");
    for (const QString &section : sections) {
        for (const QString &key : keys) {
            const QString value = a.readString(section, key, absent);
            check(value == b.readString(section, key, absent), "a value differs after a rewrite");
            check(integerEntry(a, section, key, -7) == integerEntry(b, section, key, -7),
                  "an integer differs after a rewrite");
            // A history that has been split once splits the same way again.
            const QStringList history = decodeHistory(value);
            check(decodeHistory(encodeHistory(history)) == history, "history does not round-trip");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const DecodedText read1 = decodeIniBytes(input);
    const IniDocument doc1 = IniDocument::parse(read1.text);
    const QString text1 = doc1.toText();
    IniEncoding encoding1 = read1.encoding;
    const QByteArray bytes1 = encodeIniText(text1, encoding1);

    const DecodedText read2 = decodeIniBytes(bytes1);
    check(read2.encoding == encoding1, "encoding changed after a rewrite");
    check(read2.text == text1, "written text reads back differently");
    const IniDocument doc2 = IniDocument::parse(read2.text);
    const QString text2 = doc2.toText();
    check(text2 == text1, "second rewrite differs in text");
    IniEncoding encoding2 = read2.encoding;
    const QByteArray bytes2 = encodeIniText(text2, encoding2);
    check(encoding2 == encoding1, "second write picked another encoding");
    check(bytes2 == bytes1, "second rewrite differs in bytes");

    compareReads(doc1, doc2);

    // Any text stored as a value comes back as the file reads it.
    IniDocument edited = doc1;
    const QString value = read1.text.left(256);
    edited.writeString(QStringLiteral("Items"), QStringLiteral("Name"), value);
    edited.writeInteger(QStringLiteral("form"), QStringLiteral("TOP"), int(size) - 1000);
    const IniDocument reread = IniDocument::parse(edited.toText());
    check(reread.readString(QStringLiteral("items"), QStringLiteral("name"), QString()) == asReadBack(value),
          "a written value reads back differently");
    check(integerEntry(reread, QStringLiteral("Form"), QStringLiteral("Top"), 0) == int(size) - 1000,
          "a written integer reads back differently");
    check(IniDocument::parse(reread.toText()).toText() == reread.toText(), "edited file is not stable");
    return 0;
}
