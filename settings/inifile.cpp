#include "inifile.h"

#include "settingstexts.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Unbuffered, so a failed write shows at once and the file can be put back.
bool overwrite(QFile &file, const QByteArray &bytes)
{
    return file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{ }

bool IniFile::load(QString *error)
{
    m_document = IniDocument();
    m_encoding = IniEncoding::System;
    m_loadFailed = false;

    if (!QFile::exists(m_fileName))
        return true;

    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadFailed = true;
        return fail(error, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadFailed = true;
        return fail(error, file.errorString());
    }

    DecodedText decoded = decodeIniBytes(bytes);
    m_encoding = decoded.encoding;
    m_document = IniDocument::parse(decoded.text);
    return true;
}

IniDocument &IniFile::document()
{
    return m_document;
}

const IniDocument &IniFile::document() const
{
    return m_document;
}

bool IniFile::updateFile(QString *error)
{
    if (m_loadFailed)
        return fail(error, SettingsTexts::wouldLoseUnread());

    // Encoded whole before anything is written, for the in-place write too.
    const QByteArray bytes = encodeIniText(m_document.toText(), m_encoding);

    // Qt's own direct-write fallback truncates first and can't put the old bytes back.
    QSaveFile out(m_fileName);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        const QString reason = out.errorString();
        QString inPlaceError;
        if (writeInPlace(bytes, &inPlaceError))
            return true;
        return fail(error, inPlaceError.isEmpty() ? reason : inPlaceError);
    }

    // commit() has been seen to succeed after its last buffered write failed,
    // so every step is checked before the file is replaced.
    const bool written =
        out.write(bytes) == bytes.size() && out.flush() && out.error() == QFileDevice::NoError;
    if (!written) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, reason);
    }
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}

bool IniFile::writeInPlace(const QByteArray &bytes, QString *error) const
{
    // Only an existing file: one that can't be created beside itself can't be here.
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        return false; // the caller reports why no temporary file could be made
    const QByteArray previous = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(error, file.errorString());
    // Written over the old bytes and cut last, so the file never needs more room
    // than the longer of the two, and the old bytes always fit back.
    if (overwrite(file, bytes))
        return true;
    const QString reason = file.errorString();
    file.unsetError();
    if (overwrite(file, previous))
        return fail(error, reason);
    return fail(error, SettingsTexts::notRestored(reason, file.errorString()));
}

QString IniFile::fileName() const
{
    return m_fileName;
}

IniEncoding IniFile::encoding() const
{
    return m_encoding;
}
