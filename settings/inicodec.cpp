#include "inicodec.h"

#include <QStringConverter>

namespace {

const char utf8Bom[] = "\xEF\xBB\xBF";
const char utf16LEBom[] = "\xFF\xFE";
const char utf16BEBom[] = "\xFE\xFF";

constexpr char16_t escapeBase = 0xDC00;

// A byte the encoding could not decode, as read: U+DC80..U+DCFF. Only a low
// surrogate without a high one before it; a pair is a real character.
bool isEscapedByte(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    return u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

qsizetype nextEscapedByte(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (isEscapedByte(text, i))
            return i;
    }
    return -1;
}

// Length of the well-formed UTF-8 sequence at bytes[i] (lead byte >= 0x80), or 0.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return i + k < bytes.size() ? uchar(bytes[i + k]) : 0u; };
    const auto inRange = [](uint b, uint low, uint high) { return b >= low && b <= high; };
    const uint lead = at(0);
    if (inRange(lead, 0xC2, 0xDF))
        return inRange(at(1), 0x80, 0xBF) ? 2 : 0;
    if (inRange(lead, 0xE0, 0xEF)) {
        const uint low = lead == 0xE0 ? 0xA0 : 0x80;
        const uint high = lead == 0xED ? 0x9F : 0xBF; // no encoded surrogates
        return inRange(at(1), low, high) && inRange(at(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (inRange(lead, 0xF0, 0xF4)) {
        const uint low = lead == 0xF0 ? 0x90 : 0x80;
        const uint high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        return inRange(at(1), low, high) && inRange(at(2), 0x80, 0xBF) && inRange(at(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// QString::fromUtf8() drops a mark at the start, but here it is content.
QString decodeValidUtf8(QByteArrayView bytes)
{
    QString out;
    while (bytes.startsWith(QByteArrayView(utf8Bom, 3))) {
        out += QChar(QChar::ByteOrderMark);
        bytes = bytes.sliced(3);
    }
    return out.isEmpty() ? QString::fromUtf8(bytes) : out + QString::fromUtf8(bytes);
}

QString decodeUtf8(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return decodeValidUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (const qsizetype length = utf8SequenceLength(bytes, i)) {
            i += length;
            continue;
        }
        out += decodeValidUtf8(bytes.sliced(runStart, i - runStart));
        out += QChar(char16_t(escapeBase + b));
        runStart = ++i;
    }
    out += decodeValidUtf8(bytes.sliced(runStart));
    return out;
}

// QString::toUtf8() is many times faster than a QStringEncoder on large text.
QByteArray encodeUtf8(const QString &text, const char *mark)
{
    QByteArray bytes;
    if (mark)
        bytes = mark;
    qsizetype runStart = 0;
    for (qsizetype i = nextEscapedByte(text, 0); i >= 0; i = nextEscapedByte(text, runStart)) {
        bytes += QStringView(text).sliced(runStart, i - runStart).toUtf8();
        bytes += char(text[i].unicode() - escapeBase);
        runStart = i + 1;
    }
    bytes += runStart == 0 ? text.toUtf8() : QStringView(text).sliced(runStart).toUtf8();
    return bytes;
}

// Code units are taken as they come, lone surrogates included. Half a code unit
// at the end can't be kept in a file rewritten with line ends after it.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString out(units + bytes.size() % 2, Qt::Uninitialized);
    QChar *to = out.data();
    for (qsizetype i = 0; i < units; ++i) {
        const uchar first = uchar(bytes[2 * i]);
        const uchar second = uchar(bytes[2 * i + 1]);
        to[i] = QChar(char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    if (bytes.size() % 2)
        to[units] = QChar::ReplacementCharacter;
    return out;
}

QByteArray encodeUtf16(const QString &text, bool bigEndian)
{
    QByteArray bytes(2 + 2 * text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    *out++ = bigEndian ? '\xFE' : '\xFF';
    *out++ = bigEndian ? '\xFF' : '\xFE';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char high = char(u >> 8);
        const char low = char(u & 0xFF);
        *out++ = bigEndian ? high : low;
        *out++ = bigEndian ? low : high;
    }
    return bytes;
}

// The system code page, or one named in its place.
class CodePage
{
public:
    explicit CodePage(const char *name)
        : m_name(name)
    { }

    bool isUtf8() const
    {
        if (m_name)
            return QStringConverter::encodingForName(m_name) == QStringConverter::Utf8;
#ifdef Q_OS_WIN
        return false;
#else
        // Qt takes the system code page to be UTF-8 everywhere but Windows.
        return true;
#endif
    }

    QString decode(QByteArrayView bytes) const
    {
        // Stateless: a dangling half character is an error, not something held back.
        QStringDecoder decoder = m_name
            ? QStringDecoder(m_name, QStringConverter::Flag::Stateless)
            : QStringDecoder(QStringConverter::System, QStringConverter::Flag::Stateless);
        return decoder.decode(bytes);
    }

    QByteArray encode(QStringView text) const
    {
        QStringEncoder encoder = m_name
            ? QStringEncoder(m_name, QStringConverter::Flag::Stateless)
            : QStringEncoder(QStringConverter::System, QStringConverter::Flag::Stateless);
        return encoder.encode(text);
    }

private:
    const char *m_name;
};

// Code pages give no position for what they could not decode, so a part is taken
// as decoded only when it encodes back into the very same bytes.
QString decodeBytewise(const CodePage &codePage, QByteArrayView bytes)
{
    constexpr qsizetype longestCharacter = 4;
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype taken = 0;
        for (qsizetype length = 1; length <= longestCharacter && i + length <= bytes.size(); ++length) {
            const QByteArrayView part = bytes.sliced(i, length);
            const QString text = codePage.decode(part);
            if (!text.isEmpty() && codePage.encode(text) == part) {
                out += text;
                taken = length;
                break;
            }
        }
        if (taken == 0) {
            const uchar b = uchar(bytes[i]);
            out += QChar(char16_t(b < 0x80 ? b : escapeBase + b));
            taken = 1;
        }
        i += taken;
    }
    return out;
}

QString decodeCodePage(const CodePage &codePage, QByteArrayView bytes)
{
    if (codePage.isUtf8())
        return decodeUtf8(bytes);
    const QString whole = codePage.decode(bytes);
    if (codePage.encode(whole) == bytes)
        return whole;
    // Only the lines that don't survive go byte by byte; a line feed is a byte of
    // its own in every ANSI code page.
    QString out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = bytes.sliced(start, end - start);
        const QString text = codePage.decode(line);
        out += codePage.encode(text) == line ? text : decodeBytewise(codePage, line);
        start = end;
    }
    return out;
}

QByteArray encodeCodePage(const CodePage &codePage, const QString &text, bool *lossy)
{
    if (codePage.isUtf8()) {
        *lossy = false;
        return encodeUtf8(text, nullptr);
    }
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = nextEscapedByte(text, 0); i >= 0; i = nextEscapedByte(text, runStart)) {
        bytes += codePage.encode(QStringView(text).sliced(runStart, i - runStart));
        bytes += char(text[i].unicode() - escapeBase);
        runStart = i + 1;
    }
    bytes += codePage.encode(QStringView(text).sliced(runStart));
    // Code pages may put "?" or a look-alike in place of a character without
    // reporting an error, so only a full round trip shows nothing was lost.
    *lossy = decodeCodePage(codePage, bytes) != text;
    return bytes;
}

DecodedText decode(const QByteArray &bytes, const CodePage &system)
{
    const QByteArrayView view(bytes);
    // The mark is taken off here: a second one is content, not a mark.
    if (view.startsWith(QByteArrayView(utf8Bom, 3)))
        return {decodeUtf8(view.sliced(3)), IniEncoding::Utf8Bom};
    if (view.startsWith(QByteArrayView(utf16LEBom, 2)))
        return {decodeUtf16(view.sliced(2), false), IniEncoding::Utf16LE};
    if (view.startsWith(QByteArrayView(utf16BEBom, 2)))
        return {decodeUtf16(view.sliced(2), true), IniEncoding::Utf16BE};
    return {decodeCodePage(system, view), IniEncoding::System};
}

QByteArray encode(const QString &text, IniEncoding &encoding, const CodePage &system)
{
    switch (encoding) {
    case IniEncoding::System: {
        bool lossy = false;
        QByteArray bytes = encodeCodePage(system, text, &lossy);
        if (!lossy)
            return bytes;
        encoding = IniEncoding::Utf8Bom;
        return encodeUtf8(text, utf8Bom);
    }
    case IniEncoding::Utf8Bom:
        return encodeUtf8(text, utf8Bom);
    case IniEncoding::Utf16LE:
        return encodeUtf16(text, false);
    case IniEncoding::Utf16BE:
        return encodeUtf16(text, true);
    }
    return {};
}

} // namespace

DecodedText decodeIniBytes(const QByteArray &bytes)
{
    return decode(bytes, CodePage(nullptr));
}

QByteArray encodeIniText(const QString &text, IniEncoding &encoding)
{
    return encode(text, encoding, CodePage(nullptr));
}

DecodedText decodeIniBytesWithSystem(const QByteArray &bytes, const char *systemCodePage)
{
    return decode(bytes, CodePage(systemCodePage));
}

QByteArray encodeIniTextWithSystem(const QString &text, IniEncoding &encoding, const char *systemCodePage)
{
    return encode(text, encoding, CodePage(systemCodePage));
}
