#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString failure(const char *action, const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot %1 %2: %3")
        .arg(QLatin1String(action), QDir::toNativeSeparators(fileName), reason);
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
        return fail(error, failure("read", m_fileName, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadFailed = true;
        return fail(error, failure("read", m_fileName, file.errorString()));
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
    if (m_loadFailed) {
        return fail(error,
                    QStringLiteral("Not saving %1: it could not be read, and saving would lose its content")
                        .arg(QDir::toNativeSeparators(m_fileName)));
    }

    const QByteArray bytes = encodeIniText(m_document.toText(), m_encoding);

    // No direct-write fallback: in a folder we can't create files in, writing
    // in place could leave a truncated file behind.
    QSaveFile out(m_fileName);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, failure("write", m_fileName, out.errorString()));

    // commit() has been seen to succeed after its last buffered write failed,
    // so every step is checked before the file is replaced.
    const bool written =
        out.write(bytes) == bytes.size() && out.flush() && out.error() == QFileDevice::NoError;
    if (!written) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, failure("write", m_fileName, reason));
    }
    if (!out.commit())
        return fail(error, failure("write", m_fileName, out.errorString()));
    return true;
}

QString IniFile::fileName() const
{
    return m_fileName;
}

IniEncoding IniFile::encoding() const
{
    return m_encoding;
}
