#include "settings/inicodec.h"

namespace {

const char utf8Bom[] = "\xEF\xBB\xBF";
const char utf16LEBom[] = "\xFF\xFE";
const char utf16BEBom[] = "\xFE\xFF";

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // The mark has been taken off already: a second one is content, not a mark.
    // Stateless makes a dangling half character show up as U+FFFD instead of vanishing.
    QStringDecoder decoder(encoding,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// QString::toUtf8() is many times faster than a QStringEncoder on large text.
QByteArray encodeUtf8(const QString &text, const char *mark)
{
    QByteArray bytes = text.toUtf8();
    if (mark)
        bytes.prepend(mark);
    return bytes;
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

QByteArray encodeSystem(const QString &text, QStringConverter::Encoding systemEncoding, bool *lossy)
{
#ifndef Q_OS_WIN
    // Qt takes the system code page to be UTF-8 everywhere but Windows.
    if (systemEncoding == QStringConverter::System)
        systemEncoding = QStringConverter::Utf8;
#endif
    // The fallback is UTF-8 itself: switching could gain nothing.
    if (systemEncoding == QStringConverter::Utf8) {
        *lossy = false;
        return encodeUtf8(text, nullptr);
    }

    QStringEncoder encoder(systemEncoding, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    // Code pages may put "?" or a look-alike in place of a character without
    // reporting an error, so a failed round trip counts as a loss too.
    *lossy = encoder.hasError() || decodeWith(systemEncoding, bytes) != text;
    return bytes;
}

} // namespace

DecodedText decodeIniBytes(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith(QByteArrayView(utf8Bom, 3)))
        return {decodeWith(QStringConverter::Utf8, view.sliced(3)), IniEncoding::Utf8Bom};
    if (view.startsWith(QByteArrayView(utf16LEBom, 2)))
        return {decodeWith(QStringConverter::Utf16LE, view.sliced(2)), IniEncoding::Utf16LE};
    if (view.startsWith(QByteArrayView(utf16BEBom, 2)))
        return {decodeWith(QStringConverter::Utf16BE, view.sliced(2)), IniEncoding::Utf16BE};
    return {decodeWith(QStringConverter::System, view), IniEncoding::System};
}

QByteArray encodeIniText(const QString &text, IniEncoding &encoding)
{
    return encodeIniTextWithSystem(text, encoding, QStringConverter::System);
}

QByteArray encodeIniTextWithSystem(const QString &text, IniEncoding &encoding,
                                   QStringConverter::Encoding systemEncoding)
{
    switch (encoding) {
    case IniEncoding::System: {
        bool lossy = false;
        QByteArray bytes = encodeSystem(text, systemEncoding, &lossy);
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
