#pragma once

#include <QByteArray>
#include <QString>

// How a settings file's bytes map to text. A file keeps the encoding it was
// read in, so a user's hand-edited UTF-16 file stays UTF-16 after a save.
//
// Nothing the program does not own is lost: a byte that the file's encoding
// can't decode (a file from a machine with another code page, say) is held as
// the lone surrogate U+DC80..U+DCFF and written back as that same byte, and a
// lone surrogate in a UTF-16 file is kept as it is. Reading a file and writing
// it back unchanged gives the same bytes.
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

// The same with the code page named `systemCodePage` (a name Qt knows, such as
// "Shift_JIS") standing in for the system one, so code-page files can be
// exercised where the real system code page is UTF-8.
DecodedText decodeIniBytesWithSystem(const QByteArray &bytes, const char *systemCodePage);
QByteArray encodeIniTextWithSystem(const QString &text, IniEncoding &encoding, const char *systemCodePage);
