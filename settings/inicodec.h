#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// How a settings file's bytes map to text. A file keeps the encoding it was
// read in, so a user's hand-edited UTF-16 file stays UTF-16 after a save.
enum class IniEncoding {
    System, // no byte-order mark: the system code page (UTF-8 on Unix)
    Utf8Bom,
    Utf16LE,
    Utf16BE,
};

struct DecodedText {
    QString text;
    IniEncoding encoding;
};

// The byte-order mark picks the encoding; without one the system code page is used.
DecodedText decodeIniBytes(const QByteArray &bytes);

// Writes the mark for encodings that have one. When the system code page
// can't hold a character, switches `encoding` to Utf8Bom and writes that
// instead, so the character survives the next load.
QByteArray encodeIniText(const QString &text, IniEncoding &encoding);

// encodeIniText with `systemEncoding` standing in for the system code page;
// lets the fallback be exercised where the real one is UTF-8 and never fails.
QByteArray encodeIniTextWithSystem(const QString &text, IniEncoding &encoding,
                                   QStringConverter::Encoding systemEncoding);
